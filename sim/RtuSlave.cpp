/*
 * Turns the bytes heard on the line into request frames and each frame into the module's answer.
 * Received gathers bytes and notes when the last ones came; TakeReply waits out the quiet gap,
 * empties the buffer and hands the frame to Respond, which checks CRC, station and speed and wraps
 * what Handle returns in address and CRC. Speed, character size and registers are asked of the
 * SimModule at each call, so a restart or reset takes effect here without further notice.
 */
#include "sim/RtuSlave.h"

#include "codec/Codec.h"
#include "codec/RtuExchange.h"

#include <cmath>

namespace {

enum Exception : quint8 { IllegalFunction = 1, IllegalAddress = 2, IllegalValue = 3 };
constexpr int MaxReadCount = 125, MaxWriteCount = 123;

// High byte first: 01 2C gives 300. The quint8 casts keep a byte above 127 from being
// sign-extended over the other one.
quint16 Word(const QByteArray& bytes, int index) {
    return quint16(quint8(bytes[index]) << 8 | quint8(bytes[index + 1]));
}

void AppendWord(QByteArray& bytes, quint16 word) {
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

// Function 03 comes back as 83. The empty QByteArray in front makes each + append a byte; two
// chars alone would be added as numbers.
QByteArray ExceptionPdu(quint8 function, quint8 code) {
    return QByteArray{} + char(function | 0x80) + char(code);
}

} // namespace

void RtuSlave::Received(const QByteArray& bytes, qint64 nowMs) {
    if (bytes.isEmpty()) return;
    pending_ += bytes;
    lastByteMs_ = nowMs;
}

double RtuSlave::CharacterBits() const {
    const SimSettings& line = module_.Active();
    return ::CharacterBits(line.parityCode != 0, 1 + line.stopCode * 0.5); // stop code 1 is 1.5 bits
}

// At 9600 baud a 10-bit character lasts about 1.04 ms and 3.5 of them 3.65 ms, so the gap is 4 ms;
// at 115200 baud the minimum of 2 applies.
qint64 RtuSlave::FrameGapMs() const {
    return std::max<qint64>(2, qint64(std::ceil(WireMs(1, module_.BaudRate(), CharacterBits()) * 3.5)));
}

std::optional<qint64> RtuSlave::MsUntilFrame(qint64 nowMs) const {
    if (pending_.isEmpty()) return std::nullopt;
    return std::max<qint64>(0, lastByteMs_ + FrameGapMs() - nowMs);
}

QByteArray RtuSlave::TakeReply(qint64 nowMs, int lineRate) {
    const auto wait = MsUntilFrame(nowMs);
    if (!wait || *wait > 0) return {};
    const QByteArray frame = pending_;
    pending_.clear();
    return Respond(frame, lineRate);
}

QByteArray RtuSlave::Respond(const QByteArray& frame, int lineRate) {
    // Station, function code and CRC at least; anything garbled or for another station stays unanswered.
    if (frame.size() < 4 || !CheckCRC(frame, int(frame.size()))) return {};
    const int station = quint8(frame[0]);
    // Station 0 is answered as the module's own address; the reply names the module's address.
    const int own = module_.Active().station;
    if (station != 0 && station != own) return {};
    if (lineRate != AnyRate && lineRate != module_.BaudRate()) return {};
    // An 8-byte frame leaves a 5-byte PDU, the shortest accepted frame just the function code. own
    // was read before Handle runs: a reset changes the active station, yet its reply still carries
    // the old address.
    QByteArray reply = char(own) + Handle(frame.mid(1, frame.size() - 3));
    quint8 crcL = 0, crcH = 0;
    GetCRC(reply, int(reply.size()), crcL, crcH);
    return reply + char(crcL) + char(crcH);
}

QByteArray RtuSlave::Handle(const QByteArray& pdu) {
    const quint8 function = quint8(pdu[0]);
    switch (function) {
    case 0x03: {
        if (pdu.size() != 5) return ExceptionPdu(function, IllegalValue);
        const int count = Word(pdu, 3);
        if (count < 1 || count > MaxReadCount) return ExceptionPdu(function, IllegalValue);
        const QByteArray data = ReadRegisters(Word(pdu, 1), count);
        if (data.isEmpty()) return ExceptionPdu(function, IllegalAddress);
        // 125 registers make 250 bytes, so the byte count fits in one byte.
        return char(function) + (char(data.size()) + data);
    }
    case 0x06: {
        if (pdu.size() != 5) return ExceptionPdu(function, IllegalValue);
        const auto failure = WriteRegisters(Word(pdu, 1), pdu.mid(3));
        return failure ? ExceptionPdu(function, *failure) : pdu; // the echo
    }
    case 0x10: {
        if (pdu.size() < 6) return ExceptionPdu(function, IllegalValue);
        const int count = Word(pdu, 3), byteCount = quint8(pdu[5]);
        // Count, byte count and real length must agree before any value is read: 2 registers need
        // a byte count of 4 and a PDU of 10 bytes.
        if (count < 1 || count > MaxWriteCount || byteCount != 2 * count || pdu.size() != 6 + byteCount)
            return ExceptionPdu(function, IllegalValue);
        const auto failure = WriteRegisters(Word(pdu, 1), pdu.mid(6));
        return failure ? ExceptionPdu(function, *failure) : pdu.left(5);
    }
    default:
        return ExceptionPdu(function, IllegalFunction);
    }
}

QByteArray RtuSlave::ReadRegisters(quint16 first, int count) const {
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        // The sum is an int, so a range running past 0xFFFF fails instead of wrapping round to
        // register 0.
        const auto value = first + i <= 0xFFFF ? module_.Read(quint16(first + i)) : std::nullopt;
        if (!value) return {};
        AppendWord(data, *value);
    }
    return data;
}

// Nothing is written unless every register takes its value.
std::optional<quint8> RtuSlave::WriteRegisters(quint16 first, const QByteArray& values) {
    const int count = int(values.size() / 2);
    if (first + count - 1 > 0xFFFF) return IllegalAddress;
    // Two passes over the whole range: a register that is not held anywhere in it is reported
    // before a bad value, even when the bad value comes first.
    for (const auto wanted : {SimModule::WriteResult::NotHeld, SimModule::WriteResult::BadValue})
        for (int i = 0; i < count; ++i)
            if (module_.CheckWrite(quint16(first + i), Word(values, 2 * i)) == wanted)
                return wanted == SimModule::WriteResult::NotHeld ? IllegalAddress : IllegalValue;
    for (int i = 0; i < count; ++i)
        module_.Write(quint16(first + i), Word(values, 2 * i));
    return std::nullopt;
}
