/*
 * Turns register words into shown text and typed text into register words. Offsets use the same
 * factor of 100 in both directions, so what is typed reads back alike up to rounding.
 */
#include "codec/ModuleMap.h"

#include "codec/NumberText.h"
#include <QCoreApplication>

namespace {
struct ModuleText {
    Q_DECLARE_TR_FUNCTIONS(ModuleText)
};
} // namespace

QString ModuleBaudText(int code) {
    // ModuleBaudRate returns 0 both outside the list and for an unsupported item, so the range is
    // tested first.
    if (code < 0 || code >= int(ModuleBaudRates.size())) return {};
    const int rate = ModuleBaudRate(code);
    return rate ? QString::number(rate) : ModuleText::tr("不支持");
}

QString TemperatureText(int raw, int divisor, const QLocale& locale) {
    // Compared before dividing; otherwise a fault would show as -204.8 at divisor 10.
    if (raw == SensorFaultRaw) return ModuleText::tr("错误");
    return FormatNumber(float(raw) / float(divisor), locale);
}

QString OffsetText(qint16 raw, const QLocale& locale) {
    return FormatNumber(float(raw) / 100.0f, locale);
}

QString BValueText(quint16 word) {
    return QString::number(word);
}

std::optional<qint32> WideOhms(quint16 high, quint16 low) {
    if (high >= 0x8000) return std::nullopt; // beyond a signed 32-bit value
    // High 0x0001 and low 0x86A0 give 100000.
    return qint32(quint32(high) << 16 | low);
}

std::optional<quint16> OffsetWord(const QString& text, const QLocale& locale) {
    const auto value = ParseDecimal(text, locale);
    // "1.5" becomes 150.
    return value ? ToRegisterWord(*value * 100) : std::nullopt;
}

std::optional<quint16> BValueWord(const QString& text, const QLocale& locale) {
    const auto value = ParseDecimal(text, locale);
    return value ? ToRegisterWord(*value) : std::nullopt;
}
