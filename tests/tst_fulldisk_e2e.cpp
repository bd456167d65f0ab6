// Files written on a disk that fills up, on a small tmpfs of the test's own: a file written whole (a
// backup, a saved log, an exported picture) keeps the old one and says why; the session log and the
// trend CSV name the full disk too.
#include "CliRun.h"
#include "ServedLine.h"
#include "SmallDisk.h"
#include "VirtualClock.h"
#include "record/SessionLog.h"
#include "record/TrendCsv.h"
#include "record/WholeFile.h"
#include "ui/main/MonitorBox.h"
#include "ui/trend/TrendWindow.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

namespace {

const QString FullDisk = QStringLiteral("磁盘已满");
const QByteArray OldContent = "the old file, which must stay as it is\n";

QString InDisk(const QString& name) {
    return QDir(SmallDisk::folder()).filePath(name);
}

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WriteOld(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(OldContent), OldContent.size());
}

// What is in the disk besides the filler: a temporary file left behind would show here.
QStringList Names() {
    QStringList names = QDir(SmallDisk::folder()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

class QuietSource : public TrendSource {
public:
    bool requestTemperatures() override { return true; }
    void answer(qint16 raw) {
        TrendReading reading;
        reading.raw.fill(raw);
        emit temperaturesDecoded(reading);
    }
};

// A trend window on a source the test answers, writing its CSV and its picture to the paths given.
struct TrendRig {
    VirtualClock clock;
    QuietSource source;
    QStringList warnings;
    TrendWindow window;
    TrendRig(const QString& csvPath, const QString& pngPath)
        : window(&source, {&clock,
                           [] { return qint64(1'700'000'000'000); },
                           [this](const QString& text) { warnings << text; },
                           [csvPath](const QString&) { return csvPath; },
                           [pngPath](const QString&) { return pngPath; },
                           {},
                           {}}) {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.resize(1100, 620);
    }
};

} // namespace

class tst_fulldisk_e2e : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wholeFileKeepsOldFile_data();
    void wholeFileKeepsOldFile();
    void wholeFileReplacesWhenThereIsRoom();
    void savedLogKeepsOldFile();
    void trendPictureKeepsOldFile();
    void appendedFilesNameFullDisk();
    void cliBackupKeepsOldFile();
    void cliRecordsOnFullDisk();
};

void tst_fulldisk_e2e::init() {
    if (SmallDisk::folder().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no small disk of the test's own: ") + SmallDisk::whyNot()));
    QDir dir(SmallDisk::folder());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(dir.remove(name));
}

void tst_fulldisk_e2e::wholeFileKeepsOldFile_data() {
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<int>("bytes");
    QTest::newRow("over an old file, more than a page") << true << 64 * 1024;
    QTest::newRow("over an old file, a few bytes") << true << 10;
    QTest::newRow("a new file") << false << 64 * 1024;
}

void tst_fulldisk_e2e::wholeFileKeepsOldFile() {
    QFETCH(bool, oldFile);
    QFETCH(int, bytes);
    const QString path = InDisk(QStringLiteral("module.json"));
    if (oldFile) WriteOld(path);
    QVERIFY(SmallDisk::Fill());
    const auto written = WriteWholeFile(path, QByteArray(bytes, 'n'));
    QVERIFY(!written);
    QCOMPARE(written.why(), FullDisk);
    QCOMPARE(Contents(path), oldFile ? OldContent : QByteArray("<missing>"));
    QCOMPARE(Names(), oldFile ? QStringList{QStringLiteral("module.json")} : QStringList{});
}

void tst_fulldisk_e2e::wholeFileReplacesWhenThereIsRoom() {
    const QString path = InDisk(QStringLiteral("module.json"));
    WriteOld(path);
    const QByteArray bytes(20 * 1024, 'n');
    QVERIFY(WriteWholeFile(path, bytes));
    QCOMPARE(Contents(path), bytes);
    QCOMPARE(Names(), QStringList{QStringLiteral("module.json")});
    // A folder that is not there: the system's reason, not the full disk.
    const auto written = WriteWholeFile(InDisk(QStringLiteral("no/such/folder.json")), bytes);
    QVERIFY(!written);
    QVERIFY2(!written.why().isEmpty() && written.why() != FullDisk, qPrintable(written.why()));
}

// "保存日志…" through the monitor's menu: the failure is logged with its reason, the old file stays.
void tst_fulldisk_e2e::savedLogKeepsOldFile() {
    const QString path = InDisk(QStringLiteral("saved.log"));
    WriteOld(path);
    QPlainTextEdit box;
    MonitorBox monitor(&box, {.askSavePath = [&](const QString&) { return path; }, .sessionFile = false});
    for (int i = 0; i < 2000; ++i)
        monitor.append(QStringLiteral("发送: 01 03 00 28 00 08 C4 04"));
    QVERIFY(SmallDisk::Fill());
    std::unique_ptr<QMenu> menu(monitor.createContextMenu({}));
    const QList<QAction*> actions = menu->actions();
    const auto save = std::find_if(actions.begin(), actions.end(),
                                   [](QAction* a) { return a->text() == QStringLiteral("保存日志…"); });
    QVERIFY(save != actions.end());
    (*save)->trigger();
    const QString last = box.document()->lastBlock().previous().text();
    QVERIFY2(last.startsWith(QStringLiteral("保存日志失败")) && last.contains(FullDisk), qPrintable(last));
    QCOMPARE(Contents(path), OldContent);
    QCOMPARE(Names(), QStringList{QStringLiteral("saved.log")});
}

void tst_fulldisk_e2e::trendPictureKeepsOldFile() {
    const QString path = InDisk(QStringLiteral("plot.png"));
    WriteOld(path);
    TrendRig rig({}, path);
    QStringList& warnings = rig.warnings;
    QVERIFY(SmallDisk::Fill());
    rig.window.exportButton()->click();
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(QDir::toNativeSeparators(path)) && warnings[0].contains(FullDisk),
             qPrintable(warnings[0]));
    QCOMPARE(Contents(path), OldContent);
    QCOMPARE(Names(), QStringList{QStringLiteral("plot.png")});
}

// Files that grow line by line: the line that does not fit names the full disk.
void tst_fulldisk_e2e::appendedFilesNameFullDisk() {
    SessionLog log;
    QVERIFY(log.open(InDisk(QStringLiteral("logs")), QDateTime::currentDateTime()));
    QVERIFY(log.write(QStringLiteral("第一行")));

    TrendRig rig(InDisk(QStringLiteral("run.csv")), {});
    QStringList& warnings = rig.warnings;
    VirtualClock& clock = rig.clock;
    QuietSource& source = rig.source;
    TrendWindow& window = rig.window;
    window.recordButton()->click();
    window.sampleButton()->click();
    source.answer(250);
    QVERIFY(warnings.isEmpty());

    QVERIFY(SmallDisk::Fill());
    const auto written = log.write(QString(8192, u'x'));
    QVERIFY(!written);
    QCOMPARE(written.why(), FullDisk);
    // The rows fill the file's last page first.
    for (int i = 0; i < 200 && warnings.isEmpty(); ++i) {
        clock.advance(1000);
        source.answer(251);
    }
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].contains(FullDisk), qPrintable(warnings[0]));
}

// krt6080e-cli backup FILE over an old backup on a full disk: exit 7, the reason, the old file kept.
void tst_fulldisk_e2e::cliBackupKeepsOldFile() {
    if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set");
    ServedLine line({SimSettings{}});
    QVERIFY(line.isValid());
    const QString path = InDisk(QStringLiteral("module.json"));
    WriteOld(path);
    QVERIFY(SmallDisk::Fill());
    const CliRun run = CliRun::run({"--port", "COM1", "backup", path}, line.ports());
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(FullDisk) && run.err.contains(path), qPrintable(run.err));
    QCOMPARE(Contents(path), OldContent);
    QCOMPARE(Names(), QStringList{QStringLiteral("module.json")});
}

// krt6080e-cli commission with its records on a full disk: the store is tried before the unit is
// touched, so the run ends there (exit 7 naming why, nothing sent to the module), and what is there
// stays whole: the database sound with the earlier record, every JSON line a whole record.
void tst_fulldisk_e2e::cliRecordsOnFullDisk() {
    if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set");
    ServedLine line({SimSettings{}});
    QVERIFY(line.isValid());
    const QString database = InDisk(QStringLiteral("records.sqlite")),
                  lines = InDisk(QStringLiteral("records.jsonl"));
    const QStringList args{"--port", "COM1", "commission", "--db", database, "--record", lines, "--serial"};
    QCOMPARE(CliRun::run(args + QStringList{"R-1"}, line.ports()).exitCode, 0);
    QVERIFY(SmallDisk::Fill());
    line.takeRequests();
    const CliRun run = CliRun::run(args + QStringList{"R-2"}, line.ports());
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(database), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(line.takeRequests().size(), 0);
    QVERIFY(QFile::remove(InDisk(QStringLiteral("filler")))); // room for the reader
    QCOMPARE(CliRun::run({"records", "--db", database}, QString()).out.count(u'\n'), 1);
    const QList<QByteArray> records = Contents(lines).split('\n');
    QCOMPARE(records.last(), QByteArray()); // no line cut short
    for (const QByteArray& record : records.mid(0, records.size() - 1))
        QVERIFY2(QJsonDocument::fromJson(record).isObject(), record.constData());
}

int main(int argc, char* argv[]) {
    SmallDisk::Mount(256); // before the application starts any thread
    QApplication app(argc, argv);
    tst_fulldisk_e2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fulldisk_e2e.moc"
