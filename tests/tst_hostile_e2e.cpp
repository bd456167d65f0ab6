// Serial servers that misbehave as real ones do, against the window and the command-line tool in real
// time: one that floods (from the start, or after good replies), one that opens a Telnet
// subnegotiation and never closes it, one that sends a reply a byte per TCP segment. Every value
// shown is the module's answer to its own request, nothing freezes, and memory stays flat.
#include "CliRun.h"
#include "LiveWindow.h"
#include "ProcessStats.h"
#include "ReferenceCrc.h"
#include "ScriptedServer.h"
#include "ui_frmMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QtTest>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray ReadCh1 = QByteArray::fromHex("0103002800010402"); // 读取CH1 at station 1
const QByteArray Ch1Reply = Framed("01030200FA");                   // CH1 reads 25.0
const QByteArray ReadTemps = Framed("010300280008");                // read temps
const QByteArray TempsReply = Framed("010310"
                                     "00FA"
                                     "00FB"
                                     "00FC"
                                     "00FD"
                                     "00FE"
                                     "00FF"
                                     "0100"
                                     "0101"); // 25.0 .. 25.7

// Garbage, 64 KiB of it a piece.
QByteArray Garbage() {
    QByteArray chunk(64 * 1024, '\0');
    for (qsizetype i = 0; i < chunk.size(); ++i)
        chunk[i] = char((i * 131 + 7) % 253);
    return chunk;
}

// Sends the piece again and again as fast as the client takes it, for at most ms or until it goes away.
void Flood(const ScriptedServer::Connection& c, int ms, const QByteArray& piece = Garbage()) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        pollfd p{c.fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) < 0 || (p.revents & (POLLERR | POLLHUP))) return;
        if ((p.revents & POLLOUT) &&
            ::send(c.fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
            errno != EAGAIN)
            return;
    }
}

// A command-line run with its largest resident size, sampled as it runs.
struct MeasuredRun {
    int exitCode = -1;
    QString out, err;
    qint64 peakKiB = 0;
    qint64 ms = 0;
};

MeasuredRun RunCli(const QStringList& arguments, int timeoutMs = 60000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), QString());
    process.setProcessEnvironment(env);
    MeasuredRun run;
    QElapsedTimer clock;
    clock.start();
    process.start(CliRun::program(), arguments);
    if (!process.waitForStarted(5000)) return run;
    while (!process.waitForFinished(20) && clock.elapsed() < timeoutMs)
        run.peakKiB = std::max(run.peakKiB, bench::StatusKb(process.processId(), "VmRSS"));
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.ms = clock.elapsed();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

qint64 OwnResidentKiB() {
    return bench::StatusKb(QCoreApplication::applicationPid(), "VmRSS");
}

} // namespace

class tst_hostile_e2e : public QObject {
    Q_OBJECT
private slots:
    // The window on a raw server that floods, from the start or after a good reply: the take is cut
    // and named, no box takes a value of the flood, queued clicks do not hang, and once the line has
    // not been quiet for the cycle's bound the port is closed with that reason. Memory stays flat.
    void windowOnAFloodingServer_data() {
        QTest::addColumn<bool>("answersFirst");
        QTest::newRow("from the start") << false;
        QTest::newRow("after a good reply") << true;
    }
    void windowOnAFloodingServer() {
        QFETCH(bool, answersFirst);
        ScriptedServer server([answersFirst](const ScriptedServer::Connection& c) {
            if (answersFirst) {
                c.readUntil(ReadCh1);
                c.write(Ch1Reply);
            }
            c.readUntil(ReadCh1);
            Flood(c, 15000);
        });
        LiveWindow live(QStringLiteral("1=") + server.url("tcp"));
        auto& ui = live.w.form();
        live.w.monitor().setShowTimes(false);
        QVERIFY(live.open());
        if (answersFirst) {
            ui.Command8->click();
            QTRY_COMPARE_WITH_TIMEOUT(ui.CH1->text(), QStringLiteral("25"), 3000);
        }
        const qint64 before = OwnResidentKiB();
        ui.Command8->click();
        ui.Command9->click(); // queued behind it: it must not go out into the flood
        QTRY_VERIFY_WITH_TIMEOUT(ui.txtMonitor->toPlainText().contains(QStringLiteral("线路上一直有数据\n")),
                                 3000);
        QTRY_VERIFY_WITH_TIMEOUT(
            ui.txtMonitor->toPlainText().contains(QStringLiteral("线路上一直有数据，已关闭串口 COM1")),
            10000);
        QVERIFY(ui.cmdOpenPort->isEnabled());
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        QCOMPARE(ui.CH2->text(), QStringLiteral(" "));
        QCOMPARE(ui.txtMonitor->toPlainText().count(QStringLiteral("发送: ")), answersFirst ? 2 : 1);
        const qint64 grown = OwnResidentKiB() - before;
        qInfo("resident %+lld KiB over the flood", grown);
        QVERIFY2(grown < 20 * 1024, qPrintable(QStringLiteral("grew by %1 KiB").arg(grown)));
    }

    // The command-line tool on an rfc2217 server that opens a subnegotiation and never closes it:
    // the connection's set-up times out, said as such, and memory stays flat.
    void cliOnAnEndlessSubnegotiation() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        ScriptedServer server([](const ScriptedServer::Connection& c) {
            c.write(QByteArray::fromHex("FFFA2C")); // IAC SB COM-PORT-OPTION, and then never IAC SE
            Flood(c, 6000, QByteArray(64 * 1024, 'x'));
        });
        const MeasuredRun run =
            RunCli({"--port", server.url("rfc2217"), "--connect-timeout", "2000", "read", "temps"});
        qInfo("exit %d after %lld ms, at most %lld KiB resident", run.exitCode, run.ms, run.peakKiB);
        QVERIFY2(run.exitCode != 0 && run.exitCode != -1, qPrintable(run.err));
        QVERIFY2(run.peakKiB < 100 * 1024, qPrintable(QString::number(run.peakKiB)));
    }

    // A raw server that floods from the start: the command-line tool gives up promptly with the line
    // named, memory flat.
    void cliOnAFloodingServer() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        ScriptedServer server([](const ScriptedServer::Connection& c) { Flood(c, 10000); });
        const MeasuredRun run = RunCli({"--port", server.url("tcp"), "read", "temps"});
        qInfo("exit %d after %lld ms, at most %lld KiB resident", run.exitCode, run.ms, run.peakKiB);
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(QStringLiteral("线路上一直有数据")), qPrintable(run.err));
        QVERIFY2(run.peakKiB < 100 * 1024, qPrintable(QString::number(run.peakKiB)));
        QVERIFY2(run.ms < 5000, qPrintable(QString::number(run.ms)));
    }

    // Tries that fail in different ways are each named: a garbled reply, then none.
    void everyTrysProblemIsNamed() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        ScriptedServer server([](const ScriptedServer::Connection& c) {
            c.readUntil(ReadTemps);
            QByteArray garbled = TempsReply;
            garbled[5] = char(garbled[5] ^ 0x40);
            c.write(garbled);
            c.readFor(3000);
        });
        const MeasuredRun run = RunCli({"--port", server.url("tcp"), "read", "temps", "--retries", "2"});
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(QStringLiteral("站 1 校验错误、无应答（共试 3 次）")), qPrintable(run.err));
    }

    // A reply sent one byte per TCP segment, 50 ms apart (a second in all): still arriving within
    // its length, it is taken whole by the command-line tool and by the window.
    void replyOneBytePerSegment() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        const auto trickle = [](const QByteArray& request, const QByteArray& reply) {
            return [request, reply](const ScriptedServer::Connection& c) {
                c.readUntil(request);
                for (char byte : reply) {
                    c.write(QByteArray(1, byte));
                    ::usleep(50000);
                }
                c.readFor(500);
            };
        };
        {
            ScriptedServer server(trickle(ReadTemps, TempsReply));
            const MeasuredRun run = RunCli({"--port", server.url("tcp"), "read", "temps"});
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
            QVERIFY2(run.out.startsWith(QStringLiteral("CH1\t25\n")) &&
                         run.out.contains(QStringLiteral("CH8\t25.7\n")),
                     qPrintable(run.out));
        }
        ScriptedServer server(trickle(ReadCh1, Ch1Reply));
        LiveWindow live(QStringLiteral("1=") + server.url("tcp"));
        QVERIFY(live.open());
        live.w.form().Command8->click();
        QTRY_COMPARE_WITH_TIMEOUT(live.w.form().CH1->text(), QStringLiteral("25"), 3000);
    }
};

QTEST_MAIN(tst_hostile_e2e)
#include "tst_hostile_e2e.moc"
