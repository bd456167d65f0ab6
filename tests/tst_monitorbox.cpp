// The monitor on its own box: time stamps on a driven wall clock, the line cap without undo, saving,
// the context menu's actions, and the session file (every line flushed, pruning, a folder that
// cannot be written).
#include "translations/Language.h"
#include "ui/main/MonitorBox.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>
#include <unistd.h>

namespace {
// The text ends in a newline, so the box starts with an empty last block, and the first appended
// line goes there.
const QString StartText = QStringLiteral("第一行\n第二行\n");

// The last newline makes split() return an extra empty piece, which is dropped: "a\nb\n" gives a
// and b. Blank lines elsewhere stay. A file that cannot be opened gives an empty list, so
// comparing with expected lines fails instead of crashing.
QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Looks for the exact text among the menu's own entries, not in submenus. The result is null when
// nothing matches, so a caller that triggers it directly relies on the entry being there.
QAction* Action(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

// A box with the start-up text, a monitor on it, a wall clock the test sets, and a log folder.
struct Rig {
    QTemporaryDir dir;
    QPlainTextEdit box;
    // The clock stands still until a test moves it, which makes every stamp and file name
    // predictable: this moment gives 20261231-084012-345.log.
    QDateTime now = QDateTime(QDate(2026, 12, 31), QTime(8, 40, 12, 345));
    QList<QUrl> opened;
    QString context = QStringLiteral("COM1 9600");
    // The answer of the save dialog; empty means that the user cancelled.
    QString savePath;
    QStringList proposals; // what the save dialog offered
    bool fileManager = true;
    // Declared last and therefore destroyed first: its callbacks hold this and read now, context
    // and savePath, which must outlive it, as must the box and the folder.
    std::unique_ptr<MonitorBox> monitor;

    explicit Rig(const QString& logFolder = {}) {
        // The text has to be in the box before the monitor is made, since the monitor takes the
        // lines it finds as the first ones of the session.
        box.setPlainText(StartText);
        monitor = std::make_unique<MonitorBox>(
            &box, MonitorEnv{[this] { return now; }, [this] { return context; },
                             [this](const QString& offered) {
                                 // Recorded before the answer is given, so a cancelled dialog
                                 // counts as an offer too.
                                 proposals << offered;
                                 return savePath;
                             },
                             [this](const QUrl& url) {
                                 opened << url;
                                 // False plays a system without a file manager.
                                 return fileManager;
                             },
                             logFolder.isEmpty() ? dir.filePath(QStringLiteral("logs")) : logFolder});
    }
    QString text() const { return box.toPlainText(); }
    QString sessionFile() const { return monitor->sessionLog().path(); }
};
} // namespace

// The tests share one thing, the settings store under configHome_, where the choice to show times
// outlives a MonitorBox. Everything else belongs to the Rig that each test builds.
class tst_monitorbox : public QObject {
    Q_OBJECT
    QTemporaryDir configHome_;

private slots:
    // A settings store of this run's own (Qt takes its path once, at the first store): times start off.
    void initTestCase() {
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
        QVERIFY(!Rig().monitor->showTimes());
    }
    // Runs before each test and undoes what the last one stored; without it a test that switches
    // times on would put stamps into the next one's lines.
    void init() { Rig().monitor->setShowTimes(false); }

    // The box turns \r\n into a plain \n, and each append ends with a newline of its own.
    void linesAreAppendedAsGivenWithTimesOff() {
        Rig rig;
        rig.monitor->append(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02"));
        rig.monitor->append(QStringLiteral("收到: \r\n    00 03"));
        QCOMPARE(rig.text(),
                 StartText + QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n收到: \n    00 03\n"));
        QCOMPARE(rig.box.textCursor().position(), rig.text().size()); // the caret shows the end
    }

    void timesStartEveryLineOnceSwitchedOn() {
        Rig rig;
        rig.monitor->append(QStringLiteral("a"));
        rig.monitor->setShowTimes(true);
        rig.monitor->append(QStringLiteral("发送: \r\n01 03"));
        // 12.345 s plus 1001 ms is 13.346 s. The two lines of the append before it share one
        // stamp, and the earlier "a" stays without any.
        rig.now = rig.now.addMSecs(1001);
        rig.monitor->append(QStringLiteral("接收: "));
        QCOMPARE(rig.text(), StartText + QStringLiteral("a\n08:40:12.345 发送: \n08:40:12.345 01 03\n"
                                                        "08:40:13.346 接收: \n"));
        // The new Rig has its own box and monitor, so it can only know the choice from the store.
        QVERIFY(Rig().monitor->showTimes()); // kept in the settings store
    }

    void keepsAtMostTheCapWithoutUndo() {
        Rig rig;
        rig.box.setUndoRedoEnabled(true); // the monitor turned it off; show that it stays off
        // This second monitor replaces the one from the Rig's constructor and has to switch undo
        // off again. With sessionFile false the long loop below writes no log file.
        rig.monitor = std::make_unique<MonitorBox>(&rig.box, MonitorEnv{.sessionFile = false});
        for (int i = 0; i < MonitorBox::MaxLines + 10; ++i)
            rig.monitor->append(QString::number(i));
        QTextDocument* document = rig.box.document();
        // One block more than the cap, because the newline after the last line opens an empty
        // block.
        QCOMPARE(document->blockCount(), MonitorBox::MaxLines + 1);
        // The loop appends 0 to MaxLines + 9. Keeping the last MaxLines lines drops the two
        // start-up lines and 0 to 9.
        QCOMPARE(document->firstBlock().text(), QStringLiteral("10")); // the oldest went first
        QCOMPARE(document->lastBlock().previous().text(), QString::number(MonitorBox::MaxLines + 9));
        QVERIFY(!document->isUndoRedoEnabled());
        QCOMPARE(document->availableUndoSteps(), 0);
        rig.monitor->clear();
        QCOMPARE(rig.text(), QStringLiteral(" "));
        rig.monitor->append(QStringLiteral("x"));
        QCOMPARE(rig.text(), QStringLiteral(" x\n")); // the next line follows the space
        QVERIFY(!document->isUndoRedoEnabled());
    }

    // Clearing removes the earlier lines from what is saved, and times are saved even while the
    // box does not show them. The clock moves 5 ms and then 60 s, from 08:40:12.345 to
    // 08:41:12.350.
    void savesTheLinesAsShownWithTimes() {
        Rig rig;
        rig.monitor->append(QStringLiteral("发送: "));
        rig.monitor->setShowTimes(true);
        rig.now = rig.now.addMSecs(5);
        rig.monitor->append(QStringLiteral("接收: "));
        rig.monitor->clear();
        rig.now = rig.now.addSecs(60);
        rig.monitor->setShowTimes(false);
        rig.monitor->append(QStringLiteral("无应答 (1267 ms)"));
        rig.monitor->append(QStringLiteral("异常 02: 非法数据地址"));
        const QString path = rig.dir.filePath(QStringLiteral("saved.txt"));
        QVERIFY(rig.monitor->save(path));
        // The first line has two spaces after its time: the separator, and the single space that
        // clear() leaves in the box for the next line to follow.
        QCOMPARE(FileLines(path),
                 QStringList({QStringLiteral("语言: zh_CN"), QStringLiteral("08:41:12.350  无应答 (1267 ms)"),
                              QStringLiteral("08:41:12.350 异常 02: 非法数据地址")}));
        QString error;
        // The folder does not exist and save() does not create it; it returns false and fills in
        // the reason.
        QVERIFY(!rig.monitor->save(rig.dir.filePath(QStringLiteral("no/such/folder/x.txt")), &error));
        QVERIFY(!error.isEmpty());
    }

    void contextMenuExtendsTheStandardOne() {
        Rig rig;
        rig.monitor->append(QStringLiteral("发送: "));
        // The caller owns the menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(rig.monitor->createContextMenu({}));
        std::unique_ptr<QMenu> standard(rig.box.createStandardContextMenu());
        // Each standard entry has to be found again by its text; separators have none to look for.
        for (QAction* action : standard->actions())
            if (!action->isSeparator())
                QVERIFY2(Action(menu.get(), action->text()), qPrintable(action->text()));

        QAction* times = Action(menu.get(), QStringLiteral("显示时间"));
        QVERIFY(times && times->isCheckable() && !times->isChecked());
        times->trigger();
        QVERIFY(rig.monitor->showTimes());

        rig.savePath = rig.dir.filePath(QStringLiteral("会话.txt"));
        Action(menu.get(), QStringLiteral("保存日志…"))->trigger();
        // The start-up lines were shown when the session started.
        QCOMPARE(FileLines(rig.savePath),
                 QStringList({QStringLiteral("语言: zh_CN"), QStringLiteral("08:40:12.345 第一行"),
                              QStringLiteral("08:40:12.345 第二行"), QStringLiteral("08:40:12.345 发送: ")}));
        // The path is logged after the file is written, which is why the saved lines above do not
        // include it.
        QVERIFY(rig.text().endsWith(QStringLiteral("日志已保存: %1\n").arg(rig.savePath)));
        rig.savePath = rig.dir.filePath(QStringLiteral("no/such/folder/x.txt"));
        Action(menu.get(), QStringLiteral("保存日志…"))->trigger();
        // The dialog offers a name with the date and time, the second time in the folder saved to.
        QCOMPARE(rig.proposals.size(), 2);
        QCOMPARE(QFileInfo(rig.proposals[0]).fileName(), QStringLiteral("日志_20261231_084012.txt"));
        QCOMPARE(rig.proposals[1], rig.dir.filePath(QStringLiteral("日志_20261231_084012.txt")));
        // The system's reason follows the colon and differs between machines, so only the part
        // before it is checked.
        QVERIFY(rig.text().contains(QStringLiteral("保存日志失败 %1: ").arg(rig.savePath)));
        rig.savePath.clear(); // cancelled: nothing happens
        const QString before = rig.text();
        Action(menu.get(), QStringLiteral("保存日志…"))->trigger();
        // An unchanged text proves that cancelling logs neither success nor failure.
        QCOMPARE(rig.text(), before);

        // The folder's path is logged, and said to be opened by hand where no file manager takes it.
        const QString folder = QDir::toNativeSeparators(rig.monitor->logFolder());
        // The path is logged even when the folder opens, so the user can find it either way.
        Action(menu.get(), QStringLiteral("打开日志文件夹"))->trigger();
        QCOMPARE(rig.opened, QList<QUrl>{QUrl::fromLocalFile(rig.monitor->logFolder())});
        QVERIFY(rig.text().endsWith(QStringLiteral("日志文件夹：%1\n").arg(folder)));
        rig.fileManager = false;
        Action(menu.get(), QStringLiteral("打开日志文件夹"))->trigger();
        QVERIFY2(
            rig.text().endsWith(
                QStringLiteral("没有可用的文件管理器，无法打开日志文件夹。日志文件夹是：%1\n").arg(folder)),
            qPrintable(rig.text()));

        Action(menu.get(), QStringLiteral("清除"))->trigger();
        QCOMPARE(rig.text(), QStringLiteral(" "));
    }

    // The file holds each line as soon as it is shown, with date, time and the port in force.
    void sessionFileGetsEveryLineAtOnce() {
        Rig rig;
        // The file is read while the monitor is still running, so a line left in a write buffer
        // would be missing here.
        QCOMPARE(FileLines(rig.sessionFile()),
                 QStringList({QStringLiteral("2026-12-31 08:40:12.345 [COM1 9600] 语言: zh_CN"),
                              QStringLiteral("2026-12-31 08:40:12.345 [COM1 9600] 第一行"),
                              QStringLiteral("2026-12-31 08:40:12.345 [COM1 9600] 第二行")}));
        QVERIFY(rig.sessionFile().endsWith(QStringLiteral("/20261231-084012-345.log")));
        rig.monitor->setShowTimes(true);
        rig.now = rig.now.addMSecs(10);
        rig.monitor->append(QStringLiteral("发送: \r\n01 03"));
        // The context is asked for at each append, so the next line has no bracketed part while
        // the earlier ones keep theirs.
        rig.context.clear();
        rig.monitor->append(QStringLiteral("检测完成!"));
        // mid(3) skips the language line and the two start-up lines. Showing times in the box adds
        // no second stamp in the file.
        QCOMPARE(FileLines(rig.sessionFile()).mid(3),
                 QStringList({QStringLiteral("2026-12-31 08:40:12.355 [COM1 9600] 发送: "),
                              QStringLiteral("2026-12-31 08:40:12.355 [COM1 9600] 01 03"),
                              QStringLiteral("2026-12-31 08:40:12.355 检测完成!")}));
        // A second run in the same millisecond gets a file of its own.
        Rig again(rig.monitor->logFolder());
        // The new Rig starts at the same fixed time and shares the folder, so the plain name is
        // already taken and -1 is added.
        QVERIFY(again.sessionFile().endsWith(QStringLiteral("/20261231-084012-345-1.log")));
    }

    // In English the monitor's own lines and menu are English, and both files say so first.
    void filesNameTheLanguageInForce() {
        // The language has to be in force before the Rig is built, since the session file gets its
        // language line at the start.
        InstallLanguage(Language::English);
        Rig rig;
        rig.monitor->append(QStringLiteral("x"));
        rig.savePath = rig.dir.filePath(QStringLiteral("saved.txt"));
        std::unique_ptr<QMenu> menu(rig.monitor->createContextMenu({}));
        QAction* save = Action(menu.get(), QStringLiteral("Save log…"));
        // The result is kept instead of verified here: a failing QVERIFY leaves the function at
        // once, and the tests that follow would run in English. Chinese is restored first.
        const bool hasEnglishMenu = save && Action(menu.get(), QStringLiteral("Show times"));
        if (save) save->trigger();
        InstallLanguage(Language::Chinese);
        QVERIFY(hasEnglishMenu);
        QCOMPARE(FileLines(rig.sessionFile()).value(0),
                 QStringLiteral("2026-12-31 08:40:12.345 [COM1 9600] Language: en"));
        QCOMPARE(FileLines(rig.savePath).value(0), QStringLiteral("Language: en"));
        // Switching the language back does not change lines already in the box.
        QVERIFY(rig.text().endsWith(QStringLiteral("Log saved: %1\n").arg(rig.savePath)));
    }

    void oldSessionsArePrunedByCountAndSize() {
        QTemporaryDir dir;
        // QVERIFY inside the lambda returns from the lambda only; the test is still marked as
        // failed.
        const auto make = [&](const QString& name, int bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(bytes, 'x'));
        };
        for (int i = 0; i < 5; ++i)
            make(QStringLiteral("2026120%1-080000-000.log").arg(i + 1), 100);
        make(QStringLiteral("notes.log"), 10);
        SessionLog log;
        // The limit counts the file just opened: of five old files and the new one, the files of 4
        // and 5 December and the new one remain.
        QVERIFY(log.open(dir.path(), QDateTime(QDate(2026, 12, 31), QTime(9, 0)), {.files = 3}));
        QCOMPARE(
            SessionLog::SessionFiles(dir.path()),
            QStringList({QStringLiteral("20261204-080000-000.log"), QStringLiteral("20261205-080000-000.log"),
                         QStringLiteral("20261231-090000-000.log")}));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("notes.log")))); // not a session file
        SessionLog bySize;
        // The files of 4 and 5 December have 100 bytes each and the 9:00 session has been given no
        // lines. 200 bytes exceed 150, so the oldest goes, and the remaining 100 fit.
        QVERIFY(bySize.open(dir.path(), QDateTime(QDate(2026, 12, 31), QTime(9, 1)), {.bytes = 150}));
        QCOMPARE(
            SessionLog::SessionFiles(dir.path()),
            QStringList({QStringLiteral("20261205-080000-000.log"), QStringLiteral("20261231-090000-000.log"),
                         QStringLiteral("20261231-090100-000.log")}));
    }

    // One line says so; the box goes on logging.
    void unwritableFolderCostsOneLine_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("a file where the folder should be") << false;
        QTest::newRow("a read-only folder") << true;
    }
    void unwritableFolderCostsOneLine() {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs"));
        if (readOnly) {
            QVERIFY(QDir().mkdir(folder));
            // Read and execute without write: the folder can be entered and listed, but no file
            // can be created in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            // Permission bits do not stop root, so the case could not occur for that user and is
            // skipped.
            if (::access(qPrintable(folder), W_OK) == 0)
                QSKIP("this user writes into read-only folders (root)");
        } else {
            // An ordinary file takes the folder's name, so no folder can be created there.
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Rig rig(folder);
        QVERIFY(!rig.monitor->sessionLog().isOpen());
        // Cuts off the start-up text and leaves what the monitor itself has added.
        const QString shown = rig.text().mid(StartText.size());
        QVERIFY2(shown.startsWith(QStringLiteral("无法写入日志文件夹 %1: ").arg(folder)), qPrintable(shown));
        QCOMPARE(shown.count(u'\n'), 1);
        rig.monitor->append(QStringLiteral("发送: "));
        QVERIFY(rig.text().endsWith(QStringLiteral("\n发送: \n")));
        // A later append must not repeat the complaint.
        QCOMPARE(rig.text().count(QStringLiteral("无法写入")), 1);
        // Gives the write permission back before dir removes its contents at the end of the test.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// QPlainTextEdit and QMenu need a QApplication, so the guiless variant would not do.
QTEST_MAIN(tst_monitorbox)
#include "tst_monitorbox.moc"
