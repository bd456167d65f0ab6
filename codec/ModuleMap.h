// The KRT6080E's register map and the rules that turn its register words into shown values and
// typed values into register words. One place for the window's decoders, the command-line tool and
// the simulator.
#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace ModuleReg {
inline constexpr quint16 Identity = 0x0000; // five words, read by the search probe
inline constexpr quint16 Station = 0x001E;
inline constexpr quint16 BaudCode = 0x001F;
inline constexpr quint16 ModuleTemperature = 0x0020; // 0.1 degC
inline constexpr quint16 RandomNumber = 0x0021;
inline constexpr quint16 StopCode = 0x0022;
inline constexpr quint16 ParityCode = 0x0023;
inline constexpr quint16 Restart = 0x0025;         // guarded write
inline constexpr quint16 Temperature = 0x0028;     // 0.1 degC, eight channels
inline constexpr quint16 FineTemperature = 0x003C; // 0.01 degC
inline constexpr quint16 Resistance = 0x0050;      // ohms, 16-bit
inline constexpr quint16 Reset = 0x0109;           // guarded write
inline constexpr quint16 Offset = 0x01F4;          // hundredths of a degree, signed
inline constexpr quint16 BValue = 0x0258;          // written signed, read unsigned
inline constexpr quint16 WideResistance = 0x0320;  // ohms, 32-bit, high word first, two per channel
} // namespace ModuleReg

inline constexpr int ModuleChannels = 8;
inline constexpr int SensorFaultRaw = -2048; // a temperature register of a channel without a reading

// The module's baud-rate codes (the items of the window's list bt): index = code, 0 where the item is
// "不支持".
inline constexpr std::array<int, 12> ModuleBaudRates = {0,     0,     1200,  2400,  4800,  9600,
                                                        19200, 38400, 43000, 56000, 57600, 115200};
constexpr int ModuleBaudCode(int rate) { // -1 when the module has no such rate
    for (size_t code = 0; code < ModuleBaudRates.size(); ++code)
        if (rate > 0 && ModuleBaudRates[code] == rate) return int(code);
    return -1;
}
constexpr int ModuleBaudRate(int code) { // 0 where the item is "不支持" and outside the list
    return code >= 0 && code < int(ModuleBaudRates.size()) ? ModuleBaudRates[size_t(code)] : 0;
}
QString ModuleBaudText(int code); // "不支持", the rate, or empty outside the list

// Stop-bit and parity codes, as the lists usart_stop and usart_PS show them.
inline constexpr std::array<const char*, 3> StopCodeTexts = {"1.0", "1.5", "2.0"};
inline constexpr std::array<const char*, 3> ParityCodeTexts = {"NONE", "ODD", "EVEN"};

// Display text of a raw temperature: "错误" for the sensor-fault value, else raw / divisor (10 or 100).
QString TemperatureText(int raw, int divisor, const QLocale& locale = QLocale());
// An offset register (hundredths, signed) as the offset boxes show it.
QString OffsetText(qint16 raw, const QLocale& locale = QLocale());
// A B-value register as the B boxes show it: the word unsigned.
QString BValueText(quint16 word);
// Two registers of a wide resistance, high word first; empty at 2^31 or more.
std::optional<qint32> WideOhms(quint16 high, quint16 low);

// Typed text to a register word: an offset in degrees (times 100) and a B value, each rounded ties to
// even and in -32768..32767. Empty when the text is not a number or does not fit.
std::optional<quint16> OffsetWord(const QString& text, const QLocale& locale = QLocale());
std::optional<quint16> BValueWord(const QString& text, const QLocale& locale = QLocale());
