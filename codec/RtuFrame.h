// One Modbus RTU frame as it goes on the wire: the station, the PDU (function code and data) and the
// CRC-16/MODBUS of the two, low byte first. Requests are built from the register map by the builders
// below, so that no caller spells a frame as bytes or reads one by index.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// A Modbus RTU frame is at most 256 bytes: the longest reply any request can get.
inline constexpr int LongestRtuFrame = 256;

namespace ModbusFunction {
inline constexpr quint8 ReadHoldingRegisters = 0x03;
inline constexpr quint8 WriteSingleRegister = 0x06;
inline constexpr quint8 WriteMultipleRegisters = 0x10;
} // namespace ModbusFunction

// Where things stand in a reply, counted in bytes from the station byte.
namespace RtuReply {
// Register n (from 0) of a read reply: after the station, the function and the byte count.
constexpr int RegisterAt(int n) {
    return 3 + 2 * n;
}
// The value a single-register write echoes: after the station, the function and the address.
inline constexpr int EchoedValueAt = 4;
} // namespace RtuReply

class RtuFrame {
public:
    static constexpr int MostWrittenRegisters = 123;

    RtuFrame(quint8 station, quint8 function, QByteArray data);

    // Function 03: count registers from first.
    static RtuFrame readRegisters(quint8 station, quint16 first, quint16 count);
    // Function 06: one register.
    static RtuFrame writeRegister(quint8 station, quint16 address, quint16 value);
    // Function 16: the words into consecutive registers from first; at most MostWrittenRegisters, so
    // that the byte count fits its byte.
    static RtuFrame writeRegisters(quint8 station, quint16 first, const QList<quint16>& words);

    quint8 station() const { return station_; }
    quint8 function() const { return function_; }
    const QByteArray& data() const { return data_; }
    QByteArray pdu() const; // function code and data
    quint16 crc() const;    // over station and PDU
    QByteArray adu() const; // the bytes on the wire, CRC included
    QString text() const;   // station and PDU as command text ("01 03 00 28 00 01"), the CRC left out

private:
    QByteArray head() const; // station and PDU: what the CRC covers

    quint8 station_;
    quint8 function_;
    QByteArray data_;
};
