// The module simulator: its register model and Modbus RTU slave on a clock the test holds, and the
// program itself over its pseudo-terminal in real time.
#include "BuildSettings.h"
#include "ReferenceCrc.h"
#include "ServedLine.h"
#include "SimProcess.h"
#include "sim/RtuSlave.h"
#include "sim/SimOptions.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <bit>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Bytes written as in the documents: "01 03 00 28 00 01 04 02".
QByteArray Hex(const QString& text) {
    // fromHex skips characters that are not hex digits, so the spaces are there for the reader
    // only. Used directly where the text already carries its CRC.
    return QByteArray::fromHex(text.toLatin1());
}

// A request frame: the bytes of the command text closed with their CRC.
QByteArray Frame(const QString& commandText) {
    // Takes the text without a CRC. Requests and expected replies both go through here, so a test
    // spells out only the bytes that matter to it.
    return WithCrc(Hex(commandText));
}

// The inverse of Hex. An empty reply becomes an empty string, which is why the tests compare with
// QString() to say that nothing was answered.
QString Text(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// The frame closes with its own CRC.
bool CrcHolds(const QByteArray& frame) {
    // Three bytes is the least that can hold one byte of content and a CRC. The CRC is computed
    // again over all but the last two bytes and the whole frame compared.
    return frame.size() >= 3 && WithCrc(frame.left(frame.size() - 2)) == frame;
}

// The mask keeps the output at two digits, for a negative value as well: -1 gives FF.
QString HexByte(int value) {
    return QString::asprintf("%02X", value & 0xFF);
}

// A 16-bit field as two hex tokens, high byte first.
QString WordTokens(quint16 word) {
    // For example, 0x0028 becomes "00 28".
    return HexByte(word >> 8) + u' ' + HexByte(word & 0xFF);
}

// What a module with B value b reads from a sensor of r ohms, in degrees Celsius.
double Reading(double ohms, double b) {
    // The B equation, 1/T = 1/298.15 + ln(R/10000)/B, in kelvin. At 10000 ohms the logarithm is 0
    // and the result is 25 degrees for any B but 0, so changing B moves only the readings away
    // from 25.
    return 1 / (1 / 298.15 + std::log(ohms / 10000) / b) - 273.15;
}

// The resistance of the simulated sensor at t degrees Celsius: R25 10 kOhm, B 3950.
double SensorOhms(double t) {
    // The same equation solved for the resistance. At 25 degrees the exponent is 0 and the result
    // 10000 ohms; colder sensors have a higher resistance.
    return 10000 * std::exp(3950 * (1 / (t + 273.15) - 1 / 298.15));
}

// The model and its slave on a clock that moves only when the test says so.
struct Bench {
    // The clock handed to the module captures this, so a Bench must stay where it was built: a
    // copy's module would go on reading the time of the original.
    explicit Bench(SimSettings settings = {}, QList<int> faults = {}, quint32 seed = 1)
        : module(settings, std::move(faults), seed, [this] { return now; }), slave(module) {}

    // Declared before the module and slave because members are built in this order: the time has
    // its value before the module can ask for it, and the slave is built on a finished module.
    qint64 now = 500000;
    SimModule module;
    RtuSlave slave;

    // Takes a command without its CRC. Rate 0 stands for the rate the module is using at that
    // moment, so helpers built on this keep working after a restart or reset has changed the
    // speed.
    QByteArray ask(const QString& commandText, int rate = 0) {
        return slave.Respond(Frame(commandText), rate ? rate : module.BaudRate());
    }
    // Registers read at station 0, which the module answers whatever its address; empty when the
    // reply is not a well-formed read reply.
    QList<quint16> read(int first, int count) {
        // A read reply is address, function, byte count, two bytes a register and the CRC, so 5 +
        // 2 * count bytes: 21 for eight registers. The function check turns away exception
        // replies, which carry 0x83.
        const QByteArray reply =
            ask(QStringLiteral("00 03 %1 %2").arg(WordTokens(quint16(first)), WordTokens(quint16(count))));
        if (reply.size() != 5 + 2 * count || !CrcHolds(reply) || reply[1] != 0x03 ||
            quint8(reply[2]) != 2 * count)
            return {};
        // Registers travel high byte first. The quint8 casts stop a byte of 0x80 or more from
        // being sign-extended over its neighbour: FF 9C has to become 0xFF9C.
        QList<quint16> words;
        for (int i = 0; i < count; ++i)
            words.append(quint16(quint8(reply[3 + 2 * i]) << 8 | quint8(reply[4 + 2 * i])));
        return words;
    }
    // The value for a failed read, 32767, differs from the module's own -2048 for "no valid
    // reading", so the two cannot be mixed up in a comparison.
    qint16 readInt(int reg) {
        const auto words = read(reg, 1);
        return words.isEmpty() ? qint16(0x7FFF) : qint16(words[0]);
    }
    // Each channel takes two registers, high word first, so channel 3 starts at 0x0324. A failed
    // read gives 0.
    quint32 ohms(int channel) {
        const auto words = read(0x0320 + 2 * (channel - 1), 2);
        return words.size() == 2 ? quint32(words[0]) << 16 | words[1] : 0;
    }
    // Sent to station 0, but the reply carries the module's own address, so an accepted write to a
    // module at station 1 comes back starting with "01 06" and a refused one with "01 86".
    QString write(int reg, quint16 value) {
        return Text(ask(QStringLiteral("00 06 %1 %2").arg(WordTokens(quint16(reg)), WordTokens(value))));
    }
};

// Command text for registers that act only when the right guard value is written to them. It has
// no CRC yet; Bench::ask adds it.
QString Guarded(int station, int reg, quint16 guard) {
    return QStringLiteral("%1 06 %2 %3").arg(HexByte(station), WordTokens(quint16(reg)), WordTokens(guard));
}

// The line a tool would open: the simulator's device, raw, at a speed.
class Line {
public:
    // ok_ becomes true only if opening, reading and setting the attributes all succeed. O_NOCTTY
    // keeps the device from becoming the test's controlling terminal.
    Line(const QString& path, speed_t speed) {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios settings{};
        if (fd_ < 0 || ::tcgetattr(fd_, &settings) != 0) return;
        // Raw mode is essential for binary frames: in the usual terminal mode the driver would
        // echo and translate bytes, and the function code 0x03 is also the interrupt character.
        cfmakeraw(&settings);
        cfsetspeed(&settings, speed);
        ok_ = ::tcsetattr(fd_, TCSANOW, &settings) == 0;
    }
    // Tests the descriptor and not ok_, so a device that opened but refused its settings is closed
    // too.
    ~Line() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return ok_; }
    // Sends a frame and collects what comes back until the line is quiet for quietMs.
    QByteArray ask(const QByteArray& frame, int quietMs = 300) {
        // A write that is not taken whole gives an empty result, the same as silence on the line.
        if (::write(fd_, frame.constData(), size_t(frame.size())) != frame.size()) return {};
        QByteArray reply;
        char buffer[256];
        pollfd fd{fd_, POLLIN, 0};
        // The wait starts anew after each piece, so a reply may arrive in several parts. It also
        // means that each call lasts at least quietMs, even when the answer comes at once.
        while (::poll(&fd, 1, quietMs) > 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            reply.append(buffer, n);
        }
        return reply;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
};

} // namespace

// Two kinds of test. Most drive a Bench in process, where time passes only when the test adds to
// now, so limits can be checked to the millisecond. The rest talk through a Line to a served
// pseudo-terminal or to the simulator program in real time. A slot ending in _data supplies the
// rows for the slot of the same name.
class tst_sim : public QObject {
    Q_OBJECT
private slots:
    void lineFaultsShapeTheReply();
    void lineFaultOptions();
    void workedExamplesGetTheModulesReplies();
    void temperaturesFollowTheSensorFormula();
    void offsetsAndBValuesMoveTheReading_data();
    void offsetsAndBValuesMoveTheReading();
    void noValidReadingShowsTheFaultValue();
    void readingsDriftSlowly();
    void exceptionReplies_data();
    void exceptionReplies();
    void framesThatGetNoReply_data();
    void framesThatGetNoReply();
    void frameEndsAfterThreeAndAHalfQuietCharacters_data();
    void frameEndsAfterThreeAndAHalfQuietCharacters();
    void addressAndSpeedTakeEffectAtRestart();
    void resetOnlyWithinTwoSecondsOfAStart_data();
    void resetOnlyWithinTwoSecondsOfAStart();
    void identityRandomNumberAndModuleTemperature();
    void options_data();
    void options();
    void stationLists_data();
    void stationLists();
    void modulesShareOneLine();

    void programServesOnItsDevice();
    void programRejectsBadOptions_data();
    void programRejectsBadOptions();
};

void tst_sim::workedExamplesGetTheModulesReplies() {
    Bench bench;
    // Calibrate channel 1 to read exactly 25.0 degC so that the reply is the documented one.
    const qint16 raw = bench.readInt(0x003C);
    // A negative offset travels as its 16-bit two's complement: with a raw reading of 2630 the
    // offset is -130, sent as FF 7E.
    const quint16 offset = quint16(2500 - raw);
    const QByteArray setOffset = Frame(QStringLiteral("01 06 01 F4 ") + WordTokens(offset));
    QCOMPARE(Text(bench.slave.Respond(setOffset, 9600)), Text(setOffset)); // a write is echoed
    // The request carries its CRC written out, so this exchange also checks the slave against a
    // CRC that the test helpers did not compute. The answer, 0x00FA, is 250 tenths of a degree.
    QCOMPARE(Text(bench.slave.Respond(Hex("01 03 00 28 00 01 04 02"), 9600)),
             QStringLiteral("01 03 02 00 FA 38 07"));

    // The offset read-all goes to station 0; the module answers it with its own address.
    const QByteArray setAll =
        Frame(QStringLiteral("01 10 01 F4 00 08 10 00 64 00 00 00 00 00 00 00 00 00 00 00 00 "
                             "FF 9C"));
    // The reply to a multiple write repeats only the start register and the quantity, not the
    // sixteen data bytes.
    QCOMPARE(Text(bench.slave.Respond(setAll, 9600)), Text(Frame(QStringLiteral("01 10 01 F4 00 08"))));
    const QByteArray all = bench.slave.Respond(Hex("00 03 01 F4 00 08 05 D3"), 9600);
    QCOMPARE(all.size(), 21);
    QVERIFY(CrcHolds(all));
    // The first offset is 0x0064, or +1.00 degree, and the last 0xFF9C, or -1.00. With different
    // values at the two ends, a shifted or reversed block would not match.
    QCOMPARE(Text(all.left(19)), QStringLiteral("01 03 10 00 64 00 00 00 00 00 00 00 00 00 00 00 00 FF 9C"));
}

void tst_sim::temperaturesFollowTheSensorFormula() {
    // A fixed seed gives the same eight sensors on each run.
    Bench bench({}, {}, 42);
    for (int channel = 1; channel <= 8; ++channel) {
        const double sensor = bench.module.SensorTemperature(channel);
        QVERIFY2(sensor > 18 && sensor < 30, qPrintable(QString::number(sensor)));
        const quint32 ohms = bench.ohms(channel);
        // The register holds whole ohms, so it may differ from the exact resistance by half an
        // ohm.
        QVERIFY2(std::abs(ohms - SensorOhms(sensor)) <= 0.5, qPrintable(QString::number(ohms)));
        // The same resistance in a single register. Between 18 and 30 degrees it lies at roughly
        // 8000 to 13800 ohms, so 16 bits hold it.
        QCOMPARE(bench.read(0x0050 + channel - 1, 1), QList<quint16>{quint16(ohms)});
        // With the sensor's true B and no offset the module reads the sensor's temperature.
        const qint16 fine = bench.readInt(0x003C + channel - 1);
        // Computed from the rounded ohms that were read back, not from the sensor's temperature,
        // as the match has to be exact to the hundredth.
        QCOMPARE(fine, qint16(std::lround(Reading(ohms, 3950) * 100)));
        // Half an ohm is worth about 0.001 degrees here and rounding to hundredths another 0.005,
        // which stays below this limit.
        QVERIFY(std::abs(fine / 100.0 - sensor) < 0.01);
        const qint16 coarse = bench.readInt(0x0028 + channel - 1);
        // Tenths against hundredths: 25.37 degrees reads 2537 and 254, and 2540 is 3 away. Correct
        // rounding never differs by more than 5.
        QVERIFY2(std::abs(coarse * 10 - fine) <= 5,
                 qPrintable(QStringLiteral("%1 %2").arg(coarse).arg(fine)));
    }
}

void tst_sim::offsetsAndBValuesMoveTheReading_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("offset"); // hundredths
    QTest::addColumn<int>("bValue");
    QTest::newRow("offset +1.50") << 1 << 150 << 3950;
    QTest::newRow("offset -10.00") << 4 << -1000 << 3950;
    QTest::newRow("offset -0.05") << 8 << -5 << 3950;
    QTest::newRow("B 3000") << 2 << 0 << 3000;
    QTest::newRow("B 4700") << 5 << 0 << 4700;
    // The same 16 bits, 0xFFFB, mean -5 in an offset register but 65531 here: B values are
    // unsigned.
    QTest::newRow("B written as -5 is 65531") << 6 << 0 << 65531;
    QTest::newRow("B 3435 and offset +0.30") << 7 << 30 << 3435;
}

void tst_sim::offsetsAndBValuesMoveTheReading() {
    QFETCH(int, channel);
    QFETCH(int, offset);
    QFETCH(int, bValue);
    Bench bench({}, {}, 3);
    // Taken before the writes. The clock stands still for the whole test, so drift adds nothing
    // and the change in the reading is due to the written values alone.
    const qint16 before = bench.readInt(0x003C + channel - 1);
    const quint32 ohms = bench.ohms(channel);
    const QString offsetEcho = bench.write(0x01F4 + channel - 1, quint16(offset));
    // The eight offset registers run from 0x01F4 to 0x01FB and the B values from 0x0258 to 0x025F,
    // so these prefixes fit the echo for any channel, and no exception reply.
    QVERIFY(offsetEcho.startsWith(QStringLiteral("01 06 01 F")));
    QVERIFY(bench.write(0x0258 + channel - 1, quint16(bValue)).startsWith(QStringLiteral("01 06 02 5")));
    QCOMPARE(bench.read(0x01F4 + channel - 1, 1), QList<quint16>{quint16(offset)});
    QCOMPARE(bench.read(0x0258 + channel - 1, 1), QList<quint16>{quint16(bValue)});

    const qint16 fine = bench.readInt(0x003C + channel - 1);
    // The temperature is rounded to hundredths first and the offset added after, so the offset
    // shifts the reading by exactly its own value.
    QCOMPARE(fine, qint16(std::lround(Reading(ohms, bValue) * 100) + offset));
    // A smaller B makes a sensor below 25 degC read colder still, a larger one warmer.
    if (bValue != 3950) QCOMPARE(fine - offset < before, (bValue < 3950) == (ohms > 10000));
    if (bValue == 3950) QCOMPARE(fine - before, offset);
    const qint16 coarse = bench.readInt(0x0028 + channel - 1);
    QVERIFY2(std::abs(coarse * 10 - fine) <= 5, qPrintable(QStringLiteral("%1 %2").arg(coarse).arg(fine)));
    // The other channels keep their readings.
    const int other = channel % 8 + 1;
    // The neighbour of channel 8 is channel 1. It must still follow the sensor's own B with no
    // offset.
    QCOMPARE(bench.readInt(0x003C + other - 1), qint16(std::lround(Reading(bench.ohms(other), 3950) * 100)));
}

void tst_sim::noValidReadingShowsTheFaultValue() {
    Bench bench({}, {3});
    // F8 00 is -2048 as a signed 16-bit number. Register 0x002A is channel 3, the one created
    // without a sensor reading.
    QCOMPARE(Text(bench.ask(QStringLiteral("01 03 00 2A 00 01")).left(5)), QStringLiteral("01 03 02 F8 00"));
    // The marker is the same number in the tenths and the hundredths registers; it is not scaled
    // like a temperature.
    QCOMPARE(bench.readInt(0x003E), qint16(-2048));
    QCOMPARE(bench.read(0x0052, 1), QList<quint16>{65535});
    // The two-register resistance shows 65535 as well, so its high word is 0, not 0xFFFF.
    QCOMPARE(bench.ohms(3), 65535u);
    const auto all = bench.read(0x0028, 8);
    QCOMPARE(all.size(), 8);
    // Compares the two conditions, so it fails both when channel 3 shows a temperature and when
    // another channel shows the marker.
    for (int channel = 1; channel <= 8; ++channel)
        QCOMPARE(qint16(all[channel - 1]) == -2048, channel == 3);

    // A B value of 0 leaves the module nothing to compute with.
    bench.write(0x0258, 0);
    QCOMPARE(bench.readInt(0x0028), qint16(-2048));
    QCOMPARE(bench.readInt(0x003C), qint16(-2048));
    // An offset that would leave the signed range gives no valid reading either.
    bench.write(0x01F5, 32767);
    // Register 0x01F5 belongs to channel 2. A reading of some 2500 hundredths plus 32767 does not
    // fit in 16 signed bits, and the module shows the marker instead of a wrapped number.
    QCOMPARE(bench.readInt(0x003D), qint16(-2048));
}

void tst_sim::readingsDriftSlowly() {
    Bench bench({}, {}, 9);
    const auto start = bench.read(0x003C, 8);
    // Readings depend on the clock: moving it by hand lets the test cover five minutes without
    // waiting.
    bench.now += 1000;
    const auto second = bench.read(0x003C, 8);
    bench.now += 5 * 60 * 1000;
    const auto later = bench.read(0x003C, 8);
    QCOMPARE(start.size(), 8);
    QCOMPARE(second.size(), 8);
    QCOMPARE(later.size(), 8);
    int moved = 0;
    for (int i = 0; i < 8; ++i) {
        QVERIFY2(std::abs(qint16(second[i]) - qint16(start[i])) <= 5, "more than 0.05 degC in a second");
        // Counts channels that moved by 0.10 degrees or more. One is enough, since a slow drift
        // may bring some channels back near where they began.
        if (std::abs(qint16(later[i]) - qint16(start[i])) >= 10) ++moved;
        QVERIFY(qint16(later[i]) > 1500 && qint16(later[i]) < 3500);
    }
    QVERIFY2(moved > 0, "nothing moved in five minutes");
}

void tst_sim::exceptionReplies_data() {
    QTest::addColumn<QString>("request");
    // An exception reply is the function code with its top bit set, then a reason: 1 for an
    // unsupported function, 2 for a register that cannot be used so, 3 for a bad value or length.
    QTest::addColumn<QString>("reply"); // without its CRC
    QTest::newRow("read input registers") << "01 04 00 28 00 01"
                                          << "01 84 01";
    QTest::newRow("write coil") << "01 05 00 28 FF 00"
                                << "01 85 01";
    QTest::newRow("register between the settings") << "01 03 00 24 00 01"
                                                   << "01 83 02";
    // 0x002F is the register of channel 8, so the second register asked for, 0x0030, is not held.
    QTest::newRow("read past the last channel") << "01 03 00 2F 00 02"
                                                << "01 83 02";
    // The end of the range must be worked out in more than 16 bits: 0xFFFF plus one more register
    // would otherwise wrap round to 0x0000.
    QTest::newRow("read beyond 0xFFFF") << "01 03 FF FF 00 02"
                                        << "01 83 02";
    QTest::newRow("restart register is not readable") << "01 03 00 25 00 01"
                                                      << "01 83 02";
    QTest::newRow("read quantity 0") << "01 03 00 28 00 00"
                                     << "01 83 03";
    // 0x7E is 126, one more than a Modbus read may ask for. The quantity is judged before the
    // registers, so the reason is 3 although the range also covers registers that are not
    // readable.
    QTest::newRow("read quantity 126") << "01 03 00 00 00 7E"
                                       << "01 83 03";
    // The helper closes the shortened command with a valid CRC, so the slave sees an intact frame
    // of the wrong length and answers, where a damaged one gets silence.
    QTest::newRow("read frame one byte short") << "01 03 00 28 00"
                                               << "01 83 03";
    QTest::newRow("write a temperature") << "01 06 00 28 00 01"
                                         << "01 86 02";
    QTest::newRow("write the random number") << "01 06 00 21 00 01"
                                             << "01 86 02";
    QTest::newRow("write a register not held") << "01 06 04 00 00 01"
                                               << "01 86 02";
    QTest::newRow("station 0") << "01 06 00 1E 00 00"
                               << "01 86 03";
    QTest::newRow("station 248") << "01 06 00 1E 00 F8"
                                 << "01 86 03";
    QTest::newRow("baud code 1 is not supported") << "01 06 00 1F 00 01"
                                                  << "01 86 03";
    QTest::newRow("baud code 12") << "01 06 00 1F 00 0C"
                                  << "01 86 03";
    QTest::newRow("stop-bit code 3") << "01 06 00 22 00 03"
                                     << "01 86 03";
    QTest::newRow("parity code 3") << "01 06 00 23 00 03"
                                   << "01 86 03";
    QTest::newRow("restart without its guard") << "01 06 00 25 00 00"
                                               << "01 86 03";
    // Two registers need a byte count of 4, and this one says 3.
    QTest::newRow("multiple: byte count not twice the quantity") << "01 10 01 F4 00 02 03 00 01 00"
                                                                 << "01 90 03";
    // The count is right for two registers, but only three data bytes follow it.
    QTest::newRow("multiple: fewer bytes than counted") << "01 10 01 F4 00 02 04 00 01 00"
                                                        << "01 90 03";
    QTest::newRow("multiple: quantity 0") << "01 10 01 F4 00 00 00"
                                          << "01 90 03";
    // 0x01FB is the last offset register and the second value would land on 0x01FC. The first
    // value is acceptable, so this row also shows whether a write is checked as a whole before
    // anything is stored.
    QTest::newRow("multiple: runs past the offsets") << "01 10 01 FB 00 02 04 00 07 00 07"
                                                     << "01 90 02";
    // Station 7 would be valid, but rate code 1 is not, and the station must stay unchanged too.
    QTest::newRow("multiple: one bad value") << "01 10 00 1E 00 02 04 00 07 00 01"
                                             << "01 90 03";
}

void tst_sim::exceptionReplies() {
    QFETCH(QString, request);
    QFETCH(QString, reply);
    Bench bench;
    QCOMPARE(Text(bench.ask(request)), Text(Frame(reply)));
    // A refused write changes nothing, not even its first registers.
    QCOMPARE(bench.read(0x001E, 2), (QList<quint16>{1, 5}));
    // Aimed at the row that runs past the offsets, where a module storing values one by one would
    // leave a 7 here.
    QCOMPARE(bench.read(0x01FB, 1), QList<quint16>{0});
    // The settings in force are kept apart from the stored ones, so they are checked separately.
    QCOMPARE(bench.module.Active().station, 1);
}

void tst_sim::framesThatGetNoReply_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("answered");
    const QByteArray good = Hex("01 03 00 28 00 01 04 02");
    QByteArray badCrc = good;
    // Turns the last CRC byte from 02 into 03, one bit away from valid.
    badCrc[7] = char(badCrc[7] ^ 0x01);
    QTest::newRow("at its speed") << good << 9600 << true;
    QTest::newRow("wrong CRC") << badCrc << 9600 << false;
    QTest::newRow("another station") << Frame(QStringLiteral("02 03 00 28 00 01")) << 9600 << false;
    QTest::newRow("19200 on the line") << good << 19200 << false;
    QTest::newRow("4800 on the line") << good << 4800 << false;
    // The slave gets -1 as it stands; it equals no rate of the module, so the frame stays
    // unanswered.
    QTest::newRow("line speed unknown") << good << -1 << false;
    QTest::newRow("too short for a request") << Frame(QStringLiteral("01")) << 9600 << false;
    // Each half is a valid request, but without a pause between them they count as a single frame
    // of 16 bytes.
    QTest::newRow("two frames run together") << good + good << 9600 << false;
}

void tst_sim::framesThatGetNoReply() {
    QFETCH(QByteArray, frame);
    QFETCH(int, rate);
    QFETCH(bool, answered);
    Bench bench;
    // The reply to a one-register read has 7 bytes: address, function, byte count, two data bytes
    // and two of CRC.
    QCOMPARE(bench.slave.Respond(frame, rate).size(), answered ? 7 : 0);
}

void tst_sim::frameEndsAfterThreeAndAHalfQuietCharacters_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("gapMs"); // between the first three bytes and the rest
    QTest::addColumn<bool>("oneFrame");
    // 3.5 characters of 10 bits: 3.65 ms at 9600, 29.2 ms at 1200; never below 2 ms.
    QTest::newRow("9600, 3 ms") << 9600 << 3 << true;
    QTest::newRow("9600, 4 ms") << 9600 << 4 << false;
    QTest::newRow("1200, 29 ms") << 1200 << 29 << true;
    QTest::newRow("1200, 30 ms") << 1200 << 30 << false;
    // Here 3.5 characters last only about 0.3 ms, so the lower limit of 2 ms decides: a gap of 1
    // ms keeps the frame together, one of 2 ms ends it.
    QTest::newRow("115200, 1 ms") << 115200 << 1 << true;
    QTest::newRow("115200, 2 ms") << 115200 << 2 << false;
}

void tst_sim::frameEndsAfterThreeAndAHalfQuietCharacters() {
    QFETCH(int, rate);
    QFETCH(int, gapMs);
    QFETCH(bool, oneFrame);
    SimSettings settings;
    // The module has to run at the row's rate, or it would stay silent because of the speed and
    // not the gap.
    settings.baudCode = SimBaudCode(rate);
    Bench bench(settings);
    const QByteArray frame = Hex("01 03 00 28 00 01 04 02");
    QByteArray replies;
    bench.slave.Received(frame.left(3), bench.now);
    bench.now += gapMs;
    // When the gap was long enough, this call takes the first three bytes as a frame of their own.
    // They fail the CRC check and get no reply, and later the remaining five fare the same.
    replies += bench.slave.TakeReply(bench.now, rate);
    bench.slave.Received(frame.mid(3), bench.now);
    // The slave says how long it still has to wait. The -1 stands for no frame pending and makes
    // the next check fail.
    const qint64 wait = bench.slave.MsUntilFrame(bench.now).value_or(-1);
    QVERIFY(wait >= 2);
    // Stops one millisecond short of the frame's end, so the end is pinned from both sides:
    // nothing yet here, and the reply one millisecond later.
    bench.now += wait - 1;
    QCOMPARE(bench.slave.TakeReply(bench.now, rate), QByteArray()); // still inside the frame
    bench.now += 1;
    replies += bench.slave.TakeReply(bench.now, rate);
    QCOMPARE(replies.size(), oneFrame ? 7 : 0);
    QVERIFY(!bench.slave.MsUntilFrame(bench.now));
}

void tst_sim::addressAndSpeedTakeEffectAtRestart() {
    Bench bench;
    // The four writes change station, rate, stop bits and parity. Each is echoed at the old
    // address and speed, which shows that the earlier ones have not taken effect.
    QCOMPARE(Text(bench.ask(QStringLiteral("01 06 00 1E 00 05"))),
             Text(Frame(QStringLiteral("01 06 00 1E 00 05"))));
    QCOMPARE(Text(bench.ask(QStringLiteral("01 06 00 1F 00 06"))),
             Text(Frame(QStringLiteral("01 06 00 1F 00 06"))));
    QCOMPARE(Text(bench.ask(QStringLiteral("01 06 00 22 00 02"))),
             Text(Frame(QStringLiteral("01 06 00 22 00 02"))));
    QCOMPARE(Text(bench.ask(QStringLiteral("01 06 00 23 00 01"))),
             Text(Frame(QStringLiteral("01 06 00 23 00 01"))));
    // Stored, and read back as stored, but the module still answers as before.
    QCOMPARE(Text(bench.ask(QStringLiteral("01 03 00 1E 00 02"), 9600)),
             Text(Frame(QStringLiteral("01 03 04 00 05 00 06"))));
    QCOMPARE(bench.read(0x0022, 2), (QList<quint16>{2, 1}));
    // Neither the new address at the old speed nor the old address at the new speed may be
    // answered before the restart.
    QCOMPARE(Text(bench.ask(QStringLiteral("05 03 00 1E 00 01"), 9600)), QString());
    QCOMPARE(Text(bench.ask(QStringLiteral("01 03 00 1E 00 01"), 19200)), QString());

    const QString restart = Guarded(1, 0x0025, BuildSettings::RestartGuard);
    QCOMPARE(Text(bench.ask(restart, 9600)), Text(Frame(restart))); // echoed before it restarts
    // After the restart the old address and the new address at the old speed are both silent; a
    // reply needs the new address and the new speed together.
    QCOMPARE(Text(bench.ask(QStringLiteral("01 03 00 1E 00 01"), 9600)), QString());
    QCOMPARE(Text(bench.ask(QStringLiteral("05 03 00 1E 00 01"), 9600)), QString());
    QCOMPARE(Text(bench.ask(QStringLiteral("05 03 00 1E 00 01"), 19200)),
             Text(Frame(QStringLiteral("05 03 02 00 05"))));
    // Station 0 reaches the module whatever its address, and the reply names the new one. This is
    // how a module with a forgotten address can be found.
    QCOMPARE(Text(bench.ask(QStringLiteral("00 03 00 1E 00 01"), 19200)),
             Text(Frame(QStringLiteral("05 03 02 00 05"))));
    // 2 stop bits and parity: 12 bits a character, 2.19 ms at 19200.
    QCOMPARE(bench.slave.FrameGapMs(), 3);
}

void tst_sim::resetOnlyWithinTwoSecondsOfAStart_data() {
    QTest::addColumn<int>("restartAfterMs"); // -1: no restart
    QTest::addColumn<int>("sentAfterMs");    // after the start or restart
    QTest::addColumn<bool>("taken");
    QTest::newRow("at once") << -1 << 0 << true;
    // The limit itself still counts: 2000 ms is accepted and 2001 is not.
    QTest::newRow("2000 ms after power-up") << -1 << 2000 << true;
    QTest::newRow("2001 ms after power-up") << -1 << 2001 << false;
    // The restart comes a minute after power-up, when the first window has long closed, so an
    // accepted reset shows that a restart opens a new one.
    QTest::newRow("1500 ms after a restart") << 60000 << 1500 << true;
    QTest::newRow("2500 ms after a restart") << 60000 << 2500 << false;
}

void tst_sim::resetOnlyWithinTwoSecondsOfAStart() {
    QFETCH(int, restartAfterMs);
    QFETCH(int, sentAfterMs);
    QFETCH(bool, taken);
    // All four settings differ from the defaults, so a reset that left one of them alone would be
    // noticed.
    SimSettings settings{.station = 7, .baudCode = 6, .stopCode = 2, .parityCode = 2};
    Bench bench(settings);
    if (restartAfterMs >= 0) {
        bench.now += restartAfterMs;
        // The restart is sent at station 7 and 19200, the settings in force. An empty reply would
        // mean that it was not accepted and the row proves nothing.
        QVERIFY(!bench.ask(Guarded(7, 0x0025, BuildSettings::RestartGuard), 19200).isEmpty());
    }
    bench.now += sentAfterMs;
    // One bit away from the right value. The refusal must not use up the window either, as the
    // correct value is sent next at the same moment.
    QCOMPARE(Text(bench.ask(Guarded(7, 0x0109, quint16(BuildSettings::ResetGuard ^ 1)), 19200)),
             Text(Frame(QStringLiteral("07 86 03")))); // the wrong value is never taken
    const QString reset = Guarded(7, 0x0109, BuildSettings::ResetGuard);
    // The reply comes at the old address and speed in both cases: an echo if the reset was taken,
    // exception 3 if it came too late. Only afterwards do the new settings apply.
    QCOMPARE(Text(bench.ask(reset, 19200)), Text(taken ? Frame(reset) : Frame(QStringLiteral("07 86 03"))));
    // Taken: 9600, 8 N 1, station 1 at once.
    const int rate = taken ? 9600 : 19200;
    const QString station = taken ? QStringLiteral("01") : QStringLiteral("07");
    // After a reset the module reports station 1 and rate code 5, and otherwise the 7 and 6 it
    // started with.
    QCOMPARE(Text(bench.ask(station + QStringLiteral(" 03 00 1E 00 02"), rate)),
             Text(Frame(station + (taken ? QStringLiteral(" 03 04 00 01 00 05")
                                         : QStringLiteral(" 03 04 00 07 00 06")))));
    // Stop-bit and parity codes go back to 0 along with the rest. The read follows the module's
    // current rate by itself.
    QCOMPARE(bench.read(0x0022, 2), taken ? (QList<quint16>{0, 0}) : (QList<quint16>{2, 2}));
}

void tst_sim::identityRandomNumberAndModuleTemperature() {
    Bench bench({}, {}, 11);
    // The search probe: five words from 0x0000.
    const QByteArray probe = bench.slave.Respond(Hex("00 03 00 00 00 05 84 18"), 9600);
    // Five registers make ten data bytes, 0x0A, plus five bytes of framing.
    QCOMPARE(probe.size(), 15);
    QVERIFY(CrcHolds(probe));
    QCOMPARE(Text(probe.left(3)), QStringLiteral("01 03 0A"));

    const QList<quint16> random = bench.read(0x0021, 1);
    QCOMPARE(random.size(), 1);
    // A second module with the same seed must show the same number, so a run can be repeated.
    QCOMPARE(Bench({}, {}, 11).read(0x0021, 1), random);
    // Collects the numbers of five seeds, 11 to 15. Two seeds may happen to agree; the test fails
    // only if all five do.
    QSet<quint16> seen{random[0]};
    for (quint32 seed = 12; seed < 16; ++seed)
        seen += Bench({}, {}, seed).read(0x0021, 1).value(0);
    QVERIFY2(seen.size() > 1, "the seed does not reach the number");
    bench.now += 10000;
    QVERIFY(!bench.ask(Guarded(1, 0x0025, BuildSettings::RestartGuard)).isEmpty());
    // Neither ten seconds nor a restart may draw a new number.
    QCOMPARE(bench.read(0x0021, 1), random); // fixed for the run

    const qint16 board = bench.readInt(0x0020);
    QVERIFY2(board > 200 && board < 450, qPrintable(QString::number(board)));
}

void tst_sim::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("station");
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<QList<int>>("faults");
    QTest::addColumn<QString>("link");
    const QList<int> none;
    QTest::newRow("defaults") << QStringList{} << true << 1 << 5 << none << "";
    // Repeated --fault options add up to a list in the order given. The seed is the largest that
    // 32 unsigned bits can hold and must be accepted.
    QTest::newRow("all of them") << QStringList{"--link",  "/tmp/x/COM1", "--station", "12",
                                                "--baud",  "115200",      "--fault",   "3",
                                                "--fault", "8",           "--seed",    "4294967295"}
                                 << true << 12 << 11 << QList<int>{3, 8} << "/tmp/x/COM1";
    QTest::newRow("name=value") << QStringList{"--station=247", "--baud=43000"} << true << 247 << 8 << none
                                << "";
    QTest::newRow("56000 is one of the module's rates")
        << QStringList{"--baud", "56000"} << true << 1 << 9 << none << "";
    // In the refused rows the columns after valid are only fillers; the test returns before it
    // fetches them.
    QTest::newRow("station 0") << QStringList{"--station", "0"} << false << 0 << 0 << none << "";
    QTest::newRow("station 248") << QStringList{"--station", "248"} << false << 0 << 0 << none << "";
    QTest::newRow("station not a number") << QStringList{"--station", "x1"} << false << 0 << 0 << none << "";
    QTest::newRow("rate the module lacks") << QStringList{"--baud", "14400"} << false << 0 << 0 << none << "";
    QTest::newRow("fault channel 9") << QStringList{"--fault", "9"} << false << 0 << 0 << none << "";
    QTest::newRow("fault channel 0") << QStringList{"--fault", "0"} << false << 0 << 0 << none << "";
    QTest::newRow("negative seed") << QStringList{"--seed", "-1"} << false << 0 << 0 << none << "";
    QTest::newRow("value missing") << QStringList{"--link"} << false << 0 << 0 << none << "";
    QTest::newRow("unknown option") << QStringList{"--speed", "9600"} << false << 0 << 0 << none << "";
    QTest::newRow("stray argument") << QStringList{"/dev/pts/3"} << false << 0 << 0 << none << "";
}

void tst_sim::options() {
    QFETCH(QStringList, args);
    QFETCH(bool, valid);
    QString error;
    const auto options = ParseSimOptions(args, &error);
    QCOMPARE(options.has_value(), valid);
    // A refusal has to come with a message. The return is needed because there are no options to
    // look into after it.
    if (!valid) {
        QVERIFY(!error.isEmpty());
        return;
    }
    QFETCH(int, station);
    QFETCH(int, baudCode);
    QFETCH(QList<int>, faults);
    QFETCH(QString, link);
    QCOMPARE(options->settings.station, station);
    QCOMPARE(options->settings.baudCode, baudCode);
    QCOMPARE(options->faults, faults);
    QCOMPARE(options->link, link);
}

void tst_sim::stationLists_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<int>>("stations"); // empty: refused
    QTest::newRow("one") << QStringList{"--station", "7"} << QList<int>{7};
    QTest::newRow("list") << QStringList{"--station", "1,5,9"} << QList<int>{1, 5, 9};
    // The two ways of naming several stations combine, and the order of the command line is kept,
    // not sorted.
    QTest::newRow("repeated") << QStringList{"--station=9", "--station", "1,5"} << QList<int>{9, 1, 5};
    // A station may appear once over all --station options together, not just once within a list.
    QTest::newRow("twice the same") << QStringList{"--station", "1,5", "--station", "5"} << QList<int>{};
    QTest::newRow("empty piece") << QStringList{"--station", "1,,5"} << QList<int>{};
    QTest::newRow("248 in the list") << QStringList{"--station", "5,248"} << QList<int>{};
}

void tst_sim::stationLists() {
    QFETCH(QStringList, args);
    QFETCH(QList<int>, stations);
    // The error pointer may be null when the caller does not want the message.
    const auto options = ParseSimOptions(args, nullptr);
    QCOMPARE(options.has_value(), !stations.isEmpty());
    if (options) QCOMPARE(options->stations, stations);
}

// Each module answers its own station with its own values; station 0 makes them all answer at
// once, and colliding replies are no reply.
void tst_sim::modulesShareOneLine() {
    ServedLine bus({SimSettings{.station = 1}, SimSettings{.station = 5}});
    QVERIFY(bus.isValid());
    // Modules are counted from 0, so this is the one at station 5. Its 77 comes back as 00 4D,
    // while station 1 still shows 0 in the same register.
    bus.module(1).Write(0x1F4, 77);
    Line line(bus.device(), B9600);
    QVERIFY(line.isOpen());
    QCOMPARE(Text(line.ask(Frame(QStringLiteral("01 03 01 F4 00 01")))),
             Text(Frame(QStringLiteral("01 03 02 00 00"))));
    QCOMPARE(Text(line.ask(Frame(QStringLiteral("05 03 01 F4 00 01")))),
             Text(Frame(QStringLiteral("05 03 02 00 4D"))));
    QCOMPARE(Text(line.ask(Frame(QStringLiteral("00 03 01 F4 00 01")))), QString());
    // No module has station 3, so silence is expected here as well, for a different reason than in
    // the line before.
    QCOMPARE(Text(line.ask(Frame(QStringLiteral("03 03 01 F4 00 01")))), QString());
}

void tst_sim::programServesOnItsDevice() {
    // Skipped, not failed, when no simulator program is configured; the tests in process still
    // run.
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("COM1"));
    SimProcess sim({QStringLiteral("--link"), link, QStringLiteral("--station"), QStringLiteral("3"),
                    QStringLiteral("--fault"), QStringLiteral("2")});
    QVERIFY2(sim.start(), sim.standardError().constData());
    QVERIFY(sim.devicePath().startsWith(QStringLiteral("/dev/pts/")));
    // The name given with --link is a symbolic link to the pseudo-terminal, so a tool can use a
    // fixed path while the device number changes from run to run.
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.devicePath());
    {
        Line line(link, B9600);
        QVERIFY(line.isOpen());
        QCOMPARE(Text(line.ask(Frame(QStringLiteral("03 03 00 1E 00 01")))),
                 Text(Frame(QStringLiteral("03 03 02 00 03"))));
        // Register 0x0029 is channel 2, the one given with --fault, so the option has reached the
        // module. Station 0 is answered as station 3.
        QCOMPARE(Text(line.ask(Frame(QStringLiteral("00 03 00 29 00 01")))),
                 Text(Frame(QStringLiteral("03 03 02 F8 00"))));
        QByteArray garbled = Frame(QStringLiteral("03 03 00 1E 00 01"));
        // Index 6 is the first CRC byte, behind the six bytes of the command.
        garbled[6] = char(garbled[6] ^ 0x40);
        QCOMPARE(Text(line.ask(garbled)), QString());
    }
    {
        // The line was closed and opened again: the simulator is still there, and hears the new speed.
        Line line(sim.devicePath(), B19200);
        // Opening must succeed for the next line to mean anything: an unopened line would be just
        // as silent as a wrong speed.
        QVERIFY(line.isOpen());
        QCOMPARE(Text(line.ask(Frame(QStringLiteral("03 03 00 1E 00 01")))), QString());
    }
    // Back at the module's speed it answers again, so the silence before was due to the speed and
    // the program has survived two closings of its device.
    Line line(sim.devicePath(), B9600);
    QCOMPARE(line.ask(Frame(QStringLiteral("03 03 00 1E 00 01"))).size(), 7);
    QVERIFY(sim.isRunning());
    QCOMPARE(sim.stop(), 0);
    // Both checks are needed: exists follows the link and is false for one whose device has gone,
    // and isSymLink catches such a leftover.
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
}

void tst_sim::programRejectsBadOptions_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("station 0") << QStringList{"--station", "0"};
    QTest::newRow("unknown option") << QStringList{"--port", "1"};
}

void tst_sim::programRejectsBadOptions() {
    QFETCH(QStringList, args);
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
    SimProcess sim(args);
    QVERIFY(!sim.start(5000)); // it prints no device
    // Exit status 2 together with the usage text tells a refused command line from a program that
    // failed for some other reason.
    QCOMPARE(sim.waitForExit(), 2);
    QVERIFY(sim.standardError().contains("usage: krt6080e-sim"));
}

// The pieces a reply goes out in, worked by hand: 21 bytes, 10 bits a character.
void tst_sim::lineFaultsShapeTheReply() {
    const QByteArray reply(21, '\x11');
    // Reduces the pieces to their start times and their joined bytes, so the timing and the
    // content of a reply can be compared in one step.
    const auto times = [](const QList<LinePiece>& pieces) {
        QList<qint64> at;
        QByteArray joined;
        for (const LinePiece& piece : pieces) {
            at.append(piece.atMs);
            joined += piece.bytes;
        }
        return std::make_pair(at, joined);
    };
    LineShaper split({.splitAfter = 8, .splitGapMs = 16}, 1);
    // 21 bytes cut after every 8 give pieces of 8, 8 and 5, each starting 16 ms after the one
    // before: 100, 116 and 132.
    QCOMPARE(times(split.Shape(reply, 100, 9600, 10)), std::make_pair(QList<qint64>{100, 116, 132}, reply));
    // Equal minimum and maximum take the chance out of the delay, so exact times can be expected.
    LineShaper late({.delayMinMs = 330, .delayMaxMs = 330, .byteGapMs = 4}, 1);
    const auto [lateAt, lateBytes] = times(late.Shape(reply, 0, 9600, 10));
    QCOMPARE(lateAt.size(), 21);
    QCOMPARE(lateAt.front(), 330);
    // 21 single bytes have 20 gaps of 4 ms between them, hence the 80.
    QCOMPARE(lateAt.back(), 330 + 80);
    // At 9600 a byte is in 1.04 ms after it started: the last of 21 at 21.9 ms, the next reply after.
    LineShaper wire({.wireRate = true}, 1);
    QCOMPARE(wire.Shape(reply, 0, 9600, 10).back().atMs, 22);
    // The line is busy until 50, so the first byte is in at 51.04 ms, which rounds up to 52.
    QCOMPARE(wire.Shape(reply, 0, 9600, 10, 50).front().atMs, 52);
    // At 100 percent the outcome does not depend on the random numbers, whatever the seed.
    LineShaper twice({.twicePercent = 100}, 1), drop({.dropPercent = 100}, 1),
        corrupt({.corruptPercent = 100}, 1);
    QCOMPARE(times(twice.Shape(reply, 0, 9600, 10)).second, reply + reply);
    QVERIFY(drop.Shape(reply, 0, 9600, 10).isEmpty());
    const QByteArray garbled = times(corrupt.Shape(reply, 0, 9600, 10)).second;
    QCOMPARE(garbled.size(), reply.size());
    int flipped = 0;
    // The exclusive or leaves a 1 for each bit that differs, so the sum counts flipped bits over
    // the whole reply. Exactly one is expected: the length stays and the CRC no longer fits.
    for (int i = 0; i < reply.size(); ++i)
        flipped += std::popcount(quint8(garbled[i] ^ reply[i]));
    QCOMPARE(flipped, 1);
}

void tst_sim::lineFaultOptions() {
    // Mixes "--name value" with "--name=value", and gives each number its own value, so that two
    // options stored in each other's field would be noticed.
    const auto parsed =
        ParseSimOptions({"--delay", "330-550", "--split", "10:40", "--byte-gap", "4", "--wire-rate", "--drop",
                         "5", "--corrupt=6", "--twice", "7", "--noise", "1"},
                        nullptr);
    QVERIFY(parsed);
    const LineFaults& f = parsed->line;
    QCOMPARE(f.delayMinMs, 330);
    QCOMPARE(f.delayMaxMs, 550);
    QCOMPARE(f.splitAfter, 10);
    QCOMPARE(f.splitGapMs, 40);
    QCOMPARE(f.byteGapMs, 4);
    QVERIFY(f.wireRate);
    QCOMPARE(f.dropPercent, 5);
    QCOMPARE(f.corruptPercent, 6);
    QCOMPARE(f.twicePercent, 7);
    QCOMPARE(f.noiseMs, 1);
    // In turn: a range that runs backwards, a split without its gap, a split after no bytes, a
    // percentage above 100 and a noise interval of zero.
    for (const QStringList& bad : QList<QStringList>{{"--delay", "550-330"},
                                                     {"--split", "8"},
                                                     {"--split", "0:16"},
                                                     {"--drop", "101"},
                                                     {"--noise", "0"}})
        QVERIFY2(!ParseSimOptions(bad, nullptr), qPrintable(bad.join(u' ')));
}

QTEST_GUILESS_MAIN(tst_sim)
#include "tst_sim.moc"
