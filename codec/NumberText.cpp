/*
 * Converts between typed text, doubles, 16-bit register words and displayed text. ParseDecimal()
 * rewrites the user's text into C form and leaves the conversion to std::from_chars, which ignores
 * locales. RoundToInt32() does the rounding and range check that ToRegisterWord() then narrows to
 * 16 bits. FormatNumber() goes the other way and swaps in the locale's separator as its last step.
 */
#include "codec/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

std::optional<double> ParseDecimal(const QString& text, const QLocale& locale) {
    const QString decimalPoint = locale.decimalPoint();
    qsizetype i = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (i < end && blank(text[i]))
        ++i;
    while (end > i && blank(text[end - 1]))
        --end;

    std::string plain; // the number in C form, for a locale-independent conversion
    // std::from_chars takes '-' but no leading '+', so a plus is dropped and U+2212 becomes an
    // ASCII minus.
    if (i < end && (text[i] == u'+' || text[i] == u'-' || text[i] == u'\u2212')) {
        if (text[i] != u'+') plain += '-';
        ++i;
    }
    bool digits = false, nonZeroWhole = false, fraction = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            if (!fraction && c != u'0') nonZeroWhole = true;
            plain += char(c.unicode());
        } else if (!fraction && !decimalPoint.isEmpty() && text.mid(i, decimalPoint.size()) == decimalPoint) {
            fraction = true;
            plain += '.';
            // The separator may be longer than one character; the loop's own ++i steps over its
            // last one.
            i += decimalPoint.size() - 1;
        } else {
            return std::nullopt;
        }
    }
    // Refuses empty text, a lone sign and a lone separator, so plain is not empty from here on.
    if (!digits) return std::nullopt;

    double value = 0;
    const char* first = plain.data();
    const auto [ptr, ec] = std::from_chars(first, first + plain.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too many digits for a double: huge when the whole part is not zero, else a tiny fraction.
        const bool negative = plain.front() == '-';
        // from_chars leaves value untouched when out of range, so the result is chosen here: 1
        // followed by 400 zeros gives infinity, 0.000…1 with 400 zeros gives 0.
        value = nonZeroWhole ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    if (ec != std::errc() || ptr != first + plain.size()) return std::nullopt;
    return value;
}

std::optional<qint32> RoundToInt32(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double whole = std::nearbyint(value); // the default rounding mode sends ties to even
    // Compared as doubles before the cast, because converting an out-of-range double to an integer
    // is undefined.
    if (whole < double(std::numeric_limits<qint32>::min()) ||
        whole > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(whole);
}

std::optional<quint16> ToRegisterWord(double value) {
    const auto whole = RoundToInt32(value);
    // Checked after rounding: 32767.4 gives 32767, while 32767.5 rounds to 32768 and is refused.
    // -1 becomes 0xFFFF.
    if (!whole || *whole < -32768 || *whole > 32767) return std::nullopt;
    return quint16(qint16(*whole));
}

QString HexByte(int value) {
    return QString::asprintf("%02X", value & 0xFF);
}

QString FormatNumber(float value, const QLocale& locale) {
    char buffer[48];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, double(value), std::chars_format::general, 7);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    text.replace(u'.', locale.decimalPoint());
    return text;
}
