// The settings of a serial line as a master opens it (always 8 data bits), and every encoding of its
// parity and stop bits that the tool meets, in one place: the serial library's mode byte, Qt Serial
// Port's, RFC 2217's, the command line's and the module's own codes.
#pragma once

#include <QSerialPort>
#include <QString>
#include <optional>

enum class Parity { None = 0, Odd = 1, Even = 2 };
enum class StopBits { One = 1, Two = 2 };

struct LineSettings {
    int baud = 9600;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;

    bool hasParity() const { return parity != Parity::None; }
    int stopBitCount() const { return int(stopBits); }
};

// The command line's names and the module's register codes: none 0, odd 1, even 2.
inline const char* ParityName(Parity parity) {
    return parity == Parity::Odd ? "odd" : parity == Parity::Even ? "even" : "none";
}
inline std::optional<Parity> ParityOfCode(int code) {
    if (code < 0 || code > 2) return std::nullopt;
    return Parity(code);
}
inline int ParityCode(Parity parity) {
    return int(parity);
}
// The module's stop-bit code: 0 one stop bit, 2 two.
inline int StopBitsCode(StopBits stopBits) {
    return stopBits == StopBits::Two ? 2 : 0;
}
inline std::optional<StopBits> StopBitsOfCount(int count) {
    if (count != 1 && count != 2) return std::nullopt;
    return StopBits(count);
}

inline QSerialPort::Parity QtParity(Parity parity) {
    return parity == Parity::Odd    ? QSerialPort::OddParity
           : parity == Parity::Even ? QSerialPort::EvenParity
                                    : QSerialPort::NoParity;
}
inline QSerialPort::StopBits QtStopBits(StopBits stopBits) {
    return stopBits == StopBits::Two ? QSerialPort::TwoStop : QSerialPort::OneStop;
}

// RFC 2217's SET-PARITY (1 none, 2 odd, 3 even) and SET-STOPSIZE (1 one, 2 two) values.
inline char Rfc2217Parity(Parity parity) {
    return char(parity == Parity::Odd ? 2 : parity == Parity::Even ? 3 : 1);
}
inline char Rfc2217StopSize(StopBits stopBits) {
    return char(stopBits == StopBits::Two ? 2 : 1);
}

// The serial library's mode byte parts, as sio_ioctl takes them.
namespace SioMode {
inline constexpr int Bits8 = 0x03;
inline constexpr int Stop1 = 0x00;
inline constexpr int Stop2 = 0x04;
inline constexpr int ParityNone = 0x00;
inline constexpr int ParityOdd = 0x08;
inline constexpr int ParityEven = 0x18;
inline constexpr int ParityMask = 0x18;
} // namespace SioMode

inline std::optional<Parity> ParityOfSio(int mode) {
    switch (mode & SioMode::ParityMask) {
    case SioMode::ParityNone:
        return Parity::None;
    case SioMode::ParityOdd:
        return Parity::Odd;
    case SioMode::ParityEven:
        return Parity::Even;
    default:
        return std::nullopt;
    }
}
inline StopBits StopBitsOfSio(int mode) {
    return (mode & SioMode::Stop2) ? StopBits::Two : StopBits::One;
}
