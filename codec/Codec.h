// Frame codec: command text <-> bytes, CRC-16/MODBUS, frame check, hex text, station prefix,
// signed 16-bit value and number list. Stateless; failures are plain results.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// Command text ("01 03 00 28 00 01") to one byte per token. Empty on an empty text, an empty token
// (two delimiters in a row) or a token that is not a hex number from 0 to FF.
std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString, const QString& Delimiter = " ");

// CRC-16/MODBUS of the first Nums bytes of Data (never more than Data holds).
void GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH);

// True when a frame of Nums bytes ends with the CRC of the bytes before it (at least 3 bytes).
bool CheckCRC(const QByteArray& Data, int Nums);

// Every byte as two upper-case hex digits, joined by single spaces.
QString GetHEXString(const QByteArray& bData);

// Command text plus its CRC, low byte first: the frame that goes on the wire.
std::optional<QByteArray> BuildFrame(const QString& commandText);

// The station token from the text of the station address box: the number rounded (ties to even),
// its low byte as two upper-case hex digits. Empty when the text is not a number or does not fit
// a signed 32-bit integer once rounded.
std::optional<QString> StationPrefix(const QString& slaveaddrText);

// Signed 16-bit value of a high byte a and a low byte B.
void byte_to_Integer(float& Nums, quint8 a, quint8 B);

// "300,600, 1200" to {300, 600, 1200}; empty when a piece is not a signed 32-bit decimal number.
std::optional<QList<qint32>> initArr_Long(const QString& sArr);
