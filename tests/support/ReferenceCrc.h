// CRC-16/MODBUS written out bit by bit for the tests, apart from the codec under test, so expected
// frames never come from the code they check.
#pragma once

#include <QByteArray>
#include <initializer_list>

inline quint16 ModbusCrc(const QByteArray& bytes) {
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

// The bytes followed by their CRC, low byte first.
inline QByteArray WithCrc(QByteArray bytes) {
    const quint16 crc = ModbusCrc(bytes);
    bytes.append(char(crc & 0xFF));
    bytes.append(char(crc >> 8));
    return bytes;
}

// "010302 00FA" plus its CRC.
inline QByteArray Framed(const QByteArray& hexText) {
    return WithCrc(QByteArray::fromHex(hexText));
}

// Register words as hex text: {0x0F6E, 0x8000} gives "0F6E8000".
inline QByteArray Words(std::initializer_list<quint16> words) {
    QByteArray text;
    for (quint16 w : words)
        text += QByteArray::number(w, 16).rightJustified(4, '0');
    return text;
}
