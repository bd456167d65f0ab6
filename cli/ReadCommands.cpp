// ports and read: the port list, and every read the window offers, decoded by its rules.
#include "cli/Commands.h"
#include "cli/Session.h"
#include "serial/PortOpen.h"
#include "serial/ProblemText.h"

namespace cli {

// The port list's reasons, as the window's tooltips give them.
void Ports(Session&, Output& out) {
    // One name per kind, in the order of the enum.
    static const char* const kinds[] = {"missing",        "permission",       "busy",        "exclusive",
                                        "failed",         "unsupported_rate", "bad_address", "host_not_found",
                                        "refused",        "connect_timeout",  "dropped",     "not_rfc2217",
                                        "setting_refused"};
    // Ties the length of the table to SettingRefused, because the problem's kind is used below as
    // an index into it. A kind put in the middle of the enum needs its name at the same place
    // here.
    static_assert(std::size(kinds) == PortProblem::SettingRefused + 1);
    QJsonArray list;
    const PortScan scan = ScanPorts();
    // A message about the ports file does not end the command; the ports that the scan holds are
    // still listed.
    if (const QString file = PortsFileMessage(scan); !file.isEmpty()) PrintError(file);
    for (auto it = scan.ports.begin(); it != scan.ports.end(); ++it) {
        const auto problem = CheckPort(it.value());
        out.line(QStringLiteral("COM%1\t%2")
                     .arg(it.key())
                     .arg(problem ? ProblemSummary(*problem) : it.value() + CliText::tr("：可以打开")));
        // "opens" is in each entry, while "problem" and "reason" are added just for a port that
        // CheckPort objects to.
        QJsonObject entry{
            {"port", QStringLiteral("COM%1").arg(it.key())}, {"device", it.value()}, {"opens", !problem}};
        if (problem) {
            entry.insert("problem", QString::fromLatin1(kinds[problem->kind]));
            entry.insert("reason", ProblemSummary(*problem));
        }
        list.append(entry);
    }
    // An empty scan is no failure: the text says so, with the scan's explanation if there is one,
    // and the JSON gets an empty array.
    if (scan.ports.isEmpty()) {
        const QString found = NothingUsableFound(scan);
        out.line(found.isEmpty() ? CliText::tr("未发现串口!") : CliText::tr("未发现串口!\n") + found);
    }
    out.json().insert("ports", list);
}

// Reads one word per channel from one of two registers; the divisor must match the register
// chosen. Raw 253 in tenths is 25.3, and raw 2534 in hundredths is 25.34.
void ReadTemperatures(Session& s, Output& out, bool hundredths) {
    const int divisor = hundredths ? 100 : 10;
    const QList<quint16> words =
        s.read(hundredths ? ModuleReg::FineTemperature : ModuleReg::Temperature, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        const int raw = Signed(words[ch - 1]);
        // The fault marker is compared before scaling, since divided it would look like a
        // temperature. The JSON then has a null value with fault true, and still gives the raw
        // number.
        const bool fault = raw == SensorFaultRaw;
        out.line(ChannelName(ch) + u'\t' +
                 (s.options().raw ? QString::number(raw) : TemperatureText(raw, divisor, Plain)));
        channels.append(
            QJsonObject{{"channel", ch},
                        {"value", fault ? QJsonValue() : Number(double(raw) / divisor, hundredths ? 2 : 1)},
                        {"fault", fault},
                        {"raw", raw}});
    }
    out.json().insert("unit", QStringLiteral("°C"));
    out.json().insert("resolution", hundredths ? 0.01 : 0.1);
    out.json().insert("channels", channels);
}

// The wide form takes two words per channel, so channel 3 is built from words[4] and words[5]; the
// plain form takes one, words[2] for the same channel.
void ReadResistances(Session& s, Output& out, bool high) {
    const QList<quint16> words = high ? s.read(ModuleReg::WideResistance, 2 * ModuleChannels)
                                      : s.read(ModuleReg::Resistance, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        // A wide value of 2^31 or more has no number, as the window leaves its box empty.
        const std::optional<qint32> ohms =
            high ? WideOhms(words[2 * ch - 2], words[2 * ch - 1]) : std::optional<qint32>(words[ch - 1]);
        // value_or(0) never shows a made-up zero, as it is reached after the test of ohms; a
        // missing value is empty text here and null in the JSON.
        QString text = ohms ? QString::number(ohms.value_or(0)) : QString();
        // The raw option changes the printed line alone, showing both words of a wide value; the
        // JSON keeps its ohms.
        if (s.options().raw)
            text = high ? QStringLiteral("%1 %2").arg(words[2 * ch - 2]).arg(words[2 * ch - 1])
                        : QString::number(words[ch - 1]);
        out.line(ChannelName(ch) + u'\t' + text);
        channels.append(QJsonObject{{"channel", ch},
                                    {"ohms", ohms ? QJsonValue(double(ohms.value_or(0))) : QJsonValue()}});
    }
    out.json().insert("unit", QStringLiteral("Ω"));
    out.json().insert("channels", channels);
}

// Both tables have one word per channel but differ in sign and scale: an offset is signed and in
// hundredths, so raw -150 becomes -1.5, while a B value is unsigned and taken as it is.
void ReadCalibration(Session& s, Output& out, bool offsets) {
    const QList<quint16> words = s.read(offsets ? ModuleReg::Offset : ModuleReg::BValue, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        const quint16 w = words[ch - 1];
        QString text = offsets ? OffsetText(Signed(w), Plain) : BValueText(w);
        if (s.options().raw) text = QString::number(offsets ? Signed(w) : w);
        out.line(ChannelName(ch) + u'\t' + text);
        channels.append(QJsonObject{
            {"channel", ch},
            {offsets ? "offset" : "bvalue", offsets ? Number(Signed(w) / 100.0, 2) : Number(w, 0)},
            {"raw", offsets ? int(Signed(w)) : int(w)}});
    }
    out.json().insert("channels", channels);
}

// Prints settings that were already read and needs no session. The JSON gives each code beside its
// meaning, so a code without a known meaning is still reported: its meaning is null and its number
// stays.
void ShowSettings(Output& out, const Settings& m, bool raw) {
    // A code that has no baud text is shown as unknown in place of an empty field.
    const QString baud =
        ModuleBaudText(m.baudCode).isEmpty() ? CliText::tr("未知") : ModuleBaudText(m.baudCode);
    if (raw) {
        out.line(CliText::tr("站地址: %1\n波特率代码: %2\n校验代码: %3\n停止位代码: %4")
                     .arg(m.station)
                     .arg(m.baudCode)
                     .arg(m.parityCode)
                     .arg(m.stopCode));
    } else {
        out.line(
            CliText::tr("站地址: %1\n波特率: %2\n校验: %3\n停止位: %4")
                .arg(m.station)
                .arg(baud, CodeText(ParityCodeTexts, m.parityCode), CodeText(StopCodeTexts, m.stopCode)));
    }
    // A rate of 0 stands for a code without one and becomes null, not a baud rate of 0.
    const int rate = ModuleBaudRate(m.baudCode);
    QJsonObject& j = out.json();
    j.insert("station", m.station);
    j.insert("baud", rate ? QJsonValue(rate) : QJsonValue());
    j.insert("baud_code", m.baudCode);
    // Codes 0 to 2 are given as text here; a parity code of 3 gives "parity" null and
    // "parity_code" 3. The stop bits below follow the same rule.
    j.insert("parity",
             m.parityCode < 3 ? QJsonValue(CodeText(ParityCodeTexts, m.parityCode).toLower()) : QJsonValue());
    j.insert("parity_code", m.parityCode);
    j.insert("stop", m.stopCode < 3 ? QJsonValue(CodeText(StopCodeTexts, m.stopCode)) : QJsonValue());
    j.insert("stop_code", m.stopCode);
}

// Checks the arguments first and connects afterwards, so a usage error is reported before
// s.connect is called. The helpers that take the session rely on that one connect and do not make
// their own.
void Read(Session& s, Output& out) {
    const CliOptions& o = s.options();
    // value(1) returns a default string when the word is missing, where operator[] would read out
    // of range; the check below then reports the usage error.
    const QString what = o.words.value(1);
    static const QStringList things = {"temps", "ntc", "offsets", "bvalues", "settings", "id", "module-temp"};
    if (!things.contains(what) || o.words.size() != 2)
        Fail(ExitUsage, CliText::tr("read 需要一个参数: %1").arg(things.join(QStringLiteral(" | "))));
    // An option that does not fit the thing read is refused, not ignored, so a user does not take
    // tenths for hundredths.
    if (o.hundredths && what != "temps") Fail(ExitUsage, CliText::tr("--hundredths 只用于 read temps"));
    if (o.high && what != "ntc") Fail(ExitUsage, CliText::tr("--high 只用于 read ntc"));
    s.connect();
    out.json().insert("station", o.station);
    if (what == "temps")
        ReadTemperatures(s, out, o.hundredths);
    else if (what == "ntc")
        ReadResistances(s, out, o.high);
    else if (what == "offsets" || what == "bvalues")
        ReadCalibration(s, out, what == "offsets");
    else if (what == "settings")
        ShowSettings(out, ReadSettings(s), o.raw);
    else if (what == "id") {
        const quint16 id = s.readOne(ModuleReg::RandomNumber);
        out.line(QStringLiteral("ID: %1").arg(id));
        out.json().insert("id", id);
    } else {
        // The module's own temperature is in tenths, raw 312 being 31.2, and uses the same fault
        // marker as the channels.
        const int raw = Signed(s.readOne(ModuleReg::ModuleTemperature));
        out.line(
            CliText::tr("模块温度: %1").arg(o.raw ? QString::number(raw) : TemperatureText(raw, 10, Plain)));
        out.json().insert("value", raw == SensorFaultRaw ? QJsonValue() : Number(raw / 10.0, 1));
        out.json().insert("fault", raw == SensorFaultRaw);
        out.json().insert("raw", raw);
    }
}

} // namespace cli
