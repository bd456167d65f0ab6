// krt6080e-cli as a whole process against simulated modules over a pseudo-terminal: every command,
// the frames it sends (expected bytes from the reference CRC) and the values it shows (expected
// from the model's registers, not from the tool's own decoding).
#include "BuildSettings.h"
#include "CliRun.h"
#include "PtyPair.h"
#include "ReferenceCrc.h"
#include "ServedLine.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Qt Test keeps each table cell in a QVariant, so the SimSettings column of
// backupOfAnyModuleRestores_data compiles only with this declaration. It has to stand at global
// scope, outside the unnamed namespaces below.
Q_DECLARE_METATYPE(SimSettings)

namespace {

// Frames become upper-case hex, one per line, so a failed QCOMPARE prints them readably. Comparing
// the joined text checks number, order and bytes at once; an empty list gives an empty text.
QByteArray Hex(const QList<QByteArray>& frames) {
    QByteArray text;
    for (const QByteArray& frame : frames)
        text += frame.toHex(' ').toUpper() + '\n';
    return text;
}

// Output that is not a JSON object comes back as an empty object, in which a missing key reads as
// 0, false or an empty string. A check that expects such a value therefore proves little by
// itself; compare the exit code or a non-zero value as well.
QJsonObject Json(const CliRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// The port goes in front, so args may begin with further global options, such as --station or
// --baud, before the command word. What COM1 stands for comes from the port map handed to
// CliRun::run.
QStringList Com1(const QStringList& args) {
    return QStringList{"--port", "COM1"} + args;
}

// A responder on the master side of a pair, for replies no module would give: answers each
// request with what script returns for it (nothing for an empty reply).
class Responder {
public:
    // script runs on the responder's own thread. Whatever it captures by reference must outlive
    // this object, so the tests declare those values first. The pipe is made before the thread
    // because run() polls its read end from the first pass.
    Responder(PtyPair& pty, std::function<QByteArray(const QByteArray&, int)> script)
        : pty_(pty), script_(std::move(script)) {
        if (::pipe(stop_) != 0) return;
        thread_ = std::thread([this] { run(); });
    }
    // run() may be waiting in poll without a time limit, and the byte written here wakes it. The
    // join comes before the closes, so the thread never polls a descriptor that is already closed.
    ~Responder() {
        (void)!::write(stop_[1], "x", 1);
        thread_.join();
        ::close(stop_[0]);
        ::close(stop_[1]);
    }
    // The number goes up before the reply is written, so once the tool has reacted to a reply its
    // request is already counted here.
    int requests() const { return count_; }

private:
    // Collects bytes until a pause marks the end of a request, then lets the script answer. The
    // wait has no limit while nothing is pending and is short once a request has begun; the stop
    // pipe is watched in both cases.
    void run() {
        QByteArray pending;
        for (;;) {
            pollfd fds[2] = {{pty_.masterFd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // A request is whole once the line has been quiet for 5 ms.
            const int ready = ::poll(fds, 2, pending.isEmpty() ? -1 : 5);
            // The stop is looked at before the data, so a request still being gathered when the
            // test ends is dropped without an answer.
            if (ready > 0 && fds[1].revents) return;
            if (ready > 0 && (fds[0].revents & POLLIN)) {
                char buffer[256];
                const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
                if (n > 0) pending.append(buffer, n);
                continue;
            }
            // poll gives 0 only when its time ran out, which here means the line went quiet after
            // at least one byte. An interrupted poll gives -1, matches neither branch and simply
            // goes round again.
            if (ready == 0 && !pending.isEmpty()) {
                // The script gets the number of requests before this one: 0 for the first, 1 for
                // the second. Retries count too, so n equals the sample or channel index only in
                // runs with --retries 0.
                const QByteArray reply = script_(pending, count_++);
                pending.clear();
                if (!reply.isEmpty()) pty_.write(reply);
            }
        }
    }
    PtyPair& pty_;
    std::function<QByteArray(const QByteArray&, int)> script_;
    // Atomic because the responder thread raises it while the test thread reads it through
    // requests().
    std::atomic<int> count_{0};
    // The pipe that ends the thread: run() polls [0] and the destructor writes to [1].
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of its _data
// namesake, or once if it has none. The tests share no members: each sets up its own line or
// simulator, so they can be run singly or in another order.
class tst_cli_e2e : public QObject {
    Q_OBJECT

private slots:
    // A skip raised in initTestCase skips every test of the class, so without the program's path
    // the result is a skip and not a row of failures.
    void initTestCase() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
    }

    void reads_data();
    void reads();
    void faultShowsError();
    void verboseTracesFrames();
    void writes_data();
    void writes();
    void settings_data();
    void settings();
    void restartAndReset();
    void noAnswerIsRetried();
    void brokenRepliesAreRetried_data();
    void brokenRepliesAreRetried();
    void readBackMismatchFails();
    void scanFindsEveryStation();
    void calibrateRefusesFaultyChannel();
    void calibrateWritesOffsets();
    void backupRestoresOnSecondModule();
    void backupOfAnyModuleRestores_data();
    void backupOfAnyModuleRestores();
    void calibrateJsonIsOneDocument();
    void watchWritesCsv();
    void watchFlushesEveryRow();
    void watchLeavesGapsAndStreamsJson();
    void signalClosesPort_data();
    void signalClosesPort();
    void partialWriteNamesChannels();
    void setSaysRestart();
    void scanShowsProgress();
    void scanQuickPhase();
    void scanAllSweepsStations();
    void scanProgressOnATerminal();
    void portsNameADuplicate();
    void portsTellWhatOpens();
    void badInput_data();
    void badInput();
    void help();
    void version();
};

// Every read: the request it sends and the values it shows, from the model's registers.
void tst_cli_e2e::reads_data() {
    QTest::addColumn<QStringList>("args");
    // Station, function, start register and register count in hex; Framed adds the CRC.
    // 010300280008 asks station 1 with function 03 for 8 registers from 0x28.
    QTest::addColumn<QByteArray>("request"); // without the CRC
    // The same address as in the request, kept as a number so that reads() can look up the
    // expected values in the model.
    QTest::addColumn<int>("first");          // register of channel 1
    QTest::addColumn<QString>("kind");

    QTest::newRow("temps") << QStringList{"read", "temps"} << QByteArray("010300280008") << 0x28 << "tenths";
    QTest::newRow("temps hundredths")
        << QStringList{"read", "temps", "--hundredths"} << QByteArray("0103003C0008") << 0x3C << "hundredths";
    QTest::newRow("ntc") << QStringList{"read", "ntc"} << QByteArray("010300500008") << 0x50 << "ohms";
    // Each channel takes two registers here, so 8 channels need a count of 16, written 0010 in the
    // request.
    QTest::newRow("ntc high") << QStringList{"read", "ntc", "--high"} << QByteArray("010303200010") << 0x320
                              << "wide";
    QTest::newRow("offsets") << QStringList{"read", "offsets"} << QByteArray("010301F40008") << 0x1F4
                             << "offset";
    // Station 0 is accepted for this read and goes out as address 00. With read temps the same
    // station is refused before anything is sent, as a row of badInput_data checks.
    QTest::newRow("offsets to station 0") << QStringList{"--station", "0", "read", "offsets"}
                                          << QByteArray("000301F40008") << 0x1F4 << "offset";
    QTest::newRow("bvalues") << QStringList{"read", "bvalues"} << QByteArray("010302580008") << 0x258
                             << "bvalue";
    QTest::newRow("id") << QStringList{"read", "id"} << QByteArray("010300210001") << 0x21 << "id";
    QTest::newRow("module temperature")
        << QStringList{"read", "module-temp"} << QByteArray("010300200001") << 0x20 << "module";
}

// Runs one read with --json, compares the single frame sent, then works out each expected value
// from the model's registers with the scale that kind names. A new kind needs its own check in the
// loop, or its rows pass with only the channel numbers compared.
void tst_cli_e2e::reads() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(int, first);
    QFETCH(QString, kind);
    // One module with default settings, which answers at station 1 and 9600 baud, where the tool
    // looks when no other station or rate is given.
    ServedLine line({SimSettings{}});
    QVERIFY(line.isValid());
    // Offsets and B values away from their defaults, one of them negative.
    line.module().Write(0x1F4 + 1, quint16(-150));
    // These writes go straight into the model and not over the line, so they do not appear among
    // the recorded requests. The negative offset is held in two's complement: quint16(-150) is
    // 65386, or 0xFF6A, and must be shown as -1.5.
    line.module().Write(0x1F4 + 7, 1000);
    line.module().Write(0x258 + 2, 3380);

    const CliRun run = CliRun::run(Com1(args + QStringList{"--json"}), line.ports());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Hex(line.takeRequests()), Hex({Framed(request)}));
    const QJsonObject json = Json(run);
    // Looks at the model after the run. The model's clock moves only when a test moves it, so the
    // registers still hold what the tool was sent.
    const auto reg = [&](int i) { return line.word(quint16(first + i)); };
    if (kind == "id") {
        QCOMPARE(json["id"].toInt(), int(reg(0)));
        return;
    }
    if (kind == "module") {
        // The register is signed: 65286 stands for -250 and so for -25.0. Without the qint16 cast
        // a temperature below zero would be expected as a large positive one.
        QCOMPARE(json["value"].toDouble(), qint16(reg(0)) / 10.0);
        return;
    }
    const QJsonArray channels = json["channels"].toArray();
    QCOMPARE(channels.size(), 8);
    for (int ch = 0; ch < 8; ++ch) {
        const QJsonObject c = channels[ch].toObject();
        QCOMPARE(c["channel"].toInt(), ch + 1);
        if (kind == "tenths") QCOMPARE(c["value"].toDouble(), qint16(reg(ch)) / 10.0);
        if (kind == "hundredths") QCOMPARE(c["value"].toDouble(), qint16(reg(ch)) / 100.0);
        if (kind == "ohms") QCOMPARE(c["ohms"].toDouble(), double(reg(ch)));
        // The high word comes first: registers 1 and 5 make 1 * 65536 + 5 = 65541 ohms. The high
        // word is made a double before it is multiplied, because 32768 * 65536 no longer fits an
        // int.
        if (kind == "wide") QCOMPARE(c["ohms"].toDouble(), double(reg(2 * ch)) * 65536 + reg(2 * ch + 1));
        if (kind == "offset") QCOMPARE(c["offset"].toDouble(), qint16(reg(ch)) / 100.0);
        if (kind == "bvalue") QCOMPARE(c["bvalue"].toDouble(), double(reg(ch)));
    }
}

// An open sensor is "错误" in the text and null with a fault flag in JSON; the others read as usual.
void tst_cli_e2e::faultShowsError() {
    // The second argument lists the channels whose sensor is faulty, counted from 1, so channel 3
    // is at index 2 in the lines and in the JSON array below.
    ServedLine line({SimSettings{}}, {3});
    const CliRun text = CliRun::run(Com1({"read", "temps"}), line.ports());
    QCOMPARE(text.exitCode, 0);
    const QStringList lines = text.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[2], QStringLiteral("CH3\t错误"));
    // arg() writes a double without trailing zeros, so 25.0 is expected as 25 here. The CSV of
    // watch keeps one decimal, and watchWritesCsv formats its expected value differently for that
    // reason.
    QCOMPARE(lines[0], QStringLiteral("CH1\t%1").arg(qint16(line.word(0x28)) / 10.0));

    const QJsonObject ch3 =
        Json(CliRun::run(Com1({"read", "temps", "--json"}), line.ports()))["channels"][2].toObject();
    QVERIFY(ch3["value"].isNull());
    QCOMPARE(ch3["fault"].toBool(), true);
    // JSON keeps the register's content beside the null value, as a signed number: -2048 is 0xF800
    // in the register. Taken as a temperature it would be -204.8, which is why value must be null.
    QCOMPARE(ch3["raw"].toInt(), -2048);
}

void tst_cli_e2e::verboseTracesFrames() {
    ServedLine line({SimSettings{}});
    // --quiet empties stdout while --verbose still writes its trace to stderr, so the two options
    // have to work together.
    const CliRun run = CliRun::run(Com1({"read", "temps", "--verbose", "--quiet"}), line.ports());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    const QString sent = QString::fromLatin1(Framed("010300280008").toHex(' ').toUpper());
    // MultilineOption lets ^ and $ match at each line of stderr, so the frame must fill its line
    // after a time with three decimals, and a trace with extra or missing bytes fails.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^\s*\d+\.\d{3} 发送: %1$)").arg(sent),
                                QRegularExpression::MultilineOption)
                 .match(run.err)
                 .hasMatch(),
             qPrintable(run.err));
    // Only the head of the reply is compared: station 1, function 03 and a byte count of 0x10,
    // which is 16 bytes for 8 registers. The data that follows depends on the model's
    // temperatures.
    QVERIFY2(run.err.contains(QStringLiteral("接收: 01 03 10 ")), qPrintable(run.err));
}

// Writes: single channels one request each, all eight in one; each read back.
void tst_cli_e2e::writes_data() {
    QTest::addColumn<QStringList>("args");
    // Every request expected on the line, in order and without CRC, the read-back included.
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("words"); // what the eight registers hold afterwards

    // -1.5 degrees is -150 hundredths, FF6A in two's complement, written with function 06 to
    // 0x1F4. The read-back fetches all eight registers even though one was written.
    QTest::newRow("one offset") << QStringList{"write", "offset", "1=-1.5"}
                                << QList<QByteArray>{"010601F4FF6A", "010301F40008"} << 0x1F4
                                << QList<int>{-150, 0, 0, 0, 0, 0, 0, 0};
    // Given as 8 then 3, sent in channel order: 0x1F6 before 0x1FB. 0.125 is 12.5 hundredths and
    // is stored as 12 (000C), not 13; 10 becomes 1000 (03E8).
    QTest::newRow("two offsets") << QStringList{"write", "offset", "8=10", "3=0.125"}
                                 << QList<QByteArray>{"010601F6000C", "010601FB03E8", "010301F40008"} << 0x1F4
                                 << QList<int>{0, 0, 12, 0, 0, 0, 0, 1000};
    // With all eight channels given, one function 10 request replaces eight single ones: start
    // 01F4, 0008 registers, 10 for 16 data bytes, then 0064 for 1.00, six zeros and FF9C for
    // -1.00.
    QTest::newRow("all offsets")
        << QStringList{"write", "offset", "1=1", "2=0", "3=0", "4=0", "5=0", "6=0", "7=0", "8=-1"}
        << QList<QByteArray>{"011001F400081000 64" + QByteArray("0000").repeated(6) + "FF9C", "010301F40008"}
        << 0x1F4 << QList<int>{100, 0, 0, 0, 0, 0, 0, -100};
    // The model starts with 3950 in every channel, so this write changes nothing, and yet it is
    // sent and read back. 3950 is 0F6E: B values go out as whole numbers, without the factor 100
    // of the offsets.
    QTest::newRow("one bvalue") << QStringList{"write", "bvalue", "1=3950"}
                                << QList<QByteArray>{"010602580F6E", "010302580008"} << 0x258
                                << QList<int>{3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950};
    // 3380 is 0D34 and 3435 is 0D6B. The last channel differs from the others so that the end of
    // the block is checked too.
    QTest::newRow("all bvalues") << QStringList{"write",  "bvalue", "1=3380", "2=3380", "3=3380",
                                                "4=3380", "5=3380", "6=3380", "7=3380", "8=3435"}
                                 << QList<QByteArray>{"01100258000810" + QByteArray("0D34").repeated(7) +
                                                          "0D6B",
                                                      "010302580008"}
                                 << 0x258 << QList<int>{3380, 3380, 3380, 3380, 3380, 3380, 3380, 3435};
    // --no-verify leaves only the write on the line. 0.5 is 50 hundredths, 0032, and goes to 0x1F5
    // for channel 2.
    QTest::newRow("no verify") << QStringList{"write", "offset", "2=0.5", "--no-verify"}
                               << QList<QByteArray>{"010601F50032"} << 0x1F4
                               << QList<int>{0, 50, 0, 0, 0, 0, 0, 0};
}

// Checks both ends of a write: the exact frames on the line and, apart from them, the eight
// registers of the model. A write acknowledged but stored in the wrong place fails the second
// check.
void tst_cli_e2e::writes() {
    QFETCH(QStringList, args);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(int, first);
    QFETCH(QList<int>, words);
    ServedLine line({SimSettings{}});
    const CliRun run = CliRun::run(Com1(args), line.ports());
    QCOMPARE(run.exitCode, 0);
    QList<QByteArray> expected;
    for (const QByteArray& request : requests)
        expected.append(Framed(request));
    QCOMPARE(Hex(line.takeRequests()), Hex(expected));
    // Both sides are compared as signed 16-bit numbers, so a table may give a register as -150 or
    // as 65386: values over 32767 have 65536 taken off, and 65386 - 65536 is -150.
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(int(qint16(line.word(quint16(first + ch)))),
                 words[ch] > 32767 ? words[ch] - 65536 : words[ch]);
}

// The module's own settings: the write, its read-back, and what the module then holds.
void tst_cli_e2e::settings_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("write");
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("value");

    // 247, or F7, is the highest station the tool accepts; 248 is refused in badInput_data.
    QTest::newRow("station") << QStringList{"set", "station", "247"} << QByteArray("0106001E00F7") << 0x1E
                             << 247;
    // The register holds a code and not the rate itself: 5 for 9600 and, in the next row, 11 (0B)
    // for 115200.
    QTest::newRow("baud 9600") << QStringList{"set", "baud", "9600"} << QByteArray("0106001F0005") << 0x1F
                               << 5;
    QTest::newRow("baud 115200") << QStringList{"set", "baud", "115200"} << QByteArray("0106001F000B") << 0x1F
                                 << 11;
    QTest::newRow("parity even") << QStringList{"set", "parity", "even"} << QByteArray("010600230002") << 0x23
                                 << 2;
    // Stop bits are coded as well: 1.5 is code 1 and 2 is code 2, so the value typed and the value
    // stored agree only in the second case.
    QTest::newRow("stop 1.5") << QStringList{"set", "stop", "1.5"} << QByteArray("010600220001") << 0x22 << 1;
    QTest::newRow("stop 2") << QStringList{"set", "stop", "2"} << QByteArray("010600220002") << 0x22 << 2;
}

// Expects two frames, the write and then a read of that one register, then the value in the model,
// then the same value through a second run of the tool.
void tst_cli_e2e::settings() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, write);
    QFETCH(int, reg);
    QFETCH(int, value);
    ServedLine line({SimSettings{}});
    const CliRun run = CliRun::run(Com1(args), line.ports());
    QCOMPARE(run.exitCode, 0);
    // Builds the read of one register from its address: 0x1E gives 010300, then 1E, then 0001.
    // toUpper matches the notation of the tables.
    const QByteArray readBack =
        "010300" + QByteArray::number(reg, 16).toUpper().rightJustified(2, '0') + "0001";
    QCOMPARE(Hex(line.takeRequests()), Hex({Framed(write), Framed(readBack)}));
    QCOMPARE(int(line.word(quint16(reg))), value);

    // And read settings shows what the module now holds.
    const QJsonObject json = Json(CliRun::run(Com1({"read", "settings", "--json"}), line.ports()));
    // The last case covers 0x22, the stop bits. A row for any other register needs its own case
    // here, or it would be compared with stop_code.
    const char* key = reg == 0x1E   ? "station"
                      : reg == 0x1F ? "baud_code"
                      : reg == 0x23 ? "parity_code"
                                    : "stop_code";
    QCOMPARE(json[key].toInt(), value);
}

// The guard values of the build; the restart applies the stored settings, the reset is refused
// by the module more than 2 s after its start (an exception reply, named).
void tst_cli_e2e::restartAndReset() {
    // The steps build on each other: a stored rate becomes active with the restart, the reset is
    // sent at that rate and puts 9600 back, and the last reset is sent at 9600 after the time
    // allowed for it.
    ServedLine line({SimSettings{}});
    // The guard is padded to four hex digits because a register value takes two bytes: a guard of
    // 5 has to be 0005, or the expected frame would be too short.
    const QByteArray guard =
        QByteArray::number(BuildSettings::RestartGuard, 16).toUpper().rightJustified(4, '0');
    // Written directly to the model, so it is no request on the line. The module holds code 6 but
    // still talks at 9600, which is why the restart below is sent without --baud.
    line.module().Write(0x1F, 6); // 19200 once restarted
    const CliRun restart = CliRun::run(Com1({"restart"}), line.ports());
    QCOMPARE(restart.exitCode, 0);
    QCOMPARE(Hex(line.takeRequests()), Hex({Framed("01060025" + guard)}));
    // BaudRate() is the rate the module talks at, not the stored code, so it shows that the
    // restart applied the setting.
    QCOMPARE(line.module().BaudRate(), 19200);

    const QByteArray resetGuard =
        QByteArray::number(BuildSettings::ResetGuard, 16).toUpper().rightJustified(4, '0');
    // The module talks at 19200 since the restart, so without --baud this command would get no
    // answer.
    const CliRun reset = CliRun::run(Com1({"--baud", "19200", "reset"}), line.ports());
    QCOMPARE(reset.exitCode, 0);
    QCOMPARE(reset.out, QStringLiteral("复位成功\n"));
    QCOMPARE(Hex(line.takeRequests()), Hex({Framed("01060109" + resetGuard)}));
    QCOMPARE(line.module().BaudRate(), 9600);

    // The module's clock runs only when the test moves it. 2500 ms takes it past the 2 s in which
    // a reset is accepted, without the test having to wait.
    line.nowMs += 2500;
    const CliRun late = CliRun::run(Com1({"reset"}), line.ports());
    // A refusal by the module is exit code 5, apart from 4 for no answer, so a script can tell the
    // two cases apart.
    QCOMPARE(late.exitCode, 5);
    QVERIFY2(late.err.contains(QStringLiteral("异常 03: 非法数据值")), qPrintable(late.err));
    QCOMPARE(line.takeRequests().size(), 1); // an exception is an answer: not retried
}

// Nobody is at station 7, so each try runs into its 50 ms time-out. --retries counts the tries
// after the first: 2 gives 3 requests, and 0 further down still gives 1.
void tst_cli_e2e::noAnswerIsRetried() {
    ServedLine line({SimSettings{}});
    const CliRun run = CliRun::run(
        Com1({"--station", "7", "--retries", "2", "--timeout", "50", "read", "id"}), line.ports());
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("站 7 无应答（共试 3 次）")), qPrintable(run.err));
    for (const char* hint : {"--baud", "--station", "scan"}) // what to check
        QVERIFY2(run.err.contains(QLatin1String(hint)), qPrintable(run.err));
    const QByteArray frame = Framed("070300210001");
    // Each retry must repeat the first frame byte for byte.
    QCOMPARE(Hex(line.takeRequests()), Hex({frame, frame, frame}));

    // A script reading JSON gets the failure as a document too.
    const CliRun json = CliRun::run(
        Com1({"--station", "7", "--retries", "0", "--timeout", "50", "read", "id", "--json"}), line.ports());
    QCOMPARE(json.exitCode, 4);
    // The exit code is given in the document as well as by the process, and the two must agree.
    const QJsonObject error = Json(json)["error"].toObject();
    QCOMPARE(error["exit_code"].toInt(), 4);
    QVERIFY(error["message"].toString().contains(QStringLiteral("无应答")));
}

// A reply from another station, with a bad CRC, cut short or of the wrong length is not taken: the
// request is sent again, and the good reply that follows is. A reply shorter than its byte count
// says is waited for until the byte time-out, then named as cut off.
void tst_cli_e2e::brokenRepliesAreRetried_data() {
    QTest::addColumn<QByteArray>("broken");
    QTest::addColumn<QString>("problem");
    // Written out whole and not through Framed, which would add a correct CRC. The rest of the
    // frame is the good reply, so the CRC is its only flaw.
    QTest::newRow("bad CRC") << QByteArray::fromHex("0103020102FFFF") << "校验错误";
    // The CRC is right and only the address is wrong: 02 answers a request that went to station 1.
    QTest::newRow("other station") << Framed("02030201 02") << "另一站地址 2";
    // The byte count announces 2 data bytes and 1 follows. With the CRC that makes 6 bytes where 7
    // are due, the number the message gives.
    QTest::newRow("too short") << Framed("01030201") << "应答不完整 (6 字节)";
    // Whole and with a valid CRC, but it carries 4 bytes, two registers, where one was asked for.
    // Only a comparison with the request can reject it.
    QTest::newRow("wrong count") << Framed("0103040102 0304") << "寄存器数不符";
}

// Each broken reply is used twice: once followed by a good one, so the command must recover, and
// once for every try, so the command must fail and name the problem.
void tst_cli_e2e::brokenRepliesAreRetried() {
    QFETCH(QByteArray, broken);
    QFETCH(QString, problem);
    PtyPair pty;
    QVERIFY(pty.isValid());
    const QString ports = QStringLiteral("1=") + pty.slavePath();
    {
        // Only request 0 gets the broken reply. The retry gets 0102, which is 258, the ID shown.
        // The block ends this responder before the next one starts; two threads reading the same
        // master would split the requests between them.
        Responder responder(pty,
                            [&](const QByteArray&, int n) { return n == 0 ? broken : Framed("0103020102"); });
        const CliRun run = CliRun::run(Com1({"read", "id", "--verbose"}), ports);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("ID: 258\n"));
        QCOMPARE(responder.requests(), 2);
    }
    {
        // The same flaw on every try: --retries 1 allows two requests, then the command ends with
        // exit code 4 and says what was wrong with the reply.
        Responder responder(pty, [&](const QByteArray&, int) { return broken; });
        const CliRun run = CliRun::run(Com1({"read", "id", "--retries", "1"}), ports);
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(run.err.contains(problem), qPrintable(run.err));
        QCOMPARE(responder.requests(), 2);
    }
}

// A module that echoes the write but holds something else: the read-back fails the command.
void tst_cli_e2e::readBackMismatchFails() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Each request that is not a 06 write gets the same eight registers. The first holds 0064,
    // which is 100 hundredths or 1.00, where 0.5 was written, so the echo is right and the content
    // is not.
    Responder responder(pty, [](const QByteArray& request, int) {
        if (quint8(request[1]) == 0x06) return request; // the echo is the request itself
        return Framed("01031000640000000000000000000000000000");
    });
    const CliRun run =
        CliRun::run(Com1({"write", "offset", "1=0.5"}), QStringLiteral("1=") + pty.slavePath());
    // Exit code 6 means the exchange worked but the value did not hold; calibrateJsonIsOneDocument
    // expects the same code for a check that fails.
    QCOMPARE(run.exitCode, 6);
    QVERIFY2(run.err.contains(QStringLiteral("CH1 的偏移值读回为 1，写入的是 0.5")), qPrintable(run.err));
}

// The simulator program with three modules; the scan names each as it finds it, and only those.
void tst_cli_e2e::scanFindsEveryStation() {
    // Three modules on one line at 19200. Their stations are not adjacent, so the scan has to pass
    // over silent addresses between them.
    SimProcess sim({"--station", "1,5", "--station", "9", "--baud", "19200", "--seed", "4"});
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: run through ctest");
    QVERIFY(sim.start());
    // 9600 is tried first and has to yield nothing; a module reported there would show up as an
    // extra entry in found.
    const CliRun run = CliRun::run({"scan", "--bauds", "9600,19200", "--stations", "1-12", "--json"},
                                   QStringLiteral("1=") + sim.devicePath());
    QCOMPARE(run.exitCode, 0);
    QStringList found;
    for (const QJsonValue& entry : Json(run)["found"].toArray())
        found.append(QStringLiteral("%1 %2 %3")
                         .arg(entry["port"].toString())
                         .arg(entry["baud"].toInt())
                         .arg(entry["station"].toInt()));
    // Fixes the order as well: by rate, then by rising station number.
    QCOMPARE(found, (QStringList{"COM1 19200 1", "COM1 19200 5", "COM1 19200 9"}));

    // The range 4-6 holds only station 5, so the modules at 1 and 9 must not be named although
    // they are on the line.
    const CliRun text = CliRun::run({"scan", "--bauds", "19200", "--stations", "4-6"},
                                    QStringLiteral("1=") + sim.devicePath());
    QCOMPARE(text.out, QStringLiteral("COM1\t%1\t19200\t站 5\n找到 1 个模块\n").arg(sim.devicePath()));
    // Stations 1-3 include a module, but it does not talk at 9600. A scan that finds nothing ends
    // with exit code 4, like a read without an answer.
    const CliRun none = CliRun::run({"scan", "--bauds", "9600", "--stations", "1-3"},
                                    QStringLiteral("1=") + sim.devicePath());
    QCOMPARE(none.exitCode, 4);
}

namespace {

// Offsets that make the model's channels read the given hundredths (frozen clock: they stay).
void ReadAs(ServedLine& line, const QMap<int, int>& hundredths) {
    // The keys are channels from 1 and the values hundredths of a degree: {1, 2470} makes channel
    // 1 read 24.70. Channels not named keep the model's own reading.
    for (auto it = hundredths.begin(); it != hundredths.end(); ++it) {
        const quint16 fine = quint16(0x3C + it.key() - 1), offset = quint16(0x1F4 + it.key() - 1);
        // The reading contains the offset, so the present one is taken off first. If a channel
        // reads 2600 with offset 0 and 2470 is wanted, the new offset is -130; if the offset was
        // already 100, bare is 2500 and the new one -30.
        const int bare = qint16(line.word(fine)) - qint16(line.word(offset));
        line.module().Write(offset, quint16(it.value() - bare));
        // A failed QCOMPARE returns only from this helper. The test is marked as failed, but its
        // body still runs on.
        QCOMPARE(int(qint16(line.word(fine))), it.value());
    }
}

} // namespace

void tst_cli_e2e::calibrateRefusesFaultyChannel() {
    ServedLine line({SimSettings{}}, {3});
    ReadAs(line, {{1, 2470}, {2, 2520}});
    // Taken after ReadAs, which itself changes offsets; taken earlier, the comparison at the end
    // would fail without any fault of the tool.
    QList<quint16> before;
    for (int ch = 0; ch < 8; ++ch)
        before.append(line.word(quint16(0x1F4 + ch)));
    // Channels 1 and 2 are sound and channel 3 is not. The whole command must be refused: no
    // offset may be written for the sound channels either. --interval 0 takes the samples without
    // a pause.
    const CliRun run = CliRun::run(
        Com1({"calibrate", "--reference", "25", "--channels", "1-3", "--samples", "3", "--interval", "0"}),
        line.ports());
    QCOMPARE(run.exitCode, 8);
    QVERIFY2(run.err.contains(QStringLiteral("CH3 传感器故障")), qPrintable(run.err));
    // Byte 1 of a request is the function code. Only 03 may occur, so a write that was later taken
    // back would be caught here although the registers match.
    for (const QByteArray& request : line.takeRequests())
        QCOMPARE(quint8(request[1]), quint8(0x03)); // reads only
    for (int ch = 0; ch < 8; ++ch)
        QCOMPARE(line.word(quint16(0x1F4 + ch)), before[ch]);
}

void tst_cli_e2e::calibrateWritesOffsets() {
    ServedLine line({SimSettings{}});
    // One channel too low by 0.30, one too high by 0.20 and one off by 0.02, so offsets of both
    // signs and a very small one are needed. The others start from whatever the model gives.
    ReadAs(line, {{1, 2470}, {2, 2520}, {5, 2498}});
    const CliRun run = CliRun::run(
        Com1({"calibrate", "--reference", "25.00", "--samples", "4", "--interval", "0", "--json"}),
        line.ports());
    QCOMPARE(run.exitCode, 0);
    // Looks at the model and not at the tool's report: each channel must read 25.00 to within 5
    // hundredths, 2495 to 2505.
    for (int ch = 0; ch < 8; ++ch)
        QVERIFY2(std::abs(qint16(line.word(quint16(0x3C + ch))) - 2500) <= 5,
                 qPrintable(QString::number(ch + 1)));
    const QJsonArray channels = Json(run)["channels"].toArray();
    QCOMPARE(channels.size(), 8);
    // before is the reading ahead of the correction, so it must still be the 24.70 that ReadAs set
    // up.
    QCOMPARE(channels[0]["before"].toDouble(), 24.70);
    for (const QJsonValue& c : channels)
        QVERIFY(std::abs(c["error"].toDouble()) <= 0.05);
    // All eight in one write, then the read-back.
    const QList<QByteArray> requests = line.takeRequests();
    QCOMPARE(std::count_if(requests.begin(), requests.end(),
                           [](const QByteArray& r) { return quint8(r[1]) == 0x10; }),
             1);
}

// The backup of one module restored on another: same settings, offsets and B values, read from the
// second module's registers; the file is left as it was.
void tst_cli_e2e::backupRestoresOnSecondModule() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("module.json"));
    // All four settings differ from the defaults of the second module, so a setting that restore
    // leaves out shows up in the comparison of registers below.
    ServedLine first({SimSettings{.station = 3, .baudCode = 6, .stopCode = 2, .parityCode = 1}}, {}, 11);
    for (int ch = 0; ch < 8; ++ch) {
        // Gives -100, -63, -26 and so on up to 159: different in each channel and of both signs,
        // so swapped channels or a lost sign cannot go unnoticed.
        first.module().Write(quint16(0x1F4 + ch), quint16(ch * 37 - 100));
        first.module().Write(quint16(0x258 + ch), quint16(3380 + ch));
    }
    // The first module sits at station 3 and 19200 from the start, so the tool has to be told both
    // to reach it.
    const CliRun backup =
        CliRun::run(Com1({"--station", "3", "--baud", "19200", "backup", file}), first.ports());
    QCOMPARE(backup.exitCode, 0);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The bytes are kept to show after the restore that it only read the file.
    const QByteArray bytes = saved.readAll();
    saved.close();
    const QJsonObject json = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(json["version"].toInt(), 2);
    QCOMPARE(json["settings"]["baud_code"].toInt(), 6); // the raw codes, beside their meaning
    QCOMPARE(json["settings"]["stop_code"].toInt(), 2);
    QCOMPARE(json["id"].toInt(), int(first.word(0x21)));
    QVERIFY(QDateTime::fromString(json["time"].toString(), Qt::ISODate).isValid());

    // The second module has the default settings, so the restore reaches it without --station or
    // --baud. It stays reachable there while its new station and rate are being written, since
    // they wait for a restart.
    ServedLine second({SimSettings{}}, {}, 12);
    const CliRun restore = CliRun::run(Com1({"restore", file}), second.ports());
    QCOMPARE(restore.exitCode, 0);
    for (quint16 reg : {0x1E, 0x1F, 0x22, 0x23})
        QCOMPARE(second.word(reg), first.word(reg));
    for (int ch = 0; ch < 8; ++ch) {
        QCOMPARE(second.word(quint16(0x1F4 + ch)), first.word(quint16(0x1F4 + ch)));
        QCOMPARE(second.word(quint16(0x258 + ch)), first.word(quint16(0x258 + ch)));
    }
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);

    // Restored once more at its new settings (after a restart): nothing differs, nothing is written.
    second.module().Restart();
    // Drops the requests of the first restore, which contained writes, so the loop below looks at
    // the second run alone.
    second.takeRequests();
    const CliRun again =
        CliRun::run(Com1({"--station", "3", "--baud", "19200", "restore", file}), second.ports());
    QCOMPARE(again.exitCode, 0);
    for (const QByteArray& request : second.takeRequests())
        QCOMPARE(quint8(request[1]), quint8(0x03));
}

// Every file backup writes restores: odd codes are kept raw, and what a module cannot take is left and
// named (exit 0) while the rest is written.
void tst_cli_e2e::backupOfAnyModuleRestores_data() {
    QTest::addColumn<SimSettings>("settings");
    // Put into the register after the module has started, so it goes on talking at 9600 and can
    // still be backed up with the default rate.
    QTest::addColumn<int>("storedBaudCode"); // written to the register (stored, not active); -1 none
    QTest::addColumn<QString>("left");       // the key restore leaves on a module at 9600 N 1, station 1
    QTest::addColumn<QString>("reason");
    // The register takes code 8, 43000 baud, but the tool has no such rate on its command line, as
    // badInput_data shows. The backup keeps the code, and restore must leave it out and name the
    // rate.
    QTest::newRow("rate code 8") << SimSettings{} << 8 << "baud_code"
                                 << "43000";
    QTest::newRow("rate code 9") << SimSettings{} << 9 << "baud_code"
                                 << "56000";
    // 248 is just above 247, the highest station a restore may set; the next row takes 300, which
    // does not even fit the one-byte address of a request.
    QTest::newRow("station 248") << SimSettings{.station = 248} << -1 << "station"
                                 << "248";
    QTest::newRow("station 300") << SimSettings{.station = 300} << -1 << "station"
                                 << "300";
    QTest::newRow("parity code 3") << SimSettings{.parityCode = 3} << -1 << "parity"
                                   << "3";
    QTest::newRow("stop code 3") << SimSettings{.stopCode = 3} << -1 << "stop"
                                 << "3";
}

// Backs up a module with one odd setting, checks that its file is never restored through station
// 0, then restores it on an ordinary module, where exactly that setting must be left and
// everything else written.
void tst_cli_e2e::backupOfAnyModuleRestores() {
    QFETCH(SimSettings, settings);
    QFETCH(int, storedBaudCode);
    QFETCH(QString, left);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odd.json"));
    ServedLine first({settings}, {}, 21);
    // The result is checked, because if the model refused the code the test would go on with an
    // ordinary module and prove nothing about odd ones.
    if (storedBaudCode >= 0)
        QVERIFY(first.module().Write(0x1F, quint16(storedBaudCode)) == SimModule::WriteResult::Ok);
    // A value the second module does not have, which later shows that the rest of the file was
    // written in spite of the setting left out.
    first.module().Write(0x1F4, quint16(-25));
    // Station 0 reaches a module whatever its own address.
    const CliRun backup = CliRun::run(Com1({"--station", "0", "backup", file}), first.ports());
    QCOMPARE(backup.exitCode, 0);

    first.takeRequests();
    const CliRun same = CliRun::run(Com1({"--station", "0", "restore", file}), first.ports());
    QVERIFY2(same.exitCode == 2, qPrintable(same.err)); // a restore writes: never to station 0

    ServedLine second({SimSettings{}}, {}, 22);
    const CliRun restore = CliRun::run(Com1({"restore", file, "--json"}), second.ports());
    QVERIFY2(restore.exitCode == 0, qPrintable(restore.err + restore.out));
    const QJsonArray kept = Json(restore)["left"].toArray();
    // Exactly one entry: a restore that also gave up on settings it could have written would list
    // more.
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0]["what"].toString(), left);
    QVERIFY2(kept[0]["reason"].toString().contains(reason), qPrintable(kept[0]["reason"].toString()));
    QCOMPARE(qint16(second.word(0x1F4)), qint16(-25)); // the rest was written
    // The second module keeps station 1 and rate code 5, its own values, whether the file had an
    // odd station or an odd rate.
    QCOMPARE(second.word(0x1E), quint16(1));
    QCOMPARE(second.word(0x1F), quint16(5));
}

// A check that fails after the writes still gives one JSON document: the rows and the error together,
// the numbers at the module's resolution.
void tst_cli_e2e::calibrateJsonIsOneDocument() {
    ServedLine line({SimSettings{}});
    // Channel 1 is brought to a known reading, so that before can be compared with 24.70 even
    // though the command fails.
    ReadAs(line, {{1, 2470}});
    // Whole hundredths cannot come within 0.001 of 25.005.
    const CliRun run = CliRun::run(Com1({"calibrate", "--reference", "25.005", "--tolerance", "0.001",
                                         "--samples", "2", "--interval", "0", "--json"}),
                                   line.ports());
    QCOMPARE(run.exitCode, 6);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.out));
    QCOMPARE(document["error"]["exit_code"].toInt(), 6);
    QCOMPARE(document["channels"].toArray().size(), 8);
    QCOMPARE(document["channels"][0]["before"].toDouble(), 24.70);
    // Only the channel rows are searched, as the reference 25.005 has three decimals itself. The
    // pattern finds numbers such as 24.700000000000003, which appear when a hundredth is printed
    // at full double precision.
    const QByteArray rows = QJsonDocument(document["channels"].toArray()).toJson();
    QVERIFY2(!QRegularExpression(QStringLiteral(R"(\d\.\d{3,})")).match(QString::fromUtf8(rows)).hasMatch(),
             rows.constData());
}

void tst_cli_e2e::watchWritesCsv() {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("temps.csv"));
    // Channel 6 is faulty, so every row must have an empty cell there and name it in the last
    // column.
    ServedLine line({SimSettings{}}, {6});
    const CliRun run =
        CliRun::run(Com1({"watch", "--count", "3", "--interval", "0.05", "--csv", csv}), line.ports());
    QCOMPARE(run.exitCode, 0);
    const QStringList shown = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(shown.size(), 3);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The trend window's format: a UTF-8 mark, CRLF lines, local time to the millisecond with its
    // offset from UTC (the time the line on stdout shows), an empty cell for a channel without a value
    // and the fault column naming it.
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // mid(3) skips the three bytes of the UTF-8 mark, which would otherwise be part of the first
    // column title.
    const QStringList rows =
        QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The title row and one row for each of the three samples.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringLiteral("时间,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8,故障"));
    static const QRegularExpression localWithOffset(
        QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList cells = rows[i].split(u',');
        // The time, eight channels and the fault column.
        QCOMPARE(cells.size(), 10);
        QVERIFY2(localWithOffset.match(cells[0]).hasMatch(), qPrintable(cells[0]));
        // Row 0 of the file is the title, so row i belongs to line i - 1 on stdout, whose first
        // tab-separated field is the time.
        QCOMPARE(cells[0], shown[i - 1].section(u'\t', 0, 0));
        const QDateTime time = QDateTime::fromString(cells[0], Qt::ISODateWithMs);
        QVERIFY(time.isValid());
        // The offset in the text is compared with the one local time has at that same moment, so
        // the check holds in any time zone and on both sides of a clock change.
        QCOMPARE(time.offsetFromUtc(),
                 QDateTime::fromMSecsSinceEpoch(time.toMSecsSinceEpoch()).offsetFromUtc());
        // The model's clock stands still, so the register read now equals every sample. One
        // decimal is kept here: 25.0 and not 25.
        QCOMPARE(cells[1], QString::number(qint16(line.word(0x28)) / 10.0, 'f', 1));
        QCOMPARE(cells[6], QString());
        QCOMPARE(cells[9], QStringLiteral("CH6"));
    }
}

// Rows are in the file while the watch still runs: a run that is cut off loses nothing it showed.
void tst_cli_e2e::watchFlushesEveryRow() {
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("temps.csv"));
    ServedLine line({SimSettings{}});
    // Started directly because the test has to look at the file while the command runs, whereas
    // CliRun::run hands back a finished run. There is no --count, so the watch goes on until it is
    // killed.
    QProcess watch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), line.ports());
    watch.setProcessEnvironment(env);
    watch.start(CliRun::program(), Com1({"watch", "--interval", "0.1", "--csv", csv}));
    QVERIFY(watch.waitForStarted());
    // Counts line ends, and gives 0 as long as the file does not exist. The title row is counted
    // too, so 3 means two samples.
    const auto rows = [&] {
        QFile file(csv);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(rows() >= 3, 10000);
    // Noted before the kill and checked after the process is gone. kill() gives the program no
    // chance to write anything out, so what was counted had already reached the file by itself.
    const bool running = watch.state() == QProcess::Running;
    watch.kill();
    watch.waitForFinished();
    QVERIFY(running);
}

// A sample without an answer is a gap, counted, and the watch goes on; --json streams a line a sample.
void tst_cli_e2e::watchLeavesGapsAndStreamsJson() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("gaps.csv"));
    // 16 data bytes, 10 in hex, for eight registers of 00FA, which is 250 tenths.
    const QByteArray temps = Framed("010310" + QByteArray("00FA").repeated(8)); // 25.0 each
    // With --retries 0 each sample is one request, so n == 1 is the second sample, the one left
    // without an answer. With retries it would be answered on the next try and there would be no
    // gap.
    Responder responder(pty, [&](const QByteArray&, int n) { return n == 1 ? QByteArray() : temps; });
    const CliRun run = CliRun::run(Com1({"watch", "--count", "3", "--interval", "0", "--timeout", "50",
                                         "--retries", "0", "--json", "--csv", csv}),
                                   QStringLiteral("1=") + pty.slavePath());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4); // three samples and the summary
    QList<QJsonObject> objects;
    // Each line is parsed by itself: a pretty-printed document or one array around all samples
    // would fail.
    for (const QString& line : lines) {
        QJsonParseError error{};
        objects.append(QJsonDocument::fromJson(line.toUtf8(), &error).object());
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
    }
    QCOMPARE(objects[0]["values"][0].toDouble(), 25.0);
    QCOMPARE(objects[1]["no_answer"].toBool(), true);
    QCOMPARE(objects[2]["values"].toArray().size(), 8);
    // The gap counts as a sample: 3 samples, of which 1 had no answer.
    QCOMPARE(objects[3]["samples"].toInt(), 3);
    QCOMPARE(objects[3]["no_answer"].toInt(), 1);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = file.readAll().split('\n');
    // Row 0 is the title, row 2 the second sample. Nine commas follow the time: eight empty
    // channels and then the fault column. The rows were split at the line feed, so the carriage
    // return is still at the end. value() gives an empty row instead of failing an assertion if
    // the file is too short.
    QVERIFY2(rows.value(2).endsWith(",,,,,,,,,无应答\r"), rows.value(2).constData());
}

// Ctrl-C or SIGTERM while a command runs: it stops, with 128 + the signal, and the port is free at
// once (no lock, no exclusive mode left behind).
void tst_cli_e2e::signalClosesPort_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
}

// Stops a running watch with the signal, checks how it ended, then opens the same port with a
// second command.
void tst_cli_e2e::signalClosesPort() {
    QFETCH(int, signal);
    ServedLine line({SimSettings{}});
    QProcess watch;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), line.ports());
    watch.setProcessEnvironment(env);
    watch.start(CliRun::program(), Com1({"watch", "--interval", "0.05"}));
    QVERIFY(watch.waitForStarted());
    QByteArray shown;
    // Waits for the first line shown, so the signal arrives while the port is open and samples are
    // being read. The loop also ends when nothing comes for 10 s or the process exits; the check
    // after it then prints stderr.
    while (!shown.contains('\n') && watch.waitForReadyRead(10000))
        shown += watch.readAllStandardOutput();
    QVERIFY2(shown.contains('\n'), watch.readAllStandardError().constData());
    QCOMPARE(::kill(pid_t(watch.processId()), signal), 0);
    QVERIFY(watch.waitForFinished(5000));
    // NormalExit means the program caught the signal and ended by itself. A process ended by the
    // signal directly would be reported as a crash.
    QCOMPARE(watch.exitStatus(), QProcess::NormalExit);
    // SIGINT is 2 and gives 130, SIGTERM is 15 and gives 143.
    QCOMPARE(watch.exitCode(), 128 + signal);
    const CliRun next = CliRun::run(Com1({"read", "id"}), line.ports());
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
}

// Single writes that stop part way name what was written and where it stopped.
void tst_cli_e2e::partialWriteNamesChannels() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    // The first request, the write for channel 1, is echoed and so confirmed; after that the line
    // stays silent and the write for channel 3 times out. Without --retries 0 a second try for
    // channel 3 would only prolong the test.
    Responder responder(pty,
                        [](const QByteArray& request, int n) { return n == 0 ? request : QByteArray(); });
    const CliRun run =
        CliRun::run(Com1({"write", "offset", "1=0.5", "3=1", "--retries", "0", "--timeout", "50"}),
                    QStringLiteral("1=") + pty.slavePath());
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(run.err.contains(QStringLiteral("已写入 CH1；CH3 写入失败")), qPrintable(run.err));
}

void tst_cli_e2e::setSaysRestart() {
    ServedLine line({SimSettings{}});
    // Each setting is made twice, once with --json and once as text. The module is never
    // restarted, so it still answers at station 1 and 9600 in all four runs, although another
    // station and rate are already stored.
    for (const QStringList& args :
         {QStringList{"set", "station", "9"}, QStringList{"set", "baud", "19200"}}) {
        const CliRun run = CliRun::run(Com1(args + QStringList{"--json"}), line.ports());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(Json(run)["takes_effect"].toString(), QStringLiteral("restart"));
        const CliRun text = CliRun::run(Com1(args), line.ports());
        QVERIFY2(text.out.contains(QStringLiteral("重启")), qPrintable(text.out));
    }
}

// The likely rates first, and a line on stderr as each rate begins.
void tst_cli_e2e::scanShowsProgress() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Nothing answers on the master side, so every rate is tried and each request ends at its 10
    // ms time-out. stderr is captured and is not a terminal here, which gives a line per rate.
    const CliRun run =
        CliRun::run({"scan", "--stations", "1", "--timeout", "10"}, QStringLiteral("1=") + pty.slavePath());
    QCOMPARE(run.exitCode, 4);
    const QStringList progress = run.err.split(u'\n').filter(QStringLiteral("波特"));
    QVERIFY2(progress.size() >= 8, qPrintable(run.err));
    // The blanks around the number keep it from matching inside a longer one. The order of the
    // first two lines shows which rates are tried first.
    QVERIFY2(progress[0].contains(QStringLiteral(" 9600 ")), qPrintable(progress[0]));
    QVERIFY2(progress[1].contains(QStringLiteral(" 19200 ")), qPrintable(progress[1]));
}

namespace {

// The requests a --verbose run sent, as hex.
QStringList Sent(const CliRun& run) {
    QStringList sent;
    // Keeps what follows the marker and drops the time before it, so the frames of two runs can be
    // compared.
    for (const QString& row : run.err.split(u'\n'))
        if (row.contains(QStringLiteral("发送: "))) sent.append(row.section(QStringLiteral("发送: "), 1));
    return sent;
}

} // namespace

// The quick phase: one read at station 0 per rate, the likely rates first. --first stops at the
// module it finds (one request at 9600); without it every rate is read once and no station is swept.
void tst_cli_e2e::scanQuickPhase() {
    SimProcess sim({"--station", "7", "--seed", "5"});
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: run through ctest");
    QVERIFY(sim.start());
    // Reads register 0x1E, which holds the module's own station. The request goes to station 0, so
    // it is the content of the reply that tells the scan the module is at 7.
    const QString ports = QStringLiteral("1=") + sim.devicePath(),
                  probe = QStringLiteral("00 03 00 1E 00 01 E5 DD");
    const QString found = QStringLiteral("COM1\t%1\t9600\t站 7\n找到 1 个模块\n").arg(sim.devicePath());
    QElapsedTimer clock;
    clock.start();
    const CliRun first = CliRun::run({"scan", "--first", "--verbose"}, ports);
    const qint64 ms = clock.elapsed();
    QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    QCOMPARE(first.out, found);
    // Exactly one request: 9600 comes first, the module answers there, and nothing may be sent
    // after that.
    QCOMPARE(Sent(first), QStringList{probe});
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms))); // the process's start included

    const CliRun quick = CliRun::run({"scan", "--verbose", "--timeout", "20"}, ports);
    QVERIFY2(quick.exitCode == 0, qPrintable(quick.err));
    QCOMPARE(quick.out, found);
    const QStringList sent = Sent(quick);
    // One request per rate. A sweep of the stations at even one rate would send far more than 12.
    QVERIFY2(sent.size() >= 8 && sent.size() <= 12, qPrintable(sent.join(u'\n')));
    QCOMPARE(sent.filter(probe).size(), sent.size()); // station 0 only: no sweep
}

// Several modules answer station 0 at once, so that read finds none of them: --all sweeps the
// stations and finds each; --first then stops at the first.
void tst_cli_e2e::scanAllSweepsStations() {
    SimProcess sim({"--station", "2,5,9", "--baud", "19200", "--seed", "4"});
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: run through ctest");
    QVERIFY(sim.start());
    const QString ports = QStringLiteral("1=") + sim.devicePath();
    // At the right rate, but the three replies run into each other and none can be read. With
    // neither --all nor --stations the scan does not go on to single stations and ends with exit
    // code 4.
    const CliRun quick = CliRun::run({"scan", "--bauds", "19200", "--timeout", "10"}, ports);
    QCOMPARE(quick.exitCode, 4);
    const CliRun all = CliRun::run({"scan", "--all", "--bauds", "19200", "--timeout", "10", "--json"}, ports);
    QVERIFY2(all.exitCode == 0, qPrintable(all.err));
    QList<int> stations;
    for (const QJsonValue& entry : Json(all)["found"].toArray())
        stations.append(entry["station"].toInt());
    QCOMPARE(stations, (QList<int>{2, 5, 9}));
    // Station 2 has the lowest address, so it is met first, and 5 and 9 must not appear.
    const CliRun first =
        CliRun::run({"scan", "--all", "--first", "--bauds", "19200", "--timeout", "10"}, ports);
    QCOMPARE(first.out, QStringLiteral("COM1\t%1\t19200\t站 2\n找到 1 个模块\n").arg(sim.devicePath()));
}

// On a terminal the progress is one line kept up to date, with the rate, the station and the time left.
void tst_cli_e2e::scanProgressOnATerminal() {
    // Two pairs: one is the serial line, on which nobody answers, and the other is the terminal
    // that stderr is connected to.
    PtyPair line, terminal;
    QVERIFY(line.isValid() && terminal.isValid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), QStringLiteral("1=") + line.slavePath());
    process.setProcessEnvironment(env);
    // The slave side of a pseudo-terminal is a terminal to the program, so it picks the one-line
    // display. The usual capture through a pipe would give the line-per-rate form that
    // scanShowsProgress checks.
    process.setStandardErrorFile(terminal.slavePath());
    process.start(CliRun::program(), {"scan", "--bauds", "9600", "--stations", "1-20", "--timeout", "10"});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 4);
    const QString shown = QString::fromUtf8(terminal.read(0, 300));
    // The carriage return goes back to the start of the line and ESC [ K clears it to its end, so
    // a shorter text leaves no remains of a longer one. Station 20 is the last, so the display was
    // kept up to date to the end.
    QVERIFY2(shown.contains(QStringLiteral("\r\x1b[KCOM1 9600 波特 站 20，剩余约 1 s")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("第 1/1 个速率")), qPrintable(shown)); // no line per rate there
}

// A number given twice in KRT6080E_PORTS: the first stays and the second is named, as ports.conf does.
void tst_cli_e2e::portsNameADuplicate() {
    PtyPair pty;
    QVERIFY(pty.isValid());
    // Both entries claim number 1 with different devices. Exit code 0: the clash is reported on
    // stderr, and the list still comes out with the first device.
    const CliRun run = CliRun::run({"ports"}, QStringLiteral("1=%1,1=/a/b").arg(pty.slavePath()));
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(QStringLiteral("1=/a/b（COM1 已在前面给出）")), qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QStringLiteral("COM1\t%1").arg(pty.slavePath())), qPrintable(run.out));
}

void tst_cli_e2e::portsTellWhatOpens() {
    PtyPair pty;
    QTemporaryDir dir;
    // A path in a fresh temporary directory, so it cannot exist, whatever adapters are plugged
    // into the computer running the test.
    const QString missing = dir.filePath(QStringLiteral("ttyUSB7"));
    const CliRun run = CliRun::run({"ports"}, QStringLiteral("1=%1,4=%2").arg(pty.slavePath(), missing));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             QStringLiteral("COM1\t%1：可以打开\nCOM4\t%2：设备不存在\n").arg(pty.slavePath(), missing));
    const QJsonArray ports =
        Json(CliRun::run({"ports", "--json"}, QStringLiteral("4=") + missing))["ports"].toArray();
    QCOMPARE(ports.size(), 1);
    QCOMPARE(ports[0]["opens"].toBool(), false);
    // JSON gives a fixed word for the reason, where the text output has a sentence for the reader.
    QCOMPARE(ports[0]["problem"].toString(), QStringLiteral("missing"));
}

// Bad input: each with its message and exit code, and nothing sent.
void tst_cli_e2e::badInput_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("file"); // the restore file's contents, when the row has one
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // A version 1 file with nothing wrong in it; the restore rows below each change one thing, so
    // the message can only come from that change. The backup command itself writes version 2, and
    // version 3 is refused.
    const QByteArray good =
        R"({"format": "krt6080e-backup", "version": 1, "time": "2026-12-31T08:00:00+00:00",
        "id": 300, "settings": {"station": 1, "baud": 9600, "parity": "none", "stop": "1.0"},
        "offsets": [0, 0.5, -1.25, 0, 0, 0, 0, 0], "bvalues": [3950, 3950, 3950, 3950, 3950, 3950, 3950, 3950]})";
    QTest::newRow("unknown command") << QStringList{"--port", "COM1", "frobnicate"} << QByteArray() << 2
                                     << "未知命令: frobnicate";
    QTest::newRow("unknown option") << QStringList{"--port", "COM1", "--frob", "read", "temps"}
                                    << QByteArray() << 2 << "未知选项: --frob";
    // --csv exists, but for watch. The message must name the command that does not take it and not
    // call the option unknown.
    QTest::newRow("option of another command") << QStringList{"--port", "COM1", "read", "temps", "--csv", "x"}
                                               << QByteArray() << 2 << "命令 read 不接受选项 --csv";
    QTest::newRow("no port") << QStringList{"read", "temps"} << QByteArray() << 2 << "缺少 --port";
    // One rule and one message for a station, whichever way it is given.
    const QString stationRule = QStringLiteral("必须是 1 到 247 之间的站地址（0 是所有模块的读所有地址");
    QTest::newRow("station 0") << QStringList{"--port", "COM1", "--station", "0", "read", "temps"}
                               << QByteArray() << 2 << stationRule;
    QTest::newRow("station 248") << QStringList{"--port", "COM1", "--station", "248", "read", "temps"}
                                 << QByteArray() << 2 << stationRule;
    QTest::newRow("set station 248") << QStringList{"--port", "COM1", "set", "station", "248"} << QByteArray()
                                     << 2 << stationRule;
    QTest::newRow("find station 0") << QStringList{"--port", "COM1",           "commission", "--serial",
                                                   "S",      "--find-station", "0"}
                                    << QByteArray() << 2 << stationRule;
    // One station outside 1 to 247 refuses the whole range; the scan does not start with the valid
    // part of it.
    QTest::newRow("scan stations 0-3")
        << QStringList{"scan", "--stations", "0-3"} << QByteArray() << 2 << stationRule;
    QTest::newRow("serial with a tab") << QStringList{"--port", "COM1", "commission", "--serial", "A\tB"}
                                       << QByteArray() << 2 << "序列号中有控制字符（U+0009）";
    QTest::newRow("operator with a newline")
        << QStringList{"--port", "COM1", "commission", "--serial", "A", "--operator", "an\nna"}
        << QByteArray() << 2 << "操作员中有控制字符（U+000a）";
    QTest::newRow("both references") << QStringList{"--port",      "COM1", "calibrate",
                                                    "--reference", "25",   "--reference-from",
                                                    "echo 25"}
                                     << QByteArray() << 2 << "只能选一个";
    QTest::newRow("channel 9") << QStringList{"--port", "COM1", "write", "offset", "9=1"} << QByteArray() << 2
                               << "通道号必须在 1 到 8 之间: 9";
    // 327.68 is 32768 hundredths, one more than a signed 16-bit register holds. Channel 1 is
    // valid, yet nothing may be sent for it: all values are checked before the first write.
    QTest::newRow("offset beyond the register")
        << QStringList{"--port", "COM1", "write", "offset", "1=0", "2=327.68"} << QByteArray() << 2
        << "CH2 的偏移值不是数字或超出寄存器范围";
    QTest::newRow("offset not a number") << QStringList{"--port", "COM1", "write", "offset", "1=1e2"}
                                         << QByteArray() << 2 << "CH1 的偏移值不是数字或超出寄存器范围";
    QTest::newRow("bvalue beyond the register") << QStringList{"--port", "COM1", "write", "bvalue", "1=40000"}
                                                << QByteArray() << 2 << "CH1 的B值不是数字或超出寄存器范围";
    // 43000 is a rate the module has a code for, but neither --baud here nor set baud in the next
    // row takes a rate that is missing from the tool's table.
    QTest::newRow("line rate not in the table")
        << QStringList{"--port", "COM1", "--baud", "43000", "read", "temps"} << QByteArray() << 2
        << "波特率不在表中: \"43000\"";
    QTest::newRow("module rate not in the table") << QStringList{"--port", "COM1", "set", "baud", "56000"}
                                                  << QByteArray() << 2 << "波特率不在表中: \"56000\"";
    // The command line's advice, not the window's ("choose it again in the list").
    QTest::newRow("port not in the map")
        << QStringList{"--port", "COM9", "read", "temps"} << QByteArray() << 3
        << "端口 COM9 不存在（COM 映射中没有这个编号）；krt6080e-cli ports 列出 COM 映射";
    QTest::newRow("scan of a port not in the map")
        << QStringList{"scan", "--ports", "9"} << QByteArray() << 3 << "krt6080e-cli ports 列出 COM 映射";
    QTest::newRow("device that does not exist")
        << QStringList{"--port", "@missing", "read", "temps"} << QByteArray() << 3
        << "设备不存在。\n请检查适配器是否已插好；krt6080e-cli ports 列出 COM 映射。";
    // Cut after 120 bytes, in the middle of the object, as an interrupted copy would leave it.
    QTest::newRow("backup truncated") << QStringList{"--port", "COM1", "restore", "@file"} << good.left(120)
                                      << 7 << "备份文件无效: 不是 JSON";
    QByteArray otherVersion = good;
    otherVersion.replace("\"version\": 1", "\"version\": 3");
    QTest::newRow("backup of another version")
        << QStringList{"--port", "COM1", "restore", "@file"} << otherVersion << 7 << "版本 3 不受支持";
    QByteArray hugeOffset = good;
    hugeOffset.replace("-1.25", "99999");
    // The replaced -1.25 is the third offset, so the message must name CH3.
    QTest::newRow("backup offset 99999") << QStringList{"--port", "COM1", "restore", "@file"} << hugeOffset
                                         << 7 << "CH3 的偏移值超出寄存器范围";
    QByteArray hugeB = good;
    hugeB.replace("[3950, 3950", "[3950, 65536");
    // 65536 is one more than a 16-bit register holds, and as the second value it belongs to CH2.
    QTest::newRow("backup B value 65536") << QStringList{"--port", "COM1", "restore", "@file"} << hugeB << 7
                                          << "CH2 的 B值 必须是 0 到 65535 之间的整数";
    // The good file with one piece of its text replaced.
    const auto edited = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    const QStringList restore{"--port", "COM1", "restore", "@file"};
    QTest::newRow("backup with a key twice")
        << restore << edited("\"id\": 300,", "\"id\": 300, \"id\": 301,") << 7 << "键 \"id\" 出现了两次";
    QTest::newRow("backup without a version")
        << restore << edited("\"version\": 1,", "") << 7 << "缺少 version";
    QTest::newRow("backup version 1.5")
        << restore << edited("\"version\": 1", "\"version\": 1.5") << 7 << "version 必须是整数: 1.5";
    QTest::newRow("backup version as text")
        << restore << edited("\"version\": 1", "\"version\": \"1\"") << 7 << "version 必须是整数: \"1\"";
    // Blanks after the object are valid JSON, so the size of over 70 KiB is the only thing that
    // can refuse this file.
    QTest::newRow("backup too big") << QStringList{"--port", "COM1", "restore", "@file"}
                                    << good + QByteArray(70 * 1024, ' ') << 7 << "文件大于 64 KiB";
    // Opening a pipe for reading waits for a writer, and none ever comes. The kind of file has to
    // be looked at before it is opened and read, or the command would hang.
    QTest::newRow("backup is a pipe")
        << QStringList{"--port", "COM1", "restore", "@fifo"} << QByteArray() << 7 << "不是普通文件";
    // Reading /dev/zero never ends. The path itself is a link in an ordinary directory, so the
    // check has to look at what the link leads to.
    QTest::newRow("backup links to a device")
        << QStringList{"--port", "COM1", "restore", "@devzero"} << QByteArray() << 7 << "不是普通文件";
    QTest::newRow("backup missing") << QStringList{"--port", "COM1", "restore", "@absent"} << QByteArray()
                                    << 7 << "无法读取文件";
    // Text Qt's parser would take but JSON is not: a corrupted file is refused whole.
    QTest::newRow("backup with 0.,101") << restore << edited("[0, 0.5,", "[0.,101,") << 7 << "不是 JSON（第 ";
    QTest::newRow("backup with .000") << restore << edited("-1.25", ".000") << 7 << "不是 JSON";
    QTest::newRow("backup with a raw tab in a string")
        << restore << edited("\"2026-12-31T08", "\"2026-12-31\tT08") << 7 << "字符串中有控制字符";
    QTest::newRow("backup with a trailing comma")
        << restore << edited("3950]}", "3950],}") << 7 << "不是 JSON";
}

// Puts the row's file and paths in place, runs the command, then checks the exit code, the
// message, an empty stdout, a silent line and an unchanged file.
void tst_cli_e2e::badInput() {
    QFETCH(QStringList, args);
    QFETCH(QByteArray, file);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    PtyPair pty;
    QVERIFY(pty.isValid());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.json"));
    if (!file.isEmpty()) {
        // The block closes the file before the tool starts, so its whole contents are on disk by
        // then.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
    }
    // The tables cannot know the temporary directory, which is made anew for each row, so they use
    // marks beginning with @. For @absent and @missing only a path is put in and nothing is
    // created.
    for (QString& arg : args) {
        if (arg == "@file") arg = path;
        if (arg == "@absent") arg = dir.filePath(QStringLiteral("absent.json"));
        if (arg == "@missing") arg = dir.filePath(QStringLiteral("ttyUSB9"));
        if (arg == "@fifo") {
            arg = dir.filePath(QStringLiteral("backup.fifo"));
            QVERIFY(::mkfifo(QFile::encodeName(arg).constData(), 0600) == 0);
        }
        if (arg == "@devzero") { // a link to the endless device, as a careless script might make
            arg = dir.filePath(QStringLiteral("zero.json"));
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), arg));
        }
    }
    // The map holds COM1 alone, so COM9 in the table is a number without an entry.
    const CliRun run = CliRun::run(args, QStringLiteral("1=") + pty.slavePath());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // The command has ended, so anything it had sent would be waiting on the master side by now.
    QCOMPARE(pty.read(0, 50).toHex(' '), QByteArray()); // nothing was sent
    if (!file.isEmpty()) {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), file);
    }
}

void tst_cli_e2e::help() {
    // The port map is empty here and in the other help runs, so help must work without any port
    // set up.
    const CliRun program = CliRun::run({"--help"}, QString());
    QCOMPARE(program.exitCode, 0);
    for (const char* text :
         {"0 完成", "2 用法错误", "3 端口无法打开", "4 无应答", "5 异常应答", "6 校验", "7 文件错误"})
        QVERIFY2(program.out.contains(QString::fromUtf8(text)), text);
    QVERIFY(program.out.contains(QStringLiteral("9 有模块未通过调试")));
    // A new command should be added to this list; each must answer --help with exit code 0 and a
    // usage line at the very start of stdout.
    for (const char* command : {"ports", "read", "write", "set", "restart", "reset", "scan", "calibrate",
                                "backup", "restore", "watch", "commission", "records"}) {
        const CliRun help = CliRun::run({command, "--help"}, QString());
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(QStringLiteral("用法: krt6080e-cli")), command);
    }
    // --help does not excuse an unknown command: it is still a usage error.
    QCOMPARE(CliRun::run({"frobnicate", "--help"}, QString()).exitCode, 2);
    // help and help COMMAND are the same texts.
    QCOMPARE(CliRun::run({"help"}, QString()).out, program.out);
    for (const char* command : {"read", "commission", "help"})
        QCOMPARE(CliRun::run({"help", command}, QString()).out,
                 CliRun::run({command, "--help"}, QString()).out);
    const CliRun unknown = CliRun::run({"help", "frobnicate"}, QString());
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(QStringLiteral("未知命令: frobnicate")), qPrintable(unknown.err));
}

void tst_cli_e2e::version() {
    const CliRun run = CliRun::run({"--version"}, QString());
    QCOMPARE(run.exitCode, 0);
    // Only the program's name and the first two numbers are fixed, so a new release does not break
    // the test.
    QVERIFY2(QRegularExpression(QStringLiteral(R"(^krt6080e-cli \d+\.\d+)")).match(run.out).hasMatch(),
             qPrintable(run.out));
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_cli_e2e)
#include "tst_cli_e2e.moc"
