// The module's Modbus RTU slave: collects bytes until the line has been quiet for 3.5 character
// times at the module's speed, then answers the frame, if it is one for this module at this speed,
// with functions 03, 06 and 16 or an exception reply.
#pragma once

#include "sim/SimModule.h"

#include <QByteArray>
#include <optional>

class RtuSlave {
public:
    explicit RtuSlave(SimModule& module) : module_(module) {}

    void Received(const QByteArray& bytes, qint64 nowMs);
    // Milliseconds until the pending bytes make a complete frame; empty when none are pending.
    std::optional<qint64> MsUntilFrame(qint64 nowMs) const;
    // The reply to the frame completed by now (empty when there is no frame or no reply). lineRate
    // is the speed the master side set; the module answers only at its own. AnyRate: the line has no
    // speed of its own (a TCP stream), every request is heard.
    static constexpr int AnyRate = 0;
    QByteArray TakeReply(qint64 nowMs, int lineRate);

    // The reply to one whole frame, CRC included.
    QByteArray Respond(const QByteArray& frame, int lineRate);

    // The quiet time that ends a frame: 3.5 characters, at least 2 ms, rounded up to whole ms.
    qint64 FrameGapMs() const;
    // The module's speed and the bits of one character at its settings.
    int BaudRate() const { return module_.BaudRate(); }
    double CharacterBits() const;

private:
    QByteArray Handle(const QByteArray& pdu);
    QByteArray ReadRegisters(quint16 first, int count) const;
    std::optional<quint8> WriteRegisters(quint16 first, const QByteArray& values); // the exception code

    SimModule& module_;
    QByteArray pending_;
    qint64 lastByteMs_ = 0;
};
