// Network serial ports: the port-name parser, and the connection device against scripted servers on
// 127.0.0.1 (the Telnet negotiation ser2net 4.3 was seen to send, the RFC 2217 encoding of each line
// setting, IAC doubling both ways, a refusal, a server that closes) and against pyserial's RFC 2217
// server as the outside peer.
#include "PythonPeer.h"
#include "ScriptedServer.h"
#include "serial/NetSerial.h"
#include "serial/PortMap.h"
#include "serial/ProblemText.h"

#include <QProcess>
#include <QtTest>

namespace {

// Seven three-byte Telnet commands in one write. The last, fffd2c, takes up the same option 2c
// that the client names in its fffb2c, and fffb01 offers the echo that negotiatesAndSetsTheLine
// expects to be declined with fffe01.
const QByteArray Ser2netOffer = QByteArray::fromHex("fffb03fffd03fffb01fffe01fffd00fffb00fffd2c");
// The four settings of 19200 baud, 8 data bits, even parity, 2 stop bits (RFC 2217: SET-BAUDRATE 1,
// SET-DATASIZE 2, SET-PARITY 3 with EVEN = 3, SET-STOPSIZE 4 with 2 = 2) and the server's answers
// (command + 100, as ser2net sends them).
const QByteArray SetBaud = QByteArray::fromHex("fffa2c0100004b00fff0");
// Each setting is framed by fffa2c and fff0. The baud rate takes four bytes, high byte first
// (00004b00 is 19200), while this one and the next two carry a single byte.
const QByteArray SetData = QByteArray::fromHex("fffa2c0208fff0");
const QByteArray SetParity = QByteArray::fromHex("fffa2c0303fff0");
// The scripts read until these bytes, so they count on the device sending the stop bits as the
// last of the four settings. If that order changes, they answer too early or wait in vain.
const QByteArray SetStop = QByteArray::fromHex("fffa2c0402fff0");
// The answer's command is 65 hex, 101 in decimal, which is 1 + 100; the value is repeated
// unchanged. A refusal test swaps this value or leaves an answer out.
const QByteArray AckBaud = QByteArray::fromHex("fffa2c6500004b00fff0");
const QByteArray AckData = QByteArray::fromHex("fffa2c6608fff0");
const QByteArray AckParity = QByteArray::fromHex("fffa2c6703fff0");
const QByteArray AckStop = QByteArray::fromHex("fffa2c6802fff0");
const LineSettings Line19200E2{19200, Parity::Even, StopBits::Two};

// Meant for names a test relies on being valid. qFatal ends the whole program, so the dereference
// is reached only with a parsed address; names that should fail go through ParseNetAddress
// directly.
NetAddress AddressOf(const QString& url) {
    const auto address = ParseNetAddress(url);
    if (!address) qFatal("not an address: %s", qPrintable(url));
    return *address;
}

// Serves the negotiation and confirms every setting; then runs rest.
std::function<void(const ScriptedServer::Connection&)>
Negotiated(QByteArray* fromClient, std::function<void(const ScriptedServer::Connection&)> rest = {}) {
    // The capture copies the pointer, not the bytes, so the array it points to must outlive the
    // server. The tests declare it before the server for that reason.
    return [=](const ScriptedServer::Connection& c) {
        c.write(Ser2netOffer);
        *fromClient = c.readUntil(SetStop);
        // The answers in two pieces, cut inside one: the client gathers them across segments.
        const QByteArray acks = AckBaud + AckData + AckParity + AckStop;
        // The baud answer is 10 bytes long, so 13 cuts the data-bits answer after its fffa2c. The
        // second piece then begins with 66 08 fff0, which means nothing to a parser that forgot
        // the first.
        c.write(acks.left(13));
        // Without a pause TCP could deliver both writes as one segment, and the split would test
        // nothing.
        QThread::msleep(20);
        c.write(acks.mid(13));
        if (rest) rest(c);
        c.readFor(3000); // until the client closes
    };
}

} // namespace

// Most tests follow one pattern: a lambda plays the server, a NetSerialDevice connects to its url,
// and connectTo returns an optional problem that is empty on success. The server is declared
// before the device, so the device is destroyed first and the script still has a live peer until
// then.
class tst_netserial : public QObject {
    Q_OBJECT
private slots:
    // Rows marked invalid carry placeholders for kind, host and port; parsesPortNames returns
    // before it fetches them. For valid rows the error column is the one left unused.
    void parsesPortNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("error"); // a part of the reason
        // The enumerators are copied to int because the column is declared as int, and the type
        // streamed into a row has to match its column.
        const int raw = NetAddress::Raw, rfc = NetAddress::Rfc2217;
        QTest::newRow("ipv4") << "tcp://192.168.1.20:4001" << true << raw << "192.168.1.20" << 4001 << "";
        QTest::newRow("rfc2217 host name")
            << "rfc2217://moxa-3.bench.local:950" << true << rfc << "moxa-3.bench.local" << 950 << "";
        // The brackets belong to the name, not to the host, which is kept as fe80::1. Port 65535
        // here and port 1 in the next row are the ends of the accepted range.
        QTest::newRow("ipv6 in brackets")
            << "tcp://[fe80::1]:65535" << true << raw << "fe80::1" << 65535 << "";
        QTest::newRow("scheme in capitals")
            << "RFC2217://127.0.0.1:1" << true << rfc << "127.0.0.1" << 1 << "";
        QTest::newRow("no port") << "tcp://192.168.1.20" << false << 0 << "" << 0 << "缺少端口号";
        // An empty, zero, too large or non-numeric port shares one reason, the range 1 to 65535.
        // Only a name with no colon after the host is told that the port is missing.
        QTest::newRow("empty port") << "tcp://host:" << false << 0 << "" << 0 << "1 到 65535";
        QTest::newRow("port 0") << "tcp://host:0" << false << 0 << "" << 0 << "1 到 65535";
        QTest::newRow("port too big") << "tcp://host:65536" << false << 0 << "" << 0 << "1 到 65535";
        QTest::newRow("port not a number") << "tcp://host:4k" << false << 0 << "" << 0 << "1 到 65535";
        // Whatever follows the port's colon counts as the port, so 4001/x is refused as a number
        // rather than having its path ignored.
        QTest::newRow("path after port") << "tcp://host:4001/x" << false << 0 << "" << 0 << "1 到 65535";
        QTest::newRow("no host") << "rfc2217://:4001" << false << 0 << "" << 0 << "缺少主机名";
        // Without brackets the last colon could belong to the address or introduce the port, so
        // the name is refused instead of being guessed at.
        QTest::newRow("ipv6 without brackets") << "tcp://fe80::1:4001" << false << 0 << "" << 0 << "方括号";
        QTest::newRow("bracket not closed") << "tcp://[fe80::1:4001" << false << 0 << "" << 0 << "右方括号";
        QTest::newRow("ipv4 in brackets") << "tcp://[10.0.0.1]:4001" << false << 0 << "" << 0 << "IPv6";
        // The underscore is what makes this host invalid; the hyphen, digits and dots of
        // moxa-3.bench.local pass above.
        QTest::newRow("bad host name") << "tcp://bench_1:4001" << false << 0 << "" << 0 << "主机名无效";
        QTest::newRow("not a network name") << "bench/ttyUSB0" << false << 0 << "" << 0 << "不是网络端口";
    }
    void parsesPortNames() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(QString, error);
        QString why;
        const auto address = ParseNetAddress(name, &why);
        QCOMPARE(address.has_value(), valid);
        if (!valid) {
            // The reason has to quote the name as it was entered, besides explaining it, so that a
            // user with several ports can tell which entry is meant.
            QVERIFY2(why.contains(name) && why.contains(error), qPrintable(why));
            return;
        }
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(int(address->kind), kind);
        QCOMPARE(address->host, host);
        QCOMPARE(int(address->port), port);
        // For the IPv6 row this needs name() to put the brackets back around fe80::1, since the
        // parser refuses the form without them.
        QCOMPARE(ParseNetAddress(address->name())->host, host); // the shown name parses back
    }

    // One bad line must not cost the others: COM3 and COM4 are kept, and COM5, which lacks a port,
    // only adds a problem. The COM4 line also shows that spaces around the equals sign and the
    // quotes are not part of the value.
    void portFileTakesNetworkNames() {
        const PortsFile file = ParsePortsFile("COM3=tcp://10.0.0.7:4001\n"
                                              "COM4 = \"rfc2217://[::1]:2217\"\n"
                                              "COM5=tcp://10.0.0.7\n");
        QCOMPARE(file.ports.value(3), QStringLiteral("tcp://10.0.0.7:4001"));
        QCOMPARE(file.ports.value(4), QStringLiteral("rfc2217://[::1]:2217"));
        QVERIFY(!file.ports.contains(5));
        // QCOMPARE leaves the function on a mismatch, so the entry at index 0 is read only when it
        // exists. Its line number counts from 1.
        QCOMPARE(file.problems.size(), 1);
        QCOMPARE(file.problems[0].line, 3);
        QVERIFY2(file.problems[0].problem.contains(QStringLiteral("缺少端口号")),
                 qPrintable(file.problems[0].problem));
    }

    void negotiatesAndSetsTheLine() {
        QByteArray fromClient;
        {
            // The inner block ends the server's life before fromClient is examined, so the script
            // is no longer at work on it.
            ScriptedServer server(Negotiated(&fromClient));
            NetSerialDevice device(AddressOf(server.url("rfc2217")));
            const auto problem = device.connectTo(Line19200E2, 2000);
            QVERIFY2(!problem, qPrintable(problem ? ProblemSummary(*problem) : QString()));
            QCOMPARE(device.line().baud, 19200);
            // Closing here ends the script's last readFor early; otherwise it could run for its
            // full 3000 ms.
            device.close();
        }
        // Only the presence of each command is checked, not its position. The one order that
        // matters to the script is that SetStop comes last.
        for (const QByteArray& command : {SetBaud, SetData, SetParity, SetStop})
            QVERIFY2(fromClient.contains(command), qPrintable(command.toHex(' ')));
        QVERIFY(fromClient.contains(QByteArray::fromHex("fffb2c"))); // WILL COM-PORT-OPTION
        QVERIFY(fromClient.contains(QByteArray::fromHex("fffe01"))); // DONT ECHO: a line echoes nothing
        // fffd01 would accept the echo offered in Ser2netOffer. Checking for its absence catches a
        // device that sends both answers.
        QVERIFY(!fromClient.contains(QByteArray::fromHex("fffd01")));
    }

    void refusals_data() {
        QTest::addColumn<QByteArray>("answer"); // the server's bytes after the client's four settings
        QTest::addColumn<bool>("offer");        // whether the server takes the option first
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("named");
        // A well-formed answer with another value: 2580 hex is 9600, while 19200 was asked for. An
        // answer to the right command is therefore not enough; its value must match, and the
        // problem names the setting that was refused.
        QTest::newRow("other baud confirmed")
            << QByteArray::fromHex("fffa2c6500002580fff0") + AckData + AckParity + AckStop << true
            << int(PortProblem::SettingRefused) << QStringLiteral("波特率 19200");
        // The parity answer is left out, so there is no wrong value to find. The device has to
        // give up waiting and still name the one setting that went unanswered.
        QTest::newRow("parity not confirmed") << AckBaud + AckData + AckStop << true
                                              << int(PortProblem::SettingRefused) << QStringLiteral("偶校验");
        QTest::newRow("option refused") << QByteArray() << false << int(PortProblem::NotRfc2217) << QString();
    }
    void refusals() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, offer);
        QFETCH(int, kind);
        QFETCH(QString, named);
        ScriptedServer server([&](const ScriptedServer::Connection& c) {
            // The refusal waits for the client's own offer of the option, so it answers something
            // that was really sent.
            if (!offer) {
                c.readUntil(QByteArray::fromHex("fffb2c"));
                c.write(QByteArray::fromHex("fffe2c")); // DONT COM-PORT-OPTION
            } else {
                c.write(Ser2netOffer);
                c.readUntil(SetStop);
                c.write(answer);
            }
            // Keeps the connection open well past the 500 given to connectTo. If the script
            // returned at once, the close could be reported as a dropped connection instead of the
            // expected kind.
            c.readFor(2000);
        });
        NetSerialDevice device(AddressOf(server.url("rfc2217")));
        const auto problem = device.connectTo(Line19200E2, 500);
        QVERIFY(problem);
        QCOMPARE(int(problem->kind), kind);
        QVERIFY2(problem->setting.contains(named), qPrintable(problem->setting));
        // A failed negotiation must not leave a half-configured connection open, even though the
        // TCP connection itself succeeded.
        QVERIFY(!device.isOpen());
    }

    void aRawServerOnAnRfc2217PortIsNamed() {
        // The script accepts and stays silent, as a raw port does when its line is quiet. It holds
        // on for 1500, longer than the 1200 ms allowed below, so the verdict has to come from the
        // device's own time limit and not from a close.
        ScriptedServer server([](const ScriptedServer::Connection& c) { c.readFor(1500); });
        NetSerialDevice device(AddressOf(server.url("rfc2217")));
        QElapsedTimer clock;
        clock.start();
        const auto problem = device.connectTo(LineSettings{}, 400);
        QVERIFY(problem);
        QCOMPARE(problem->kind, PortProblem::NotRfc2217);
        QVERIFY(clock.elapsed() < 1200);
        // The message has to show both the address in use and the same address with the tcp
        // scheme, so the user can copy the name that would work.
        const QString message = ProblemMessage(QStringLiteral("COM2"), *problem);
        QVERIFY2(message.contains(server.url("rfc2217")) && message.contains(server.url("tcp")),
                 qPrintable(message));
    }

    // Follows data through the device in both directions. Outgoing 01 ff 02 must reach the wire as
    // 01 ff ff 02; incoming ff ff must shrink to one ff, while the two Telnet commands between the
    // data bytes vanish, leaving 03 ff 04 05.
    void doublesIacBothWays() {
        QByteArray fromClient, dataFromClient, got;
        {
            ScriptedServer server(Negotiated(&fromClient, [&](const ScriptedServer::Connection& c) {
                dataFromClient = c.readUntil(QByteArray::fromHex("02"));
                // FF doubled, a NOP and a modem-state notice in the middle of the data.
                c.write(QByteArray::fromHex("03ffff"
                                            "fff1"
                                            "04"
                                            "fffa2c6b00fff0"
                                            "05"));
            }));
            NetSerialDevice device(AddressOf(server.url("rfc2217")));
            QVERIFY(!device.connectTo(Line19200E2, 2000));
            // The result counts the caller's bytes, 3, and not the 4 that go onto the wire after
            // doubling.
            QCOMPARE(device.write(QByteArray::fromHex("01ff02")), 3);
            // One deadline covers the whole loop, because the four bytes may arrive in several
            // reads; each wait gets only the time that is left.
            QDeadlineTimer deadline(2000);
            while (got.size() < 4 && !deadline.hasExpired())
                if (device.waitForReadyRead(int(deadline.remainingTime()))) got += device.readAll();
            device.close();
        }
        QCOMPARE(got.toHex(' '), QByteArray("03 ff 04 05"));
        QCOMPARE(dataFromClient.toHex(' '), QByteArray("01 ff ff 02"));
    }

    // Counterpart of doublesIacBothWays: under the tcp scheme the same byte values have no
    // meaning. The server's fffb01 would be a command in the other mode, and the single ff at the
    // end would be an unfinished one; here all four bytes must come through, and the outgoing ff
    // stays single.
    void rawPassesEveryByte() {
        QByteArray fromClient;
        ScriptedServer server([&](const ScriptedServer::Connection& c) {
            c.write(QByteArray::fromHex("fffb01ff"));
            fromClient = c.readUntil(QByteArray::fromHex("02"));
            c.readFor(1000);
        });
        NetSerialDevice device(AddressOf(server.url("tcp")));
        QVERIFY(!device.connectTo(LineSettings{}, 2000));
        QByteArray got;
        QDeadlineTimer deadline(2000);
        while (got.size() < 4 && !deadline.hasExpired())
            if (device.waitForReadyRead(int(deadline.remainingTime()))) got += device.readAll();
        QCOMPARE(got.toHex(' '), QByteArray("ff fb 01 ff"));
        device.write(QByteArray::fromHex("01ff02"));
        device.waitForBytesWritten(1000);
        // Polls instead of comparing once, since the bytes may still be on their way to the script
        // when write returns.
        QTRY_COMPARE(fromClient.toHex(' '), QByteArray("01 ff 02"));
    }

    // ser2net's answer to a second client: its text, then the close. Under load its text can follow
    // the options a moment later; a client that has spoken by then makes the close a reset, which
    // loses the text (here: the server leaves it out).
    void aServerThatTurnsTheClientAwayIsNamed_data() {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<int>("reasonAfterMs");
        QTest::newRow("tcp") << "tcp" << 0;
        QTest::newRow("rfc2217") << "rfc2217" << 0;
        QTest::newRow("rfc2217, the reason a moment after the options") << "rfc2217" << 2;
    }
    void aServerThatTurnsTheClientAwayIsNamed() {
        QFETCH(QString, scheme);
        QFETCH(int, reasonAfterMs);
        ScriptedServer server([&](const ScriptedServer::Connection& c) {
            if (scheme == "rfc2217") c.write(Ser2netOffer);
            // If the client sends anything during this short wait, the script returns without its
            // text and the serverText check fails. The third row thus passes only when the device
            // holds back its answers to the options for a moment and listens first.
            if (reasonAfterMs > 0 && !c.readFor(reasonAfterMs).isEmpty()) return;
            c.write("Port already in use\r\n");
        });
        NetSerialDevice device(AddressOf(server.url(qPrintable(scheme))));
        const auto problem = device.connectTo(LineSettings{}, 1000, 300);
        QVERIFY(problem);
        QCOMPARE(problem->kind, PortProblem::Dropped);
        // The expected text has neither the line ending nor the option bytes that preceded it
        // under rfc2217.
        QCOMPARE(problem->serverText, QStringLiteral("Port already in use"));
        const QString message = ProblemMessage(QStringLiteral("COM3"), *problem);
        QVERIFY2(message.contains(QStringLiteral("Port already in use")) &&
                     message.contains(QStringLiteral("另一个客户端")) &&
                     message.contains(server.url(qPrintable(scheme))),
                 qPrintable(message));
    }

    // Bytes that came before the server closed are not taken: a reply cut by the close is no reply.
    void nothingIsReadFromAClosedConnection() {
        ScriptedServer server([](const ScriptedServer::Connection& c) {
            // Waiting for the client's byte lets connectTo succeed first, so the close strikes an
            // established connection. The script then returns straight after its three bytes.
            c.readUntil("?");
            c.write(QByteArray::fromHex("010302"));
        });
        NetSerialDevice device(AddressOf(server.url("tcp")));
        QVERIFY(!device.connectTo(LineSettings{}, 2000));
        device.write("?");
        // The loss has to be noticed before the checks below mean anything; until then the three
        // bytes could still count as readable.
        QTRY_VERIFY(device.lost().has_value());
        QCOMPARE(device.lost()->kind, PortProblem::Dropped);
        QCOMPARE(device.bytesAvailable(), 0);
        char byte = 0;
        // The result must be -1, an error, and not 0, which a caller could take for no data yet.
        QCOMPARE(device.read(&byte, 1), -1);
        QVERIFY(!device.waitForReadyRead(100));
    }

    void connectionFailures_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        // The port number is obtained while the table is built, and no server is started on it, so
        // the connection attempt meets a closed port.
        QTest::newRow("nothing listens") << QStringLiteral("tcp://127.0.0.1:%1").arg(FreeTcpPort())
                                         << int(PortProblem::Refused) << QStringLiteral("拒绝连接");
        // The top-level domain invalid is reserved and never resolves, so the lookup fails on any
        // correctly configured network.
        QTest::newRow("no such host") << "rfc2217://no-such-host.invalid:4001"
                                      << int(PortProblem::HostNotFound) << QStringLiteral("找不到该主机");
    }
    void connectionFailures() {
        QFETCH(QString, url);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        NetSerialDevice device(AddressOf(url));
        const auto problem = device.connectTo(LineSettings{}, 3000);
        QVERIFY(problem);
        QCOMPARE(int(problem->kind), kind);
        const QString message = ProblemMessage(QStringLiteral("COM1"), *problem);
        QVERIFY2(message.contains(url) && message.contains(reason), qPrintable(message));
    }

    // pyserial's RFC 2217 server with a loop-back line: the settings it applies, and the bytes back.
    void pyserialServerTakesTheSettingsAndTheBytes() {
        const QString python = PythonWith(QStringLiteral("import serial.rfc2217"));
        if (python.isEmpty())
            QSKIP("no Python with pyserial (Debian python3-serial; scripts/install-deps installs it)");
        QProcess peer;
        // KRT_RFC2217_PEER is a string macro that the build has to define; it names the script
        // handed to Python.
        peer.start(python, {QStringLiteral(KRT_RFC2217_PEER)});
        QVERIFY(peer.waitForReadyRead(10000));
        // The peer's first output line is its port number. Text that is no number becomes 0, which
        // the next check rejects.
        const int port = peer.readLine().trimmed().toInt();
        QVERIFY(port > 0);
        // Gathers the peer's output until the expected text appears or 3 seconds pass. The buffer
        // starts empty on each call, so output read by one call is not seen by the next.
        const auto settingsShown = [&](const QByteArray& expected) {
            QByteArray shown;
            return QTest::qWaitFor(
                [&] {
                    shown += peer.readAllStandardOutput();
                    return shown.contains(expected);
                },
                3000);
        };

        NetSerialDevice device(AddressOf(QStringLiteral("rfc2217://127.0.0.1:%1").arg(port)));
        const auto problem = device.connectTo(Line19200E2, 3000);
        QVERIFY2(!problem, qPrintable(problem ? ProblemMessage("COM1", *problem) : QString()));
        QVERIFY(settingsShown("19200 8 E 2"));
        // Changes the line on an open connection, with all three values different from those
        // negotiated, so a setting that was not sent again would show up in the peer's report.
        QVERIFY(!device.setLine(LineSettings{4800, Parity::Odd, StopBits::One}));
        QVERIFY(settingsShown("4800 8 O 1"));

        // Holds a single ff and a pair of them. The pair must travel as four bytes and come back
        // as two, which fails if only one side of the path handles doubling.
        const QByteArray bytes = QByteArray::fromHex("00ff11ffff22");
        device.write(bytes);
        QByteArray back;
        QDeadlineTimer deadline(3000);
        // The time left can reach 0 between the loop's check and the wait, hence the floor of 1
        // ms.
        while (back.size() < bytes.size() && !deadline.hasExpired())
            if (device.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                back += device.readAll();
        QCOMPARE(back.toHex(' '), bytes.toHex(' '));
        // The peer ends by itself once its client has gone, and the next line waits for that.
        device.close();
        QVERIFY(peer.waitForFinished(5000));
    }
};

// Creates a QCoreApplication, which supplies the event handling that the polling macros need
// without asking for a display.
QTEST_GUILESS_MAIN(tst_netserial)
#include "tst_netserial.moc"
