/*
 * Checks the codec and number functions against a second set of rules, written out in the
 * anonymous namespace. RunTextFuzz takes one input as UTF-8 text, as plain bytes and, through its
 * first two bytes, as a raw temperature, then compares what the codec returns with what the rules
 * here expect. Mismatches are collected rather than ending the run, so one result can name
 * several. Keep the expected side free of calls to the functions under test, or an error would
 * show on both sides and go unnoticed.
 */
#include "FuzzText.h"

#include "ReferenceCrc.h"
#include "codec/Codec.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace {

// Command text: spaces trimmed at both ends, tokens between single spaces, each a hex number up to FF.
std::optional<QByteArray> ExpectedBytes(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    if (begin == end) return std::nullopt;
    QByteArray bytes;
    // Two spaces in a row give an empty token, which fails the pattern and rejects the whole text.
    // Leading zeros are skipped: "001F" is 1F, while "100" has three significant digits and is
    // refused.
    for (const QString& token : text.mid(begin, end - begin).split(u' ')) {
        static const QRegularExpression hex(
            QRegularExpression::anchoredPattern(QStringLiteral("0*([0-9A-Fa-f]{1,2})")));
        const auto match = hex.match(token);
        if (!match.hasMatch()) return std::nullopt;
        bytes.append(char(match.captured(1).toInt(nullptr, 16)));
    }
    return bytes;
}

// Decimal text: blanks (space, tab) around an optional sign, ASCII digits and at most one separator.
std::optional<double> ExpectedDecimal(const QString& text, QChar separator) {
    static const auto decimal = [](char point) {
        return QRegularExpression(QRegularExpression::anchoredPattern(
            QStringLiteral("[ \\t]*([+-]?)([0-9]*)(?:\\%1([0-9]*))?[ \\t]*").arg(QLatin1Char(point))));
    };
    static const QRegularExpression withPoint = decimal('.'), withComma = decimal(',');
    const auto match = (separator == u',' ? withComma : withPoint).match(text);
    // Both digit groups may be empty on their own, but not together: "5," and ",5" are numbers, a
    // lone sign or separator is not.
    if (!match.hasMatch() || match.captured(2).size() + match.captured(3).size() == 0) return std::nullopt;
    // The text is rebuilt with a point whatever the separator was, and the added 0 keeps a digit
    // after it: "-1,5" becomes "-1.50".
    const QByteArray plain =
        (match.captured(1) + match.captured(2) + u'.' + match.captured(3) + u'0').toLatin1();
    return std::strtod(plain.constData(), nullptr); // overflow gives ±HUGE_VAL
}

// Equality is exact except below DBL_MIN, where a subnormal result and a zero of either sign count
// as the same.
bool SameNumber(double got, double expected) {
    if (std::isinf(expected)) return got == expected;
    if (std::fabs(expected) < DBL_MIN) return std::fabs(got) < DBL_MIN; // below the normal range
    return got == expected;
}

// Nearest whole number, ties to the even neighbour, worked out with floor.
std::optional<double> Rounded(double value) {
    // Infinity has no nearest whole number. For the ties, 2.5 gives 2 and 3.5 gives 4; -2.5 has
    // floor -3, which is odd, so it gives -2.
    if (!std::isfinite(value)) return std::nullopt;
    const double low = std::floor(value), fraction = value - low;
    if (fraction > 0.5) return low + 1;
    if (fraction < 0.5) return low;
    return std::fmod(low, 2.0) == 0 ? low : low + 1;
}

// The range is tested after rounding: 2147483647.4 still fits, while 2147483647.5 rounds to
// 2147483648 and gives nothing.
std::optional<qint32> ExpectedInt32(double value) {
    const auto whole = Rounded(value);
    if (!whole || *whole < -2147483648.0 || *whole > 2147483647.0) return std::nullopt;
    return qint32(*whole);
}

// The range is that of a signed word, stored as two's complement: -1 becomes 0xFFFF, and 40000 is
// refused although 16 bits could hold it.
std::optional<quint16> ExpectedWord(double value) {
    const auto whole = Rounded(value);
    if (!whole || *whole < -32768 || *whole > 32767) return std::nullopt;
    return quint16(qint32(*whole) & 0xFFFF);
}

std::optional<QList<qint32>> ExpectedList(const QString& text) {
    QList<qint32> numbers;
    for (const QString& piece : text.split(u',')) {
        static const QRegularExpression integer(
            QRegularExpression::anchoredPattern(QStringLiteral("([+-]?)0*([0-9]+)")));
        const auto match = integer.match(piece.trimmed());
        if (!match.hasMatch()) return std::nullopt;
        const QString digits = match.captured(2);
        // Leading zeros are already gone, so more than ten digits is out of range; stopping here
        // also keeps toLongLong from overflowing. An empty piece, as in "1,,2", has failed the
        // pattern before this.
        if (digits.size() > 10) return std::nullopt;
        const long long value = (match.captured(1) == QLatin1String("-") ? -1 : 1) * digits.toLongLong();
        if (value < -2147483648LL || value > 2147483647LL) return std::nullopt;
        numbers.append(qint32(value));
    }
    return numbers;
}

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

template <typename T> QString Shown(const std::optional<T>& value) {
    if (!value) return QStringLiteral("none");
    // 17 significant digits tell two different doubles apart in a fault text.
    if constexpr (std::is_same_v<T, QByteArray>)
        return Hex(*value);
    else if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value, 'g', 17);
}

} // namespace

QString RunTextFuzz(const QByteArray& input) {
    const QString text = QString::fromUtf8(input);
    QStringList faults;
    const auto check = [&](bool ok, const QString& what) {
        if (!ok) faults << what;
    };

    const auto bytes = GetByteArrForHexString(text, QStringLiteral(" "));
    const auto expectedBytes = ExpectedBytes(text);
    check(bytes == expectedBytes,
          QStringLiteral("bytes %1, expected %2").arg(Shown(bytes), Shown(expectedBytes)));
    const auto frame = BuildFrame(text);
    // The order matters: once both sides agree on having a value, a present frame means that
    // expectedBytes can be dereferenced.
    check(frame.has_value() == expectedBytes.has_value() && (!frame || *frame == WithCrc(*expectedBytes)),
          QStringLiteral("frame %1").arg(Shown(frame)));
    if (frame) {
        check(CheckCRC(*frame, int(frame->size())), QStringLiteral("own frame fails the check"));
        QByteArray broken = *frame;
        // Flipping one bit of the last CRC byte leaves the data as it was, so the check has to
        // notice the CRC alone.
        broken[broken.size() - 1] = char(broken.back() ^ 0x01);
        check(!CheckCRC(broken, int(broken.size())), QStringLiteral("broken frame passes the check"));
    }
    const QByteArray head =
        input.left(64); // a frame's length; the hex text of one byte does not change with it
    check(GetHEXString(head) == Hex(head), QStringLiteral("hex text %1").arg(GetHEXString(head)));
    // The last two bytes must be the CRC of what precedes them, and at least one byte must precede
    // them.
    check(CheckCRC(input, int(input.size())) ==
              (input.size() >= 3 && WithCrc(input.left(input.size() - 2)) == input),
          QStringLiteral("frame check of the input"));

    static const QLocale Locales[] = {QLocale::c(), QLocale(QLocale::German)};
    // The two locales differ in their separator: "1,5" is a number in German and none in C, "1.5"
    // the other way round.
    for (const QLocale& locale : Locales) {
        const auto number = ParseDecimal(text, locale);
        const auto expected = ExpectedDecimal(text, locale.decimalPoint().front());
        check(
            number.has_value() == expected.has_value() && (!number || SameNumber(*number, *expected)),
            QStringLiteral("%1 decimal %2, expected %3").arg(locale.name(), Shown(number), Shown(expected)));
        if (!number) continue;
        check(RoundToInt32(*number) == ExpectedInt32(*number),
              QStringLiteral("whole number %1").arg(Shown(RoundToInt32(*number))));
        // The factor 100 reaches the word's limits sooner: 400 fits as it is, but 40000 is
        // expected to give nothing.
        for (double scale : {1.0, 100.0})
            check(ToRegisterWord(*number * scale) == ExpectedWord(*number * scale),
                  QStringLiteral("register word of %1 x %2").arg(Shown(number)).arg(scale));
    }

    // StationPrefix takes no locale, and the expectation below reads a point, so the default is
    // fixed first. The setting is process-wide and stays after the return.
    QLocale::setDefault(QLocale::c());
    const auto station = StationPrefix(text);
    const auto decimal = ExpectedDecimal(text, u'.');
    const auto whole = decimal ? ExpectedInt32(*decimal) : std::nullopt;
    // Only the low byte is kept, as two upper-case digits: 300 is 0x12C and gives "2C", -1 gives
    // "FF".
    const std::optional<QString> expectedStation =
        whole ? std::optional<QString>(
                    QStringLiteral("%1").arg(quint32(*whole) & 0xFF, 2, 16, QLatin1Char('0')).toUpper())
              : std::nullopt;
    check(station == expectedStation,
          QStringLiteral("station %1, expected %2").arg(Shown(station), Shown(expectedStation)));

    const auto list = initArr_Long(text);
    const auto expectedList = ExpectedList(text);
    check(list == expectedList, QStringLiteral("number list"));

    // The display form of a raw temperature reads back as the raw value.
    if (input.size() >= 2) {
        // High byte first, then read as signed: FF 9C is -100, to be shown as -10 with divisor 10
        // and as -1 with 100.
        const int raw = qint16(quint16(quint8(input[0]) << 8 | quint8(input[1])));
        for (int divisor : {10, 100}) {
            const QString shown = TemperatureText(raw, divisor, QLocale::c());
            if (raw == SensorFaultRaw) {
                check(shown == QStringLiteral("错误"), QStringLiteral("fault value shown as %1").arg(shown));
                continue;
            }
            // Plain notation without exponent or trailing zeros: 250 / 10 must read "25", not
            // "25.0".
            static const QRegularExpression general(
                QRegularExpression::anchoredPattern(QStringLiteral("-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?")));
            const auto back = ExpectedDecimal(shown, u'.');
            // lround absorbs the binary error of the way back: 0.29 * 100 comes out just below 29.
            check(general.match(shown).hasMatch() && shown != QLatin1String("-0") && back &&
                      std::lround(*back * divisor) == raw,
                  QStringLiteral("raw %1 / %2 shown as %3").arg(raw).arg(divisor).arg(shown));
        }
    }

    if (faults.isEmpty()) return {};
    return QStringLiteral("text %1: %2").arg(Hex(input.left(40)), faults.join(QStringLiteral("; ")));
}
