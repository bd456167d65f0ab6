#include "cli/RtuLink.h"

#include "cli/CliText.h"
#include "codec/Codec.h"
#include "serial/PortCheck.h"

#include <QDeadlineTimer>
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
    if (auto problem = ProblemBeforeOpen(device)) return problem;
    serial_ = std::make_unique<QSerialPort>(device);
    line_ = line;
    if (!serial_->open(QIODevice::ReadWrite)) {
        const PortProblem problem = ProblemAfterFailedOpen(device, *serial_);
        serial_.reset();
        return problem;
    }
    // A pseudo-terminal has no modem lines and no parity: those settings are for a real port only.
    const bool pseudoTerminal = IsPseudoTerminal(device);
    const auto parity = line.parity == 1   ? QSerialPort::OddParity
                        : line.parity == 2 ? QSerialPort::EvenParity
                                           : QSerialPort::NoParity;
    if (!serial_->setBaudRate(line.baud)) {
        serial_.reset();
        return UnsupportedRateProblem(device, line.baud);
    }
    bool set = serial_->setDataBits(QSerialPort::Data8) &&
               serial_->setStopBits(line.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
               serial_->setFlowControl(QSerialPort::NoFlowControl);
    if (set && !pseudoTerminal)
        set = serial_->setParity(parity) && serial_->setDataTerminalReady(true) &&
              serial_->setRequestToSend(true);
    if (!set) {
        PortProblem problem;
        problem.device = device;
        problem.detail = serial_->errorString();
        serial_.reset();
        return problem;
    }
    return std::nullopt;
}

bool RtuLink::setBaud(int baud) {
    if (!serial_ || !serial_->setBaudRate(baud)) return false;
    line_.baud = baud;
    return true;
}

double RtuLink::wireMs(int bytes) const {
    const double bitsPerChar = 1 + 8 + (line_.parity ? 1 : 0) + line_.stopBits;
    return bytes * bitsPerChar * 1000.0 / line_.baud;
}

int RtuLink::silenceMs() const {
    return std::max(2, int(std::ceil(wireMs(1) * 3.5)));
}

void RtuLink::log(const QString& label, const QByteArray& bytes) {
    if (!trace_) return;
    // QString::number, not printf: the C library's numeric locale would turn the point into a comma.
    const QString ms = QString::number(double(clock_.nsecsElapsed()) / 1e6, 'f', 3).rightJustified(10);
    std::fprintf(trace_, "%s %s%s\n", qPrintable(ms), qPrintable(label), qPrintable(GetHEXString(bytes)));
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
    QSerialPort& serial = *serial_;
    serial.clear(QSerialPort::Input); // a late reply to an earlier try must not pass for this one
    serial.readAll();
    log(CliText::tr("发送: "), frame);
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
        result.problem = CliText::tr("无应答");
        return result;
    }
    log(CliText::tr("接收: "), reply);
    result.outcome = Exchange::Outcome::BadReply;
    result.reply = reply;
    const int expected = ExpectedLength(reply, function);
    if (!CheckCRC(reply, int(reply.size())))
        result.problem = CliText::tr("校验错误");
    else if (station != 0 && quint8(reply[0]) != station)
        result.problem = CliText::tr("应答来自另一站地址 %1").arg(quint8(reply[0]));
    else if (expected == 0 || reply.size() != expected)
        result.problem = CliText::tr("应答长度错误 (%1 字节)").arg(reply.size());
    else if (function == 0x03 && quint8(reply[2]) != 2 * (quint8(frame[4]) << 8 | quint8(frame[5])))
        result.problem = CliText::tr("应答的寄存器数不符");
    else if (quint8(reply[1]) == (function | 0x80)) {
        result.outcome = Exchange::Outcome::Exception;
        result.exceptionCode = quint8(reply[2]);
    } else if (function != 0x03 && reply.mid(1, 5) != frame.mid(1, 5))
        result.problem = CliText::tr("写入的回显不符");
    else
        result.outcome = Exchange::Outcome::Reply;
    return result;
}
