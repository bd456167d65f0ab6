#include "cli/RtuLink.h"

#include "codec/Codec.h"
#include "serial/NetSerial.h"
#include "serial/PortCheck.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <cmath>
#include <cstdio>

namespace {

void AppendWord(QByteArray& bytes, quint16 word) {
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

// The length a reply will have once enough of it is in to tell; 0 while it cannot be told yet or
// never can (an unknown function code: the silence ends it).
int ExpectedLength(const QByteArray& reply, quint8 function) {
    if (reply.size() < 2) return 0;
    const quint8 got = quint8(reply[1]);
    if (got == (function | 0x80)) return 5;
    if (got != function) return 0;
    if (function == 0x03) return reply.size() < 3 ? 0 : 5 + quint8(reply[2]);
    return 8; // 06 and 16 echo address and value or count
}

} // namespace

QByteArray ReadPdu(quint16 first, quint16 count) {
    QByteArray pdu(1, char(0x03));
    AppendWord(pdu, first);
    AppendWord(pdu, count);
    return pdu;
}

QByteArray WriteOnePdu(quint16 reg, quint16 value) {
    QByteArray pdu(1, char(0x06));
    AppendWord(pdu, reg);
    AppendWord(pdu, value);
    return pdu;
}

QByteArray WriteManyPdu(quint16 first, const QList<quint16>& values) {
    QByteArray pdu(1, char(0x10));
    AppendWord(pdu, first);
    AppendWord(pdu, quint16(values.size()));
    pdu.append(char(2 * values.size()));
    for (quint16 value : values)
        AppendWord(pdu, value);
    return pdu;
}

RtuLink::RtuLink(std::FILE* trace) : trace_(trace) {
    clock_.start();
}

RtuLink::~RtuLink() = default;

std::optional<PortProblem> RtuLink::open(const QString& device, const LineSettings& line) {
    serial_.reset();
    applyLine_ = nullptr;
    line_ = line;
    if (IsNetPortName(device)) {
        PortProblem problem;
        const auto address = NetAddressOf(device, &problem);
        if (!address) return problem;
        auto net = std::make_unique<NetSerialDevice>(*address);
        if (auto refused = net->connectTo(line, connectTimeoutMs_)) return refused;
        NetSerialDevice* raw = net.get();
        applyLine_ = [raw](const LineSettings& next) { return raw->setLine(next); };
        serial_ = std::move(net);
        return std::nullopt;
    }
    if (auto problem = ProblemBeforeOpen(device)) return problem;
    auto serial = std::make_unique<QSerialPort>(device);
    if (!serial->open(QIODevice::ReadWrite)) return ProblemAfterFailedOpen(device, *serial);
    // A pseudo-terminal has no modem lines and no parity: those settings are for a real port only.
    const bool pseudoTerminal = IsPseudoTerminal(device);
    const auto parity = line.parity == 1   ? QSerialPort::OddParity
                        : line.parity == 2 ? QSerialPort::EvenParity
                                           : QSerialPort::NoParity;
    if (!serial->setBaudRate(line.baud)) return UnsupportedRateProblem(device, line.baud);
    bool set = serial->setDataBits(QSerialPort::Data8) &&
               serial->setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
               serial->setFlowControl(QSerialPort::NoFlowControl);
    if (set && !pseudoTerminal)
        set =
            serial->setParity(parity) && serial->setDataTerminalReady(true) && serial->setRequestToSend(true);
    if (!set) {
        PortProblem problem;
        problem.device = device;
        problem.detail = serial->errorString();
        return problem;
    }
    QSerialPort* raw = serial.get();
    applyLine_ = [raw, device](const LineSettings& next) -> std::optional<PortProblem> {
        if (!raw->setBaudRate(next.baud)) return UnsupportedRateProblem(device, next.baud);
        return std::nullopt;
    };
    serial_ = std::move(serial);
    return std::nullopt;
}

bool RtuLink::setBaud(int baud) {
    LineSettings next = line_;
    next.baud = baud;
    if (!serial_ || applyLine_(next)) return false;
    line_ = next;
    return true;
}

std::optional<PortProblem> RtuLink::lost() {
    if (auto* net = qobject_cast<NetSerialDevice*>(serial_.get())) return net->lost();
    return std::nullopt;
}

double RtuLink::wireMs(int bytes) const {
    const double bitsPerChar = 1 + 8 + (line_.parity ? 1 : 0) + line_.stopBits;
    return bytes * bitsPerChar * 1000.0 / line_.baud;
}

int RtuLink::silenceMs() const {
    return std::max(2, int(std::ceil(wireMs(1) * 3.5)));
}

void RtuLink::log(const char* label, const QByteArray& bytes) {
    if (!trace_) return;
    // QString::number, not printf: the C library's numeric locale would turn the point into a comma.
    const QString ms = QString::number(double(clock_.nsecsElapsed()) / 1e6, 'f', 3).rightJustified(10);
    std::fprintf(trace_, "%s %s%s\n", qPrintable(ms), label, qPrintable(GetHEXString(bytes)));
    std::fflush(trace_);
}

Exchange RtuLink::exchange(quint8 station, const QByteArray& pdu) {
    const auto frame = BuildFrame(GetHEXString(char(station) + pdu));
    Exchange result;
    for (int attempt = 0; frame && attempt <= retries_; ++attempt) {
        const int tries = result.tries + 1;
        result = once(station, *frame, quint8(pdu[0]));
        result.tries = tries;
        if (result.outcome == Exchange::Outcome::Reply || result.outcome == Exchange::Outcome::Exception)
            break;
    }
    return result;
}

Exchange RtuLink::once(quint8 station, const QByteArray& frame, quint8 function) {
    Exchange result;
    QIODevice& serial = *serial_;
    // A late reply to an earlier try must not pass for this one.
    if (auto* port = qobject_cast<QSerialPort*>(&serial)) port->clear(QSerialPort::Input);
    serial.readAll();
    log("发送: ", frame);
    serial.write(frame);
    const QDeadlineTimer writeDeadline(1000 + qint64(wireMs(int(frame.size()))));
    while (serial.bytesToWrite() > 0 && !writeDeadline.hasExpired())
        if (!serial.waitForBytesWritten(int(qMax<qint64>(1, writeDeadline.remainingTime())))) break;

    QByteArray reply;
    // The kernel takes the bytes at once; the time-out runs from when the last one is on the wire.
    const QDeadlineTimer deadline(timeoutMs_ + qint64(std::ceil(wireMs(int(frame.size())))));
    for (;;) {
        const int expected = ExpectedLength(reply, function);
        if (expected > 0 && reply.size() >= expected) break;
        // The first byte may take the whole time-out; after it, a silence ends the frame.
        const qint64 wait = reply.isEmpty() ? deadline.remainingTime() : silenceMs();
        if (wait <= 0 || !serial.waitForReadyRead(int(wait))) break;
        reply += serial.readAll();
    }
    if (reply.isEmpty()) {
        result.outcome = Exchange::Outcome::NoAnswer;
        result.problem = QStringLiteral("无应答");
        return result;
    }
    log("接收: ", reply);
    result.outcome = Exchange::Outcome::BadReply;
    result.reply = reply;
    const int expected = ExpectedLength(reply, function);
    if (!CheckCRC(reply, int(reply.size())))
        result.problem = QStringLiteral("校验错误");
    else if (station != 0 && quint8(reply[0]) != station)
        result.problem = QStringLiteral("应答来自另一站地址 %1").arg(quint8(reply[0]));
    else if (expected == 0 || reply.size() != expected)
        result.problem = QStringLiteral("应答长度错误 (%1 字节)").arg(reply.size());
    else if (function == 0x03 && quint8(reply[2]) != 2 * (quint8(frame[4]) << 8 | quint8(frame[5])))
        result.problem = QStringLiteral("应答的寄存器数不符");
    else if (quint8(reply[1]) == (function | 0x80)) {
        result.outcome = Exchange::Outcome::Exception;
        result.exceptionCode = quint8(reply[2]);
    } else if (function != 0x03 && reply.mid(1, 5) != frame.mid(1, 5))
        result.problem = QStringLiteral("写入的回显不符");
    else
        result.outcome = Exchange::Outcome::Reply;
    return result;
}
