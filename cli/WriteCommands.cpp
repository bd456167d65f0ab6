// write, set, restart and reset: each write read back (or its echo compared) unless --no-verify.
#include "BuildSettings.h"
#include "cli/Commands.h"
#include "cli/Session.h"

namespace cli {

// "3=1.5" pairs, channels 1..8 each once, values turned into register words by the rule given.
QMap<int, quint16> ChannelValues(const QStringList& pairs, const QString& what,
                                 std::optional<quint16> (*word)(const QString&, const QLocale&)) {
    if (pairs.isEmpty()) Fail(ExitUsage, CliText::tr("缺少 CH=VALUE"));
    // Keyed by channel, so callers walk the values in channel order, whatever order the pairs were
    // typed in.
    QMap<int, quint16> values;
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        bool ok = false;
        // A missing "=" gives -1 and an empty channel ("=1.5") gives 0; both leave ok false and
        // end in the message below.
        const int ch = equals > 0 ? pair.left(equals).trimmed().toInt(&ok) : 0;
        if (!ok) Fail(ExitUsage, CliText::tr("参数必须是 CH=VALUE: \"%1\"").arg(pair));
        if (ch < 1 || ch > ModuleChannels)
            Fail(ExitUsage, CliText::tr("通道号必须在 1 到 8 之间: %1").arg(ch));
        if (values.contains(ch)) Fail(ExitUsage, CliText::tr("通道 %1 给出了两次").arg(ch));
        // Only the first "=" splits the pair: "3=1=5" hands "1=5" to the rule.
        const auto w = word(pair.mid(equals + 1), Plain);
        if (!w)
            Fail(ExitUsage, CliText::tr("CH%1 的%2不是数字或超出寄存器范围: \"%3\"")
                                .arg(ch)
                                .arg(what, pair.mid(equals + 1)));
        values.insert(ch, *w);
    }
    return values;
}

void Write(Session& s, Output& out) {
    const CliOptions& o = s.options();
    const QString what = o.words.value(1);
    if (what != "offset" && what != "bvalue") Fail(ExitUsage, CliText::tr("write 需要 offset 或 bvalue"));
    const bool offsets = what == "offset";
    // The pairs are parsed before connect, so a typing error ends the command before the module is
    // involved.
    const QMap<int, quint16> values =
        ChannelValues(o.words.mid(2), offsets ? CliText::tr("偏移值") : CliText::tr("B值"),
                      offsets ? &OffsetWord : &BValueWord);
    s.connect();
    s.writeChannels(offsets ? ModuleReg::Offset : ModuleReg::BValue, values,
                    offsets ? CliText::tr("偏移值") : CliText::tr("B值"), offsets);
    QJsonArray written;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The output is made from the register word, not the typed text: an offset typed as 1.234
        // becomes word 123, and the JSON gets 1.23.
        const QString text = offsets ? OffsetText(Signed(it.value()), Plain) : BValueText(it.value());
        out.line(QStringLiteral("%1\t%2").arg(ChannelName(it.key()), text));
        written.append(
            QJsonObject{{"channel", it.key()},
                        {offsets ? "offset" : "bvalue",
                         offsets ? Number(Signed(it.value()) / 100.0, 2) : Number(it.value(), 0)}});
    }
    out.json().insert("written", written);
    // This follows from the option alone; writeChannels hands back no result here.
    out.json().insert("verified", !o.noVerify);
}

// The position in the list is the module's code: "1" and "1.0" give 0, "1.5" gives 1, "2" and
// "2.0" give 2. The match is exact apart from outer spaces, so "2.00" gives -1.
int StopCode(const QString& text) {
    const int code = QStringList{"1", "1.5", "2"}.indexOf(text.trimmed());
    return code >= 0 ? code : QStringList{"1.0", "1.5", "2.0"}.indexOf(text.trimmed());
}

void Set(Session& s, Output& out) {
    const CliOptions& o = s.options();
    // value() returns an empty string past the end of the list, so both words can be read before
    // their count is checked.
    const QString what = o.words.value(1), value = o.words.value(2);
    if (o.words.size() != 3)
        Fail(ExitUsage, CliText::tr("set 需要两个参数: station N | baud RATE | parity P | stop S"));
    quint16 reg = 0, word = 0;
    QString name, shown = value;
    if (what == "station") {
        bool ok = false;
        const int station = value.toInt(&ok);
        // Modbus gives single devices the addresses 1 to 247; 0 is the broadcast address, which no
        // device answers.
        if (!ok || station < 1 || station > 247)
            Fail(ExitUsage, StationRule(QStringLiteral("set station"), value));
        reg = ModuleReg::Station, word = quint16(station), name = CliText::tr("站地址");
    } else if (what == "baud") {
        bool ok = false;
        const int rate = value.toInt(&ok);
        // Only rates this tool can open: the module set to 43000 or 56000 could not be reached again.
        if (!ok || !SettableRates().contains(rate))
            Fail(ExitUsage,
                 CliText::tr("波特率不在表中: \"%1\"（可用: %2）").arg(value, RatesText(SettableRates())));
        // The code is the rate's index in ModuleBaudRates: 9600 becomes 5. SettableRates must hold
        // only rates from that table, because the -1 for any other would turn into the word 65535.
        reg = ModuleReg::BaudCode, word = quint16(ModuleBaudCode(rate)), name = CliText::tr("波特率代码");
    } else if (what == "parity") {
        // The order of this list is the code, the same as in ParityCodeTexts: none 0, odd 1, even
        // 2.
        const int code = QStringList{"none", "odd", "even"}.indexOf(value.toLower());
        if (code < 0) Fail(ExitUsage, CliText::tr("校验必须是 none、odd 或 even: \"%1\"").arg(value));
        reg = ModuleReg::ParityCode, word = quint16(code), name = CliText::tr("校验代码");
    } else if (what == "stop") {
        const int code = StopCode(value);
        if (code < 0) Fail(ExitUsage, CliText::tr("停止位必须是 1、1.5 或 2: \"%1\"").arg(value));
        reg = ModuleReg::StopCode, word = quint16(code), name = CliText::tr("停止位代码");
    } else {
        Fail(ExitUsage, CliText::tr("set 需要 station、baud、parity 或 stop"));
    }
    s.connect();
    // The last argument is true for the list codes and false for the station, the same split as
    // SettingChange::lowByte.
    s.writeSetting(reg, word, name, what != "station");
    out.line(QStringLiteral("%1 = %2").arg(what, shown));
    // The module keeps answering by its old settings until it restarts.
    out.line(CliText::tr("模块重启后才使用新的设置（krt6080e-cli restart）"));
    out.json().insert("takes_effect", QStringLiteral("restart"));
    // The station goes out as a number, the other settings as the text typed, with the register
    // word beside them: "set baud 9600" gives baud "9600" and code 5.
    out.json().insert(what, what == "station" ? QJsonValue(int(word)) : QJsonValue(shown));
    out.json().insert("code", word);
    out.json().insert("verified", !o.noVerify);
}

// The restart and the reset: a guard value written; the echo shows that the module took it.
namespace {
// Shared body of Restart and Reset, which differ only in register, guard value and messages. The
// command's own name is the first word, so a count of one means no arguments.
void Guarded(Session& s, Output& out, bool reset) {
    if (s.options().words.size() != 1)
        Fail(ExitUsage, CliText::tr("%1 不带参数").arg(s.options().words.front()));
    s.connect();
    const QByteArray pdu = reset ? WriteOnePdu(ModuleReg::Reset, BuildSettings::ResetGuard)
                                 : WriteOnePdu(ModuleReg::Restart, BuildSettings::RestartGuard);
    bool echoed = true;
    // Without verification a missing echo is no error: it only changes the message from done to
    // sent. An exception reply is still handed to FailOnException.
    if (s.options().noVerify) {
        const Exchange e = s.link().exchange(quint8(s.options().station), pdu);
        FailOnException(e, s.options().station);
        echoed = e.ok();
    } else {
        // echoed keeps its initial true on this path, so ask must not return normally when the
        // echo did not come.
        s.ask(pdu, s.options().station);
    }
    out.line(reset ? (echoed ? CliText::tr("复位成功") : CliText::tr("已发送复位命令"))
                   : (echoed ? CliText::tr("模块已重启") : CliText::tr("已发送重启命令")));
    out.json().insert("echoed", echoed);
}
} // namespace

void Restart(Session& s, Output& out) {
    Guarded(s, out, false);
}

void Reset(Session& s, Output& out) {
    Guarded(s, out, true);
}

} // namespace cli
