// The module behind a serial device server, in real time: krt6080e-sim's pseudo-terminal served by
// Debian's ser2net 4 on 127.0.0.1, reached by the command-line tool and by the window as tcp:// and
// rfc2217:// ports. Over RFC 2217 the line settings reach the pseudo-terminal; a second client, a
// server that stops, and each way a connection fails come out as messages that name the address.
#include "CliRun.h"
#include "LiveWindow.h"
#include "ScriptedServer.h"
#include "Ser2netServer.h"
#include "SimProcess.h"
#include "sim/LineSpeed.h"
#include "ui_frmMain.h"

#include <QScopeGuard>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The simulator on its pseudo-terminal and ser2net in front of it.
struct Bench {
    explicit Bench(QStringList simArguments = {}) : sim(std::move(simArguments)) {}
    bool start() {
        if (!sim.start()) return false;
        server.emplace(sim.devicePath());
        return server->start();
    }
    QString url(const QString& kind) const { return kind == "tcp" ? server->rawUrl() : server->rfc2217Url(); }
    // The rate ser2net last set on the pseudo-terminal.
    int lineSpeed() const {
        const int fd =
            ::open(QFile::encodeName(sim.devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int speed = fd < 0 ? -1 : ReadLineSpeed(fd);
        if (fd >= 0) ::close(fd);
        return speed;
    }

    SimProcess sim;
    std::optional<Ser2netServer> server;
};

// A listener on 127.0.0.1 whose queue is full: a further connect is never answered.
class DeafListener {
public:
    DeafListener() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listen_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listen_, 0);
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(filler_, reinterpret_cast<sockaddr*>(&address), length); // fills the queue of one
    }
    ~DeafListener() {
        ::close(filler_);
        ::close(listen_);
    }
    QString url() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(port_); }

private:
    int listen_ = -1, filler_ = -1;
    quint16 port_ = 0;
};

// Rows for both kinds of network port.
void KindRows() {
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"tcp", "rfc2217"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

} // namespace

class tst_ser2net_e2e : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: no command-line tool to run");
        QLocale::setDefault(QLocale::c());
    }

    void cliReadsAndWrites_data() { KindRows(); }
    void cliReadsAndWrites() {
        QFETCH(QString, kind);
        if (Ser2netServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/install-deps installs it)");
        Bench bench({"--seed", "3"});
        QVERIFY(bench.start());
        const CliRun temps = CliRun::run({"--port", bench.url(kind), "read", "temps"}, QString());
        QVERIFY2(temps.exitCode == 0, qPrintable(temps.err));
        QCOMPARE(temps.out.count(u'\n'), 8);
        QVERIFY(temps.out.startsWith(QStringLiteral("CH1\t")));
        // The write reads its value back and compares it.
        const CliRun write =
            CliRun::run({"--port", bench.url(kind), "write", "offset", "2=-1.25"}, QString());
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        const CliRun offsets = CliRun::run({"--port", bench.url(kind), "read", "offsets"}, QString());
        QVERIFY2(offsets.out.contains(QStringLiteral("CH2\t-1.25")), qPrintable(offsets.out + offsets.err));
        // COMn through the port map names the same port.
        const CliRun mapped = CliRun::run({"--port", "COM4", "read", "id"}, "4=" + bench.url(kind));
        QVERIFY2(mapped.exitCode == 0, qPrintable(mapped.err));
    }

    // The module answers only at its own rate: over RFC 2217 the scan's rate changes reach the line and
    // find it at 19200; the pseudo-terminal's settings follow each change.
    void rfc2217RateChangesReachTheLine() {
        if (Ser2netServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/install-deps installs it)");
        Bench bench({"--baud", "19200"});
        QVERIFY(bench.start());
        const CliRun scan =
            CliRun::run({"scan", "--port", "COM1", "--bauds", "9600,4800,19200", "--stations", "1"},
                        "1=" + bench.url("rfc2217"));
        QVERIFY2(scan.exitCode == 0, qPrintable(scan.err));
        QVERIFY2(scan.out.contains(QStringLiteral("\t19200\t站 1")) &&
                     !scan.out.contains(QStringLiteral("\t9600\t")),
                 qPrintable(scan.out));
        // Raw TCP carries no settings: the line stays at ser2net's 9600 and the module is silent.
        const CliRun raw = CliRun::run(
            {"--port", bench.url("tcp"), "--baud", "19200", "--retries", "0", "read", "id"}, QString());
        QCOMPARE(raw.exitCode, 4);

        LiveWindow live("1=" + bench.url("rfc2217"));
        QVERIFY2(live.open(QStringLiteral("19200")), qPrintable(live.messages.join('\n')));
        QCOMPARE(bench.lineSpeed(), 19200);
        live.w.form().cmdClosePort->click();
        live.w.form().Parity->setCurrentIndex(2);
        QVERIFY(live.open(QStringLiteral("4800")));
        QCOMPARE(bench.lineSpeed(), 4800);
    }

    void windowReadsAndWrites_data() { KindRows(); }
    void windowReadsAndWrites() {
        QFETCH(QString, kind);
        if (Ser2netServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/install-deps installs it)");
        Bench bench({"--seed", "3"});
        QVERIFY(bench.start());
        LiveWindow live("3=" + bench.url(kind));
        auto& ui = live.w.form();
        QCOMPARE(ui.ComboPort->itemText(0), QStringLiteral("COM3"));
        QCOMPARE(ui.ComboPort->itemData(0, Qt::ToolTipRole).toString(), bench.url(kind));
        QVERIFY2(live.open(QStringLiteral("9600"), 3), qPrintable(live.messages.join('\n')));
        ui.CH1->setText(QStringLiteral(" "));
        ui.Command8->click();
        bool number = false;
        QTRY_VERIFY_WITH_TIMEOUT((ui.CH1->text().toDouble(&number), number), 3000);
        ui.just1->setText(QStringLiteral("0.75"));
        ui.Command3->click();
        QTest::qWait(800);
        ui.just1->setText(QStringLiteral(" "));
        ui.Command2->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.just1->text(), QStringLiteral("0.75"), 3000);
        ui.cmdClosePort->click();
        QVERIFY(ui.cmdOpenPort->isEnabled());
        QVERIFY(live.messages.isEmpty());
    }

    // A reply cut as a serial server's TCP segments cut it (10 bytes, then 40 ms): ser2net passes the
    // simulator's pieces on as they come, krt6080e-sim --tcp sends each as a segment of its own. Both
    // tools take it whole at the first try; the simulator keeps its module from one client to the next.
    void repliesInSegments_data() {
        QTest::addColumn<QString>("server");
        QTest::newRow("ser2net tcp") << "tcp";
        QTest::newRow("ser2net rfc2217") << "rfc2217";
        QTest::newRow("krt6080e-sim --tcp") << "sim";
    }
    void repliesInSegments() {
        QFETCH(QString, server);
        const QStringList split = {"--seed", "5", "--split", "10:40"};
        std::optional<Bench> bench;
        std::optional<SimProcess> sim;
        QString url;
        if (server == "sim") {
            sim.emplace(split + QStringList{"--tcp", "127.0.0.1:0"});
            QVERIFY(sim->start());
            url = sim->devicePath();
            QVERIFY2(url.startsWith(QStringLiteral("tcp://127.0.0.1:")), qPrintable(url));
        } else {
            if (Ser2netServer::program().isEmpty())
                QSKIP("ser2net is not installed (scripts/install-deps installs it)");
            bench.emplace(split);
            QVERIFY(bench->start());
            url = bench->url(server);
        }
        const CliRun temps = CliRun::run({"--port", url, "--verbose", "read", "temps"}, QString());
        QVERIFY2(temps.exitCode == 0, qPrintable(temps.err));
        QCOMPARE(temps.out.count(u'\n'), 8);
        QCOMPARE(temps.err.count(QStringLiteral("发送: ")), 1);
        const CliRun write = CliRun::run({"--port", url, "write", "offset", "1=0.5"}, QString());
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        const CliRun offsets = CliRun::run({"--port", url, "read", "offsets"}, QString());
        QVERIFY2(offsets.out.contains(QStringLiteral("CH1\t0.5\n")), qPrintable(offsets.out + offsets.err));

        LiveWindow live("1=" + url);
        auto& ui = live.w.form();
        QVERIFY2(live.open(), qPrintable(live.messages.join('\n')));
        ui.just1->setText(QStringLiteral(" "));
        ui.Command2->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.just1->text(), QStringLiteral("0.5"), 3000);
        QVERIFY(live.messages.isEmpty());
    }

    // ser2net takes one client per port; the next hears "Port already in use" and is closed.
    void aSecondClientIsRefused_data() { KindRows(); }
    void aSecondClientIsRefused() {
        QFETCH(QString, kind);
        if (Ser2netServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/install-deps installs it)");
        Bench bench;
        QVERIFY(bench.start());
        QTcpSocket first;
        first.connectToHost(QStringLiteral("127.0.0.1"), quint16(bench.url(kind).section(u':', -1).toInt()));
        QVERIFY(first.waitForConnected(3000));
        QTest::qWait(300); // ser2net has opened the device for it

        const CliRun cli = CliRun::run({"--port", bench.url(kind), "read", "temps"}, QString());
        QCOMPARE(cli.exitCode, 3);
        QVERIFY2(cli.err.contains(QStringLiteral("Port already in use")) &&
                     cli.err.contains(QStringLiteral("另一个客户端")) && cli.err.contains(bench.url(kind)),
                 qPrintable(cli.err));
        // The message alone: nothing is written to, or read from, the socket the server has closed.
        QVERIFY2(!cli.err.contains(QStringLiteral("QIODevice")), qPrintable(cli.err));

        LiveWindow live("1=" + bench.url(kind));
        QVERIFY(!live.open());
        QVERIFY(live.w.form().cmdOpenPort->isEnabled());
        QCOMPARE(live.messages.size(), 1);
        QVERIFY2(live.messages[0].contains(QStringLiteral("COM1")) &&
                     live.messages[0].contains(bench.url(kind)) &&
                     live.messages[0].contains(QStringLiteral("另一个客户端")),
                 qPrintable(live.messages[0]));
    }

    void theServerStopsWhileOpen_data() { KindRows(); }
    void theServerStopsWhileOpen() {
        QFETCH(QString, kind);
        if (Ser2netServer::program().isEmpty())
            QSKIP("ser2net is not installed (scripts/install-deps installs it)");
        Bench bench;
        QVERIFY(bench.start());
        {
            LiveWindow live("1=" + bench.url(kind));
            auto& ui = live.w.form();
            QVERIFY(live.open());
            const QString before = ui.txtMonitor->toPlainText();
            bench.server->stop();
            QTRY_VERIFY_WITH_TIMEOUT(ui.cmdOpenPort->isEnabled(), 2000);
            QTest::qWait(300);
            const QString added = ui.txtMonitor->toPlainText().mid(before.size());
            QCOMPARE(added.count(u'\n'), 1);
            QVERIFY2(added.contains(QStringLiteral("COM1")) && added.contains(bench.url(kind)) &&
                         added.contains(QStringLiteral("已断开")),
                     qPrintable(added));
            QVERIFY(live.messages.isEmpty());
        }

        // The command-line tool, watching when the server stops: the drop, not a missing reply.
        QVERIFY(bench.server->start());
        QProcess watch;
        watch.start(CliRun::program(), {"--port", bench.url(kind), "watch", "--interval", "0.1"});
        QVERIFY(watch.waitForReadyRead(5000));
        bench.server->stop();
        QVERIFY(watch.waitForFinished(5000));
        const QString err = QString::fromUtf8(watch.readAllStandardError());
        QCOMPARE(watch.exitCode(), 3);
        QVERIFY2(err.contains(QStringLiteral("连接已断开")) && err.contains(bench.url(kind)),
                 qPrintable(err));
    }

    // A server that sends the first bytes of a reply and closes: neither tool shows a value; each
    // names the closed connection, and the window closes the panel without a later "无应答".
    void aReplyCutByACloseIsNoReply() {
        const auto cutReply = [](const ScriptedServer::Connection& c) {
            c.readFor(400); // the request
            c.write(QByteArray::fromHex("01030200"));
            ::shutdown(c.fd, SHUT_RDWR);
        };
        ScriptedServer forCli(cutReply);
        const CliRun cli = CliRun::run({"--port", forCli.url("tcp"), "read", "temps"}, QString());
        QCOMPARE(cli.exitCode, 3);
        QVERIFY(cli.out.isEmpty());
        QVERIFY2(cli.err.contains(QStringLiteral("连接已断开")) && cli.err.contains(forCli.url("tcp")),
                 qPrintable(cli.err));

        ScriptedServer forWindow(cutReply);
        LiveWindow live("1=" + forWindow.url("tcp"));
        auto& ui = live.w.form();
        QVERIFY(live.open());
        ui.CH1->setText(QStringLiteral(" "));
        const QString before = ui.txtMonitor->toPlainText();
        ui.Command8->click();
        QTRY_VERIFY_WITH_TIMEOUT(ui.cmdOpenPort->isEnabled(), 3000);
        QTest::qWait(2500); // past the reply time-out
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        const QString added = ui.txtMonitor->toPlainText().mid(before.size());
        // The lost port's line; the bytes that came before the close are at most a bad take, never a
        // value and never a missing reply.
        QVERIFY2(added.contains(QStringLiteral("已断开：设备已拔出或对端已关闭，串口已关闭。")) &&
                     !added.contains(QStringLiteral("无应答")),
                 qPrintable(added));
    }

    // Each way a connection fails, as the command-line tool and the window say it: the address, the
    // reason and what to check. The connect time-out is the CLI's option and the window's variable.
    void connectionMessages_data() {
        QTest::addColumn<QString>("kind");         // which address to use
        QTest::addColumn<int>("connectTimeoutMs"); // 0: the default
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("advice");
        QTest::newRow("refused") << "nothing" << 0 << QStringLiteral("服务器拒绝连接")
                                 << QStringLiteral("accepter");
        QTest::newRow("no host") << "nohost" << 0 << QStringLiteral("找不到该主机") << QStringLiteral("DNS");
        QTest::newRow("time-out") << "deaf" << 400 << QStringLiteral("400 毫秒内未能连上服务器")
                                  << QStringLiteral("KRT6080E_CONNECT_TIMEOUT");
        QTest::newRow("not rfc2217") << "rawAsRfc2217" << 500 << QStringLiteral("不支持 RFC 2217")
                                     << QStringLiteral("telnet(rfc2217)");
    }
    void connectionMessages() {
        QFETCH(QString, kind);
        QFETCH(int, connectTimeoutMs);
        QFETCH(QString, reason);
        QFETCH(QString, advice);
        std::optional<Bench> bench;
        DeafListener deaf;
        QString url;
        if (kind == "nothing")
            url = QStringLiteral("tcp://127.0.0.1:%1").arg(FreeTcpPort());
        else if (kind == "nohost")
            url = QStringLiteral("rfc2217://no-such-host.invalid:4001");
        else if (kind == "deaf")
            url = deaf.url();
        else {
            if (Ser2netServer::program().isEmpty())
                QSKIP("ser2net is not installed (scripts/install-deps installs it)");
            bench.emplace();
            QVERIFY(bench->start());
            url = bench->url("tcp").replace(QStringLiteral("tcp://"), QStringLiteral("rfc2217://"));
        }
        const QStringList option = connectTimeoutMs
                                       ? QStringList{"--connect-timeout", QString::number(connectTimeoutMs)}
                                       : QStringList();
        QElapsedTimer clock;
        clock.start();
        const CliRun cli = CliRun::run(option + QStringList{"--port", url, "read", "temps"}, QString());
        QCOMPARE(cli.exitCode, 3);
        QVERIFY2(cli.err.contains(url) && cli.err.contains(reason) && cli.err.contains(advice),
                 qPrintable(cli.err));
        QVERIFY(clock.elapsed() < 5000);
        if (connectTimeoutMs) QVERIFY(clock.elapsed() >= connectTimeoutMs);

        // The window: one message box with the same reason, and the panel stays ready to open.
        if (connectTimeoutMs) qputenv("KRT6080E_CONNECT_TIMEOUT", QByteArray::number(connectTimeoutMs));
        const auto unset = qScopeGuard([] { qunsetenv("KRT6080E_CONNECT_TIMEOUT"); });
        LiveWindow live("2=" + url);
        clock.restart();
        QVERIFY(!live.open(QStringLiteral("9600"), 2));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(live.w.form().cmdOpenPort->isEnabled());
        QCOMPARE(live.messages.size(), 1);
        const QString& box = live.messages[0];
        QVERIFY2(box.contains(QStringLiteral("COM2")) && box.contains(url) && box.contains(reason) &&
                     box.contains(advice),
                 qPrintable(box));
    }
};

QTEST_MAIN(tst_ser2net_e2e)
#include "tst_ser2net_e2e.moc"
