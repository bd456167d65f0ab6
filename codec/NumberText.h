// Number text rules shared by the decoders and the write buttons: what a user may type into a
// value box, and how a value is shown. Both follow the user's locale for the decimal separator; the
// minus sign is ASCII whatever the locale, so that what the tool shows always reads back.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// An optional sign ('+', '-' or U+2212, the minus some locales write), digits, an optional decimal
// separator (the locale's) with more digits, blanks around it. No exponent, no group separators, no hex,
// ASCII digits only.
std::optional<double> ParseDecimal(const QString& text, const QLocale& locale = QLocale());

// Nearest whole number, ties to even; empty when it does not fit a signed 32-bit integer.
std::optional<qint32> RoundToInt32(double value);

// Nearest whole number (ties to even) as a 16-bit register word in two's complement; empty outside
// -32768..32767.
std::optional<quint16> ToRegisterWord(double value);

// One byte as two upper-case hex digits.
QString HexByte(int value);

// General decimal form of a single-precision value: at most seven significant digits, no trailing
// zeros, no digit grouping, the locale's decimal separator, an ASCII minus.
QString FormatNumber(float value, const QLocale& locale = QLocale());
