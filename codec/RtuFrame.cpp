/*
 * Builds request frames and turns them into bytes. The static builders lay out the data field, and
 * the output is stacked: pdu() puts the function before the data, head() the station before that,
 * and adu() appends the CRC of head(). Nothing is cached, so the CRC is computed anew on each
 * call.
 */
#include "codec/RtuFrame.h"

#include "codec/Codec.h"

#include <utility>

namespace {
// Modbus sends data words high byte first: 0x0028 becomes 00 28.
void AppendWord(QByteArray& bytes, quint16 word) {
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}
} // namespace

RtuFrame::RtuFrame(quint8 station, quint8 function, QByteArray data)
    : station_(station), function_(function), data_(std::move(data)) {}

RtuFrame RtuFrame::readRegisters(quint8 station, quint16 first, quint16 count) {
    QByteArray data;
    AppendWord(data, first);
    AppendWord(data, count);
    return {station, ModbusFunction::ReadHoldingRegisters, data};
}

RtuFrame RtuFrame::writeRegister(quint8 station, quint16 address, quint16 value) {
    QByteArray data;
    AppendWord(data, address);
    AppendWord(data, value);
    return {station, ModbusFunction::WriteSingleRegister, data};
}

RtuFrame RtuFrame::writeRegisters(quint8 station, quint16 first, const QList<quint16>& words) {
    // Callers must keep to this limit: 123 words make a byte count of 246, and a frame of 7 + 246
    // + 2 = 255 bytes.
    Q_ASSERT(words.size() <= MostWrittenRegisters);
    QByteArray data;
    AppendWord(data, first);
    AppendWord(data, quint16(words.size()));
    data.append(char(words.size() * 2));
    for (const quint16 word : words)
        AppendWord(data, word);
    return {station, ModbusFunction::WriteMultipleRegisters, data};
}

QByteArray RtuFrame::pdu() const {
    return char(function_) + data_;
}

QByteArray RtuFrame::head() const {
    return char(station_) + pdu();
}

quint16 RtuFrame::crc() const {
    const QByteArray bytes = head();
    quint8 low = 0, high = 0;
    GetCRC(bytes, int(bytes.size()), low, high);
    return quint16(high << 8 | low);
}

QByteArray RtuFrame::adu() const {
    QByteArray bytes = head();
    const quint16 check = crc();
    // Unlike the data words, the CRC goes low byte first: 0x1234 is sent as 34 12.
    bytes.append(char(check & 0xFF));
    bytes.append(char(check >> 8));
    return bytes;
}

QString RtuFrame::text() const {
    return GetHEXString(head());
}
