// Recording a trend run to CSV: the rows, a run killed in the middle of recording, and a file that
// cannot be written.
#include "record/TrendCsv.h"

#include <QDateTime>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {

const QByteArray Bom("\xEF\xBB\xBF");
const QByteArray Header = QStringLiteral("时间,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,故障\r\n").toUtf8();

qint64 LocalMs(int h, int m, int s, int ms) {
    return QDateTime(QDate(2026, 12, 31), QTime(h, m, s, ms)).toMSecsSinceEpoch();
}

// The sample the child process writes as its row i.
TrendSample ChildSample(int i) {
    TrendSample s = TrendSample::Gap(LocalMs(9, 0, 0, 0) + 1000 * i);
    for (int c = 0; c < TrendChannels; ++c)
        s.value[size_t(c)] = float(20 + c) + float(i % 10) / 10;
    return s;
}

// Child mode: records rows to the file named by TRENDCSV_CHILD, telling the parent each row's number
// on standard output once it is written, until it is killed.
int RunChild(const QString& path) {
    TrendCsv csv;
    if (!csv.open(path)) return 2;
    for (int i = 0; i < 500; ++i) {
        if (!csv.write(ChildSample(i))) return 3;
        std::printf("%d\n", i);
        std::fflush(stdout);
        QThread::msleep(20);
    }
    return 0;
}

} // namespace

class TestTrendCsv : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The point stays the decimal separator where the locale writes a comma.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void rows_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.1 degC")
            << 0 << "2026-12-31T08:40:01.023+08:00,25.3,-0.5,0.0,3276.7,-3276.8,25.0,21.9,100.0,";
        QTest::newRow("0.01 degC")
            << 1 << "2026-12-31T23:59:59.999+08:00,24.95,25.05,-0.05,9.99,1.00,0.00,25.00,-327.68,";
        QTest::newRow("faults") << 2
                                << "2026-12-31T00:00:00.000+08:00,25.3,,25.3,25.3,25.3,25.3,25.3,,CH2 CH8";
        QTest::newRow("no answer") << 3 << "2026-12-31T12:00:00.500+08:00,,,,,,,,,无应答";
    }
    void rows() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        TrendSample s;
        switch (kind) {
        case 0:
            s = TrendSample::Gap(LocalMs(8, 40, 1, 23));
            s.value = {25.3f, -0.5f, 0.0f, 3276.7f, -3276.8f, 25.0f, 21.9f, 100.0f};
            break;
        case 1:
            s = TrendSample::Gap(LocalMs(23, 59, 59, 999));
            s.decimals = 2;
            s.value = {24.95f, 25.05f, -0.05f, 9.99f, 1.0f, 0.0f, 25.0f, -327.68f};
            break;
        case 2:
            s = TrendSample::Gap(LocalMs(0, 0, 0, 0));
            s.value.fill(25.3f);
            s.value[1] = s.value[7] = qQNaN();
            s.faults = 0x82;
            break;
        default:
            s = TrendSample::Gap(LocalMs(12, 0, 0, 500));
            s.noAnswer = true;
        }
        QCOMPARE(QString::fromUtf8(TrendCsv::Row(s)), expected + QStringLiteral("\r\n"));
    }

    // The local time of the zone the program runs in, with that zone's offset at that moment.
    void timeTextCarriesTheOffset_data() {
        QTest::addColumn<QByteArray>("zone"); // POSIX TZ rules: no time zone database needed
        QTest::addColumn<QString>("utc");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC: an offset, not Z") << QByteArray("UTC0") << "2026-03-01T08:00:00.000"
                                               << "2026-03-01T08:00:00.000+00:00";
        QTest::newRow("east") << QByteArray("CST-8") << "2026-03-01T00:00:00.000"
                              << "2026-03-01T08:00:00.000+08:00";
        QTest::newRow("west, half hours, day before") << QByteArray("NST3:30") << "2026-03-01T01:15:00.250"
                                                      << "2026-02-28T21:45:00.250-03:30";
        QTest::newRow("summer time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2026-07-01T12:00:00.000"
                                     << "2026-07-01T14:00:00.000+02:00";
        QTest::newRow("winter time") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2026-12-01T12:00:00.000"
                                     << "2026-12-01T13:00:00.000+01:00";
    }
    void timeTextCarriesTheOffset() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, utc);
        QFETCH(QString, expected);
        const QByteArray before = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
        const qint64 ms = QDateTime::fromString(utc + u'Z', Qt::ISODateWithMs).toMSecsSinceEpoch();
        const QString text = TrendCsv::TimeText(ms);
        qputenv("TZ", before);
        tzset();
        QCOMPARE(text, expected);
        // A reader of ISO 8601 gets the moment back.
        QCOMPARE(QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch(), ms);
    }

    void fileHasMarkHeaderAndRows() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("趋势 记录.csv"));
        TrendCsv csv;
        QVERIFY(csv.open(path));
        QVERIFY(csv.write(ChildSample(0)));
        QVERIFY(csv.write(ChildSample(1)));
        // Each row is in the file as soon as it is written, with the file still open.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 Bom + Header + TrendCsv::Row(ChildSample(0)) + TrendCsv::Row(ChildSample(1)));
        // Opening again starts a new file.
        QVERIFY(csv.open(path));
        csv.close();
        file.seek(0);
        QCOMPARE(file.readAll(), Bom + Header);
    }

    // The recording process is killed (SIGKILL, no clean-up) after some rows: every row it had
    // reported written is in the file, whole.
    void killedRunKeepsItsRows() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.csv"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRENDCSV_CHILD"), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        int reported = 0;
        while (reported < 5) {
            QVERIFY(child.waitForReadyRead(10000));
            while (child.canReadLine())
                reported = child.readLine().trimmed().toInt() + 1;
        }
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QByteArray expected = Bom + Header;
        int rows = 0;
        while (expected.size() < content.size())
            expected += TrendCsv::Row(ChildSample(rows++));
        QVERIFY2(rows >= reported,
                 qPrintable(QStringLiteral("%1 rows, %2 reported").arg(rows).arg(reported)));
        QCOMPARE(content, expected);
    }

    // A folder that is a file cannot be written, by root either.
    void unwritableFolder() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TrendCsv csv;
        const auto opened = csv.open(blocker.fileName() + QStringLiteral("/run.csv"));
        QVERIFY(!opened);
        QVERIFY(!csv.isOpen());
        QVERIFY(!opened.why().isEmpty());
        QVERIFY(!csv.write(ChildSample(0)));
    }
};

int main(int argc, char* argv[]) {
    // Rows in a zone of the test's own, whatever the machine's.
    qputenv("TZ", "CST-8");
    tzset();
    if (qEnvironmentVariableIsSet("TRENDCSV_CHILD")) return RunChild(qEnvironmentVariable("TRENDCSV_CHILD"));
    QCoreApplication app(argc, argv);
    TestTrendCsv test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trendcsv.moc"
