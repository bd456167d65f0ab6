/*
 * Runs one request and its answer as a state machine that leaves Incomplete once and then stays
 * where it is. feed() lets advance() rule on the silence first, then gathers bytes up to
 * expectedLength() and has judge() set the verdict. waitMs() computes the same deadlines as
 * advance(), so a caller can sleep that long and then call it. No clock is read here: the times
 * passed in must all come from one clock, in milliseconds.
 */
#include "codec/RtuExchange.h"

#include "codec/Codec.h"
#include "codec/NumberText.h"
#include "codec/RtuFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int ExceptionLength = 5;

// High byte first. The quint8 casts stop bytes from 0x80 up from being sign-extended; the caller
// must ensure that index + 1 exists.
quint16 WordAt(const QByteArray& bytes, int index) {
    return quint16(quint8(bytes[index]) << 8 | quint8(bytes[index + 1]));
}

qint64 CeilMs(double ms) {
    return qint64(std::ceil(ms));
}

} // namespace

double CharacterBits(bool parity, double stopBits) {
    return 1 + 8 + (parity ? 1 : 0) + stopBits;
}

double WireMs(qsizetype bytes, int baudRate, double characterBits) {
    return baudRate > 0 ? double(bytes) * characterBits * 1000.0 / baudRate : 0.0;
}

int NormalReplyLength(const QByteArray& request) {
    if (request.size() < 2) return 0;
    switch (quint8(request[1])) {
    case 0x03:
        // The register count sits in bytes 4 and 5, hence the size test. A count of 2 gives 5 + 4
        // = 9 bytes.
        return request.size() < 6 ? 0 : 5 + 2 * WordAt(request, 4);
    case 0x06:
    case 0x10:
        return 8;
    default:
        return 0;
    }
}

int LongestReplyLength(const QByteArray& request) {
    const int normal = NormalReplyLength(request);
    return normal > 0 ? std::max(normal, ExceptionLength) : LongestRtuFrame;
}

// The wire time is rounded up: 8 bytes of 10 bits handed over at 1000 ms at 9600 baud leave the
// wire at 1009, so with responseMs 300 the silence runs out at 1309.
RtuExchange::RtuExchange(const QByteArray& request, RtuTiming timing, qint64 sentMs, int baudRate,
                         double characterBits)
    : request_(request), timing_(timing),
      leftWireMs_(sentMs + CeilMs(WireMs(request.size(), baudRate, characterBits))) {}

int RtuExchange::expectedLength() const {
    // With a request under 2 bytes the length stays 0, so the exchange can end by time-out but
    // does not reach judge(), which reads the request's first two bytes.
    if (reply_.size() < 2 || request_.size() < 2) return 0;
    const quint8 asked = quint8(request_[1]), got = quint8(reply_[1]);
    if (got & 0x80) return ExceptionLength; // an exception is checked first: it has no byte count
    if (got == 0x03) return reply_.size() < 3 ? 0 : 5 + quint8(reply_[2]); // as long as it says it is
    if (got == 0x06 || got == 0x10) return 8;
    // Another function: as long as the awaited reply, so that the line is read to its end.
    const int normal = NormalReplyLength(request_);
    // For example, function 04 in answer to a read of two registers is gathered to 9 bytes. Where
    // the request's own reply length is unknown, 5 is used.
    return normal > 0 && asked != got ? normal : ExceptionLength;
}

RtuExchange::State RtuExchange::feed(const QByteArray& bytes, qint64 nowMs) {
    if (state_ != State::Incomplete) {
        surplus_ += bytes.size();
        return state_;
    }
    if (advance(nowMs) != State::Incomplete) { // these bytes came too late
        surplus_ += bytes.size();
        return state_;
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Asked again before each byte, as the answer changes on the way: 0 at first, then a
        // length once the function code, and for a read the byte count, is in.
        const int expected = expectedLength();
        if (expected > 0 && reply_.size() >= expected) {
            // With a 9-byte reply and 12 bytes in one piece, this is reached at i = 9 and counts
            // 3.
            surplus_ += bytes.size() - i;
            break;
        }
        reply_.append(bytes[i]);
    }
    // An empty read must not restart the byte time-out.
    if (!bytes.isEmpty()) lastByteMs_ = nowMs;
    // The loop does not look again after its last append, so a reply that ends exactly with these
    // bytes is recognised here.
    const int expected = expectedLength();
    if (expected > 0 && reply_.size() >= expected) {
        state_ = State::Complete;
        verdict_ = judge();
    }
    return state_;
}

RtuExchange::State RtuExchange::advance(qint64 nowMs) {
    if (state_ != State::Incomplete) return state_;
    // Before the first byte the silence counts from when the request left the wire, afterwards
    // from the latest byte.
    const bool silent =
        reply_.isEmpty() ? nowMs - leftWireMs_ >= timing_.responseMs : nowMs - lastByteMs_ >= timing_.byteMs;
    if (silent) {
        state_ = State::TimedOut;
        verdict_ = reply_.isEmpty() ? Verdict::NoAnswer : Verdict::CutOff;
    }
    return state_;
}

qint64 RtuExchange::waitMs(qint64 nowMs) const {
    if (state_ != State::Incomplete) return 0;
    const qint64 silenceEnds =
        reply_.isEmpty() ? leftWireMs_ + timing_.responseMs : lastByteMs_ + timing_.byteMs;
    return std::max<qint64>(0, silenceEnds - nowMs);
}

RtuExchange::Verdict RtuExchange::judge() const {
    // The CRC comes first, since the station and function bytes mean nothing in a damaged frame.
    // At least 5 bytes are present here, the smallest length expectedLength() gives, so bytes 0 to
    // 2 can be read.
    if (!CheckCRC(reply_, int(reply_.size()))) return Verdict::BadCrc;
    const quint8 station = quint8(request_[0]), function = quint8(request_[1]);
    // A request to station 0 may be answered by any one station.
    if (station != 0 && quint8(reply_[0]) != station) return Verdict::OtherStation;
    const quint8 got = quint8(reply_[1]);
    // The exception must belong to the function asked: 0x83 answers 0x03, but 0x86 in answer to
    // 0x03 is OtherFunction.
    if (got == (function | 0x80)) return Verdict::Exception;
    if (got != function) return Verdict::OtherFunction;
    if (function == 0x03)
        return quint8(reply_[2]) == 2 * WordAt(request_, 4) ? Verdict::Reply : Verdict::WrongByteCount;
    // Compares function, address and value or count. The station is left out because it was dealt
    // with above and may differ for a request to station 0.
    return reply_.mid(1, 5) == request_.mid(1, 5) ? Verdict::Reply : Verdict::BadEcho;
}

QString RtuExchange::problem() const {
    switch (verdict_) {
    case Verdict::Pending:
    case Verdict::Reply:
    case Verdict::Exception:
        return {};
    case Verdict::NoAnswer:
        return tr("无应答");
    case Verdict::BadCrc:
        return tr("校验错误");
    case Verdict::OtherStation:
        return tr("应答来自另一站地址 %1").arg(quint8(reply_[0]));
    case Verdict::WrongByteCount:
        return tr("应答的寄存器数不符");
    case Verdict::BadEcho:
        return tr("写入的回显不符");
    case Verdict::OtherFunction:
        return tr("应答的功能码不符 (%1)").arg(HexByte(quint8(reply_[1])));
    case Verdict::CutOff:
        return tr("应答不完整 (%1 字节)").arg(reply_.size());
    }
    return {};
}

QString RtuExchange::ProblemOf(const QByteArray& request, const QByteArray& take) {
    RtuExchange exchange(request, {}, 0);
    // A take that did not complete is moved to a time far past both time-outs, which turns an
    // empty one into NoAnswer and a partial one into CutOff.
    if (exchange.feed(take, 0) == State::Incomplete) exchange.advance(std::numeric_limits<qint64>::max() / 2);
    return exchange.problem();
}
