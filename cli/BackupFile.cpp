#include "cli/BackupFile.h"

#include "cli/CliOptions.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

const QString Format = QStringLiteral("krt6080e-backup");
const QStringList ParityNames = {"none", "odd", "even"};

[[noreturn]] void Bad(const QString& why) {
    throw CliFailure{ExitBadFile, CliText::tr("备份文件无效: %1").arg(why)};
}

// A whole number in low..high.
int WholeNumber(const QJsonValue& value, const QString& name, int low, int high) {
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || number < low || number > high)
        Bad(CliText::tr("%1 必须是 %2 到 %3 之间的整数").arg(name).arg(low).arg(high));
    return int(number);
}

QJsonArray EightValues(const QJsonObject& root, const QString& name) {
    const QJsonArray values = root.value(name).toArray();
    if (!root.value(name).isArray() || values.size() != ModuleChannels)
        Bad(CliText::tr("%1 必须是 8 个数的数组").arg(name));
    return values;
}

} // namespace

QByteArray BackupJson(const ModuleBackup& b) {
    QJsonArray offsets, bValues;
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        offsets.append(b.offsets[size_t(ch)] / 100.0);
        bValues.append(b.bValues[size_t(ch)]);
    }
    QJsonObject settings{{"station", b.station},
                         {"parity", ParityNames.value(b.parityCode)},
                         {"stop", QString::fromLatin1(StopCodeTexts[size_t(b.stopCode)])}};
    settings.insert("baud", b.baudCode ? QJsonValue(ModuleBaudRates[size_t(*b.baudCode)]) : QJsonValue());
    const QJsonObject root{{"format", Format},  {"version", BackupVersion}, {"time", b.time},
                           {"id", b.id},        {"settings", settings},     {"offsets", offsets},
                           {"bvalues", bValues}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ModuleBackup ParseBackup(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        Bad(CliText::tr("不是 JSON（第 %1 字节: %2）").arg(error.offset).arg(error.errorString()));
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value("format").toString() != Format)
        Bad(CliText::tr("不是 krt6080e 的备份文件"));
    if (!root.value("version").isDouble() || root.value("version").toDouble() != BackupVersion)
        Bad(CliText::tr("版本 %1 不受支持（本工具读版本 %2）")
                .arg(root.value("version").toVariant().toString())
                .arg(BackupVersion));

    ModuleBackup b;
    b.time = root.value("time").toString();
    b.id = quint16(WholeNumber(root.value("id"), "id", 0, 0xFFFF));
    const QJsonObject settings = root.value("settings").toObject();
    if (!root.value("settings").isObject()) Bad(CliText::tr("缺少 settings"));
    b.station = WholeNumber(settings.value("station"), "settings.station", 1, 247);
    const QJsonValue baud = settings.value("baud");
    if (!baud.isNull()) {
        const int rate = WholeNumber(baud, "settings.baud", 1, 1000000);
        if (ModuleBaudCode(rate) < 0 || !LineRates().contains(rate))
            Bad(CliText::tr("settings.baud %1 不是可用的波特率").arg(rate));
        b.baudCode = ModuleBaudCode(rate);
    }
    b.parityCode = int(ParityNames.indexOf(settings.value("parity").toString()));
    if (b.parityCode < 0) Bad(CliText::tr("settings.parity 必须是 none、odd 或 even"));
    b.stopCode = -1;
    for (size_t code = 0; code < StopCodeTexts.size(); ++code)
        if (settings.value("stop").toString() == QLatin1String(StopCodeTexts[code])) b.stopCode = int(code);
    if (b.stopCode < 0) Bad(CliText::tr("settings.stop 必须是 1.0、1.5 或 2.0"));

    const QJsonArray offsets = EightValues(root, "offsets"), bValues = EightValues(root, "bvalues");
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        const QJsonValue offset = offsets[ch];
        const auto word = offset.isDouble() ? ToRegisterWord(offset.toDouble() * 100) : std::nullopt;
        if (!word) Bad(CliText::tr("CH%1 的偏移值超出寄存器范围（-327.68 到 327.67）").arg(ch + 1));
        b.offsets[size_t(ch)] = qint16(*word);
        b.bValues[size_t(ch)] =
            quint16(WholeNumber(bValues[ch], CliText::tr("CH%1 的 B值").arg(ch + 1), 0, 0xFFFF));
    }
    return b;
}
