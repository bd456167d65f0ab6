// krt6080e-cli against a Modbus slave the project did not write: pymodbus's RTU server, on the far
// side of a pseudo-terminal relay, holding registers the test chose. Reads show them, writes land in
// them and pass their read-back.
#include "CliRun.h"
#include "PtyPair.h"
#include "PythonPeer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// Copies bytes both ways between the masters of two pairs: the tool on one slave, the peer on the other.
class Relay {
public:
    // The descriptors are borrowed and never closed here, so the pairs they come from must outlive
    // the relay. The thread starts only once the stop pipe exists, because its poll set includes
    // the pipe's read end.
    Relay(int a, int b) : a_(a), b_(b) {
        if (::pipe(stop_) != 0) return;
        thread_ = std::thread([this] {
            for (;;) {
                pollfd fds[3] = {{a_, POLLIN, 0}, {b_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
                // With no time-out the thread sleeps until bytes or the stop byte arrive. After a
                // failed poll, for instance one interrupted by a signal, revents says nothing
                // useful, so the loop polls again.
                if (::poll(fds, 3, -1) < 0) continue;
                // Checked before the data, so a stop wins over bytes still waiting to be copied.
                if (fds[2].revents) return;
                for (int i = 0; i < 2; ++i) {
                    if (!(fds[i].revents & POLLIN)) continue;
                    char buffer[256];
                    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                    // Bytes go on as they were read, with no regard to Modbus frames: a reply that
                    // arrives in two pieces leaves in two writes, in the same order. The "!" is
                    // there because GCC still warns about an ignored result behind a bare cast to
                    // void.
                    if (n > 0) (void)!::write(i == 0 ? b_ : a_, buffer, size_t(n));
                }
            }
        });
    }
    // The byte makes stop_[0] readable, which ends the endless poll. The join comes before the
    // closes so that the thread never polls a closed descriptor.
    ~Relay() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }

private:
    int a_, b_, stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

// One peer and one relay, set up in initTestCase, serve the tests that talk to station 17 through
// run(). The exception test builds its own set for each row, since its peer must refuse reads.
class tst_cli_peer_e2e : public QObject {
    Q_OBJECT

private slots:
    // A skip here skips every test of the class.
    void initTestCase() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        QString tried;
        python_ = PythonWith(QStringLiteral("import pymodbus.server, serial_asyncio"), &tried);
        if (python_.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no Python with pymodbus and serial_asyncio (tried %1); "
                                            "scripts/install-deps installs python3-pymodbus")
                                 .arg(tried)));
        QVERIFY(tool_.isValid() && peerSide_.isValid());
        relay_ = std::make_unique<Relay>(tool_.masterFd(), peerSide_.masterFd());
        // Channel temperatures 25.3, -0.5, an open sensor and 100.0; offsets 1.5 and -0.01; a B value.
        const QJsonObject registers{{"40", 253},  {"41", 0xFFFB},  {"42", 0xF800}, {"47", 1000},
                                    {"500", 150}, {"507", 0xFFFF}, {"600", 3380},  {"33", 4660}};
        peer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer_.start(python_, {qEnvironmentVariable("KRT6080E_PEER"), peerSide_.slavePath(), "17",
                              QString::fromUtf8(QJsonDocument(registers).toJson(QJsonDocument::Compact))});
        // No request may go out before the peer reports itself ready on its standard output; its
        // error output is forwarded, so it cannot mix with that line.
        QVERIFY(peer_.waitForReadyRead(30000));
        QCOMPARE(peer_.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase() {
        peer_.kill();
        peer_.waitForFinished();
    }

    // Must stay ahead of writesLandInThePeer: Qt Test runs slots in declaration order, and the
    // writes replace the B value 3380 expected here.
    void readsWhatThePeerHolds() {
        const QJsonObject temps = run({"read", "temps", "--json"});
        QCOMPARE(temps["channels"][0]["value"].toDouble(), 25.3);
        QCOMPARE(temps["channels"][1]["value"].toDouble(), -0.5);
        // A missing key would be undefined, not null, so this passes only if the tool writes an
        // explicit null for the open sensor.
        QVERIFY(temps["channels"][2]["value"].isNull());
        QCOMPARE(temps["channels"][2]["fault"].toBool(), true);
        QCOMPARE(temps["channels"][7]["value"].toDouble(), 100.0);
        const QJsonObject offsets = run({"read", "offsets", "--json"});
        QCOMPARE(offsets["channels"][0]["offset"].toDouble(), 1.5);
        QCOMPARE(offsets["channels"][7]["offset"].toDouble(), -0.01);
        QCOMPARE(run({"read", "id", "--json"})["id"].toInt(), 4660);
        QCOMPARE(run({"read", "bvalues", "--json"})["channels"][0]["bvalue"].toInt(), 3380);
    }

    // Single writes (06) and the all-eight write (16), each read back by the tool itself; a second
    // read shows the peer kept them.
    void writesLandInThePeer() {
        const QJsonObject one = run({"write", "offset", "2=-2.5", "--json"});
        QCOMPARE(one["verified"].toBool(), true);
        QStringList all{"write", "bvalue"};
        // The values 3901 to 3908 differ by channel, so a swapped or shifted register would show
        // in the read below.
        for (int ch = 1; ch <= 8; ++ch)
            all.append(QStringLiteral("%1=%2").arg(ch).arg(3900 + ch));
        QCOMPARE(run(all + QStringList{"--json"})["verified"].toBool(), true);
        QCOMPARE(run({"read", "offsets", "--json"})["channels"][1]["offset"].toDouble(), -2.5);
        const QJsonArray b = run({"read", "bvalues", "--json"})["channels"].toArray();
        for (int ch = 1; ch <= 8; ++ch)
            QCOMPARE(b[ch - 1]["bvalue"].toInt(), 3900 + ch);
        QCOMPARE(run({"set", "parity", "odd", "--json"})["code"].toInt(), 1);
    }

    // The peer answers only station 17.
    void otherStationIsSilent() {
        // Calls CliRun directly because run() fixes station 17 and does not return the exit code.
        // The short time-out without retries keeps the expected silence brief.
        const CliRun result = CliRun::run(
            {"--port", "COM1", "--station", "16", "--timeout", "100", "--retries", "0", "read", "id"},
            QStringLiteral("1=") + tool_.slavePath());
        QCOMPARE(result.exitCode, 4);
    }

    // The peer answers every read with an exception: each kind of read ends at once with exit code 5
    // and the code named, never as a reply of the wrong length after its retries.
    void exceptionToEveryReadIsNamed_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("01") << 1 << QStringLiteral("异常 01: 非法功能");
        QTest::newRow("02") << 2 << QStringLiteral("异常 02: 非法数据地址");
        QTest::newRow("03") << 3 << QStringLiteral("异常 03: 非法数据值");
        QTest::newRow("04") << 4 << QStringLiteral("异常 04: 从站设备故障");
    }
    void exceptionToEveryReadIsNamed() {
        QFETCH(int, code);
        QFETCH(QString, name);
        // Locals are destroyed in reverse order: the peer first, then the relay, whose thread ends
        // while both pairs still exist.
        PtyPair tool, peerSide;
        QVERIFY(tool.isValid() && peerSide.isValid());
        Relay relay(tool.masterFd(), peerSide.masterFd());
        QProcess peer;
        peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer.start(python_, {qEnvironmentVariable("KRT6080E_PEER"), peerSide.slavePath(), "17", "{}",
                             QString::number(code)});
        QVERIFY(peer.waitForReadyRead(30000));
        QCOMPARE(peer.readLine().trimmed(), QByteArray("ready"));
        const QList<QStringList> reads = {{"temps"},      {"temps", "--hundredths"},
                                          {"ntc"},        {"ntc", "--high"},
                                          {"offsets"},    {"bvalues"},
                                          {"settings"},   {"id"},
                                          {"module-temp"}};
        for (const QStringList& read : reads) {
            const CliRun result =
                CliRun::run(QStringList{"--port", "COM1", "--station", "17", "--verbose", "read"} + read,
                            QStringLiteral("1=") + tool.slavePath());
            // The message names the read that failed, which a bare comparison inside this loop
            // would not.
            QVERIFY2(result.exitCode == 5, qPrintable(read.join(u' ') + u' ' + result.err));
            QVERIFY2(result.err.contains(name), qPrintable(result.err));
            QCOMPARE(result.err.count(QStringLiteral("发送: ")), 1); // no retry
        }
        peer.kill();
        peer.waitForFinished();
    }

private:
    // A failed run is only warned about here. Without JSON on its output the object is empty, its
    // fields read as 0 or false, and the caller's comparison with a non-zero or true value fails.
    QJsonObject run(const QStringList& args) {
        const CliRun result =
            CliRun::run(QStringList{"--port", "COM1", "--station", "17", "--timeout", "1000"} + args,
                        QStringLiteral("1=") + tool_.slavePath());
        if (result.exitCode != 0) qWarning("%s", qPrintable(result.err));
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }

    QString python_;
    // Declared before relay_ so that the relay is destroyed first and its thread never outlives
    // the pairs.
    PtyPair tool_, peerSide_;
    std::unique_ptr<Relay> relay_;
    QProcess peer_;
};

QTEST_GUILESS_MAIN(tst_cli_peer_e2e)
#include "tst_cli_peer_e2e.moc"
