// One Modbus RTU exchange as the master sees it, without any I/O: built from the request frame, fed
// the bytes that come back with the time they came, it says when the reply is whole and what it is.
// A frame ends at its length, read from the reply itself once its function code and byte count are in
// (an exception 5 bytes, a read 5 + its byte count, a write 8; libmodbus takes it from the request
// instead, and a byte count other than the request's is judged here once the reply is whole), never
// at a gap seen on the host, because adapters and serial servers deliver replies in pieces (16 ms
// apart for the common USB adapters, a TCP segment for a server). A silence much longer than those
// gaps (the byte time-out) ends a reply that was cut off; a line that never goes quiet fills a
// reply's length and ends the exchange there.
#pragma once

#include "codec/RtuFrame.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Bits one character takes on the wire: start bit, 8 data bits, parity bit if any, stop bits (1, 1.5
// or 2).
double CharacterBits(bool parity, double stopBits);
// Milliseconds that bytes take on the wire at the rate; 0 at an unknown rate (0 or less).
double WireMs(qsizetype bytes, int baudRate, double characterBits);

// Length of the normal reply to a request frame: function 03 gives 5 + 2n, 06 and 16 give 8; 0 for a
// frame too short to tell or a function this tool does not send.
int NormalReplyLength(const QByteArray& request);
// The longest reply the request can get: its normal reply or an exception (5 bytes); LongestRtuFrame
// when the function is not known.
int LongestReplyLength(const QByteArray& request);

struct RtuTiming {
    int responseMs = 300; // for the first byte, from when the request has left the wire
    // A silence this long ends a reply cut off: far above an adapter's 16 ms latency and a serial
    // server's 40 ms between segments.
    int byteMs = DefaultByteTimeoutMs;
    static constexpr int DefaultByteTimeoutMs = 500;
};

class RtuExchange {
    Q_DECLARE_TR_FUNCTIONS(RtuExchange)

public:
    enum class State { Incomplete, Complete, TimedOut };
    enum class Verdict {
        Pending,        // still incomplete
        Reply,          // the awaited reply
        Exception,      // a Modbus exception reply to the request's function
        BadCrc,         // as long as a reply, but its CRC does not match
        OtherStation,   // a frame from a station that was not asked
        OtherFunction,  // a frame with another function code
        WrongByteCount, // a read reply with another number of registers
        BadEcho,        // a write's echo that differs from what was written
        NoAnswer,       // nothing came
        CutOff,         // part of a reply came, then nothing more
    };

    // request: the frame sent, CRC included; sentMs: when it was handed to the line; baudRate and
    // characterBits: the line's, so that the response time counts from when the request has left the
    // wire (0: a line with no wire time, a pseudo-terminal or a network port).
    RtuExchange(const QByteArray& request, RtuTiming timing, qint64 sentMs, int baudRate = 0,
                double characterBits = 10);

    // Bytes read at nowMs. Bytes beyond the reply's length are not taken (see surplus()).
    State feed(const QByteArray& bytes, qint64 nowMs);
    // The time alone has moved on.
    State advance(qint64 nowMs);
    // Milliseconds the caller may wait for more bytes before the next call of advance(); 0 once done.
    qint64 waitMs(qint64 nowMs) const;

    State state() const { return state_; }
    Verdict verdict() const { return verdict_; }
    const QByteArray& reply() const { return reply_; } // what was gathered, CRC included
    int exceptionCode() const { return verdict_ == Verdict::Exception ? quint8(reply_[2]) : 0; }
    qsizetype surplus() const { return surplus_; } // bytes fed after the reply was whole
    qint64 leftWireMs() const { return leftWireMs_; }
    // Why an exchange failed, in the tool's words; empty for Reply and Exception.
    QString problem() const;
    // The same for a take that is over (no more bytes will come for it), as the window's cycle ends
    // one: why it is not the reply to request.
    static QString ProblemOf(const QByteArray& request, const QByteArray& take);

private:
    int expectedLength() const; // 0 while it cannot be told yet
    Verdict judge() const;

    QByteArray request_, reply_;
    RtuTiming timing_;
    qint64 leftWireMs_, lastByteMs_ = 0;
    State state_ = State::Incomplete;
    Verdict verdict_ = Verdict::Pending;
    qsizetype surplus_ = 0;
};
