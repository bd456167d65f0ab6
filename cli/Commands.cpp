#include "cli/Commands.h"

#include "BuildSettings.h"
#include "cli/BackupFile.h"
#include "cli/CliOptions.h"
#include "cli/RtuLink.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "codec/ReplyFeedback.h"
#include "serial/PortCheck.h"
#include "serial/PortMap.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSerialPort>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

const QLocale Plain = QLocale::c(); // output for scripts: a point as decimal separator everywhere

void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text) {
    std::fprintf(stderr, "krt6080e-cli: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

[[noreturn]] void Fail(int code, const QString& message) {
    throw CliFailure{code, message};
}

void FailOnException(const Exchange& e, int station) {
    if (e.outcome == Exchange::Outcome::Exception)
        Fail(ExitException, QStringLiteral("站 %1 异常应答: %2").arg(station).arg(ExceptionLine(e.reply)));
}

qint16 Signed(quint16 word) {
    return qint16(word);
}

QString ChannelName(int ch) {
    return QStringLiteral("CH%1").arg(ch);
}

// "3=1.5" pairs, channels 1..8 each once, values turned into register words by the rule given.
QMap<int, quint16> ChannelValues(const QStringList& pairs, const char* what,
                                 std::optional<quint16> (*word)(const QString&, const QLocale&)) {
    if (pairs.isEmpty()) Fail(ExitUsage, QStringLiteral("缺少 CH=VALUE"));
    QMap<int, quint16> values;
    for (const QString& pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        bool ok = false;
        const int ch = equals > 0 ? pair.left(equals).trimmed().toInt(&ok) : 0;
        if (!ok) Fail(ExitUsage, QStringLiteral("参数必须是 CH=VALUE: \"%1\"").arg(pair));
        if (ch < 1 || ch > ModuleChannels)
            Fail(ExitUsage, QStringLiteral("通道号必须在 1 到 8 之间: %1").arg(ch));
        if (values.contains(ch)) Fail(ExitUsage, QStringLiteral("通道 %1 给出了两次").arg(ch));
        const auto w = word(pair.mid(equals + 1), Plain);
        if (!w)
            Fail(ExitUsage, QStringLiteral("CH%1 的%2不是数字或超出寄存器范围: \"%3\"")
                                .arg(ch)
                                .arg(QString::fromUtf8(what), pair.mid(equals + 1)));
        values.insert(ch, *w);
    }
    return values;
}

class Session {
public:
    explicit Session(const CliOptions& o) : o_(o), link_(o.verbose ? stderr : nullptr) {}

    const CliOptions& options() const { return o_; }
    RtuLink& link() { return link_; }

    static QString DeviceOf(const QString& port) {
        if (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int number = port.mid(3).toInt(&ok);
            const QString device = ok ? DeviceForPort(number) : QString();
            if (device.isEmpty())
                Fail(ExitPort, QStringLiteral("端口 %1 不存在（COM 映射中没有这个编号）").arg(port));
            return device;
        }
        return port;
    }

    void connect(int defaultTimeout = 300, int defaultRetries = 2) {
        const QString device = DeviceOf(o_.port);
        if (const auto problem = link_.open(device, o_.line))
            Fail(ExitPort, ProblemMessage(o_.port, *problem));
        link_.setTimeoutMs(o_.timeoutMs.value_or(defaultTimeout));
        link_.setRetries(o_.retries.value_or(defaultRetries));
    }

    Exchange ask(const QByteArray& pdu, int station) {
        Exchange e = link_.exchange(quint8(station), pdu);
        FailOnException(e, station);
        if (!e.ok())
            Fail(ExitNoAnswer,
                 QStringLiteral("站 %1 %2（共试 %3 次）").arg(station).arg(e.problem).arg(e.tries));
        return e;
    }

    QList<quint16> read(quint16 first, int count, std::optional<int> station = {}) {
        const Exchange e = ask(ReadPdu(first, quint16(count)), station.value_or(o_.station));
        QList<quint16> words;
        for (int i = 0; i < count; ++i)
            words.append(e.word(i));
        return words;
    }

    quint16 readOne(quint16 reg) { return read(reg, 1).front(); }

    // Eight channels' registers from first: one request when all eight are written, single writes
    // otherwise; then read back and compared.
    void writeChannels(quint16 first, const QMap<int, quint16>& values, const char* what, bool asSigned) {
        if (values.size() == ModuleChannels)
            ask(WriteManyPdu(first, values.values()), o_.station);
        else
            for (auto it = values.begin(); it != values.end(); ++it)
                ask(WriteOnePdu(quint16(first + it.key() - 1), it.value()), o_.station);
        if (o_.noVerify) return;
        const QList<quint16> back = read(first, ModuleChannels);
        for (auto it = values.begin(); it != values.end(); ++it)
            if (back[it.key() - 1] != it.value()) {
                const auto shown = [&](quint16 w) {
                    return asSigned ? OffsetText(Signed(w), Plain) : BValueText(w);
                };
                Fail(ExitVerify,
                     QStringLiteral("CH%1 的%2读回为 %3，写入的是 %4")
                         .arg(it.key())
                         .arg(QString::fromUtf8(what), shown(back[it.key() - 1]), shown(it.value())));
            }
    }

    // One register written and read back; the low byte only for the list codes.
    void writeSetting(quint16 reg, quint16 value, const QString& name, bool lowByte) {
        ask(WriteOnePdu(reg, value), o_.station);
        if (o_.noVerify) return;
        quint16 back = readOne(reg);
        if (lowByte) back &= 0xFF;
        if (back != value)
            Fail(ExitVerify, QStringLiteral("%1读回为 %2，写入的是 %3").arg(name).arg(back).arg(value));
    }

private:
    const CliOptions& o_;
    RtuLink link_;
};

// Output: lines on stdout, or one JSON document at the end.
class Output {
public:
    explicit Output(const CliOptions& o) : o_(o) {}
    void line(const QString& text) {
        if (!o_.json && !o_.quiet) Print(text + u'\n');
    }
    QJsonObject& json() { return root_; }
    void finish() {
        if (o_.json && !o_.quiet)
            Print(QString::fromUtf8(QJsonDocument(root_).toJson(QJsonDocument::Indented)));
    }

private:
    const CliOptions& o_;
    QJsonObject root_;
};

QJsonValue Number(double value) {
    return QJsonValue(value);
}

// ---- ports -------------------------------------------------------------------------------------

// The port list's reasons, as the window's tooltips give them.
void Ports(Output& out) {
    static const char* const kinds[] = {"missing", "permission", "busy", "failed", "unsupported_rate"};
    QJsonArray list;
    const PortScan scan = ScanPorts();
    if (const QString file = PortsFileMessage(scan); !file.isEmpty()) PrintError(file);
    for (auto it = scan.ports.begin(); it != scan.ports.end(); ++it) {
        const auto problem = CheckPort(it.value());
        out.line(QStringLiteral("COM%1\t%2")
                     .arg(it.key())
                     .arg(problem ? ProblemSummary(*problem) : it.value() + QStringLiteral("：可以打开")));
        QJsonObject entry{
            {"port", QStringLiteral("COM%1").arg(it.key())}, {"device", it.value()}, {"opens", !problem}};
        if (problem) {
            entry.insert("problem", QString::fromLatin1(kinds[problem->kind]));
            entry.insert("reason", ProblemSummary(*problem));
        }
        list.append(entry);
    }
    if (scan.ports.isEmpty()) {
        const QString found = NothingUsableFound(scan);
        out.line(found.isEmpty() ? QStringLiteral("未发现串口!") : QStringLiteral("未发现串口!\n") + found);
    }
    out.json().insert("ports", list);
}

// ---- read --------------------------------------------------------------------------------------

void ReadTemperatures(Session& s, Output& out, bool hundredths) {
    const int divisor = hundredths ? 100 : 10;
    const QList<quint16> words =
        s.read(hundredths ? ModuleReg::FineTemperature : ModuleReg::Temperature, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        const int raw = Signed(words[ch - 1]);
        const bool fault = raw == SensorFaultRaw;
        out.line(ChannelName(ch) + u'\t' +
                 (s.options().raw ? QString::number(raw) : TemperatureText(raw, divisor, Plain)));
        channels.append(QJsonObject{{"channel", ch},
                                    {"value", fault ? QJsonValue() : Number(double(raw) / divisor)},
                                    {"fault", fault},
                                    {"raw", raw}});
    }
    out.json().insert("unit", QStringLiteral("°C"));
    out.json().insert("resolution", hundredths ? 0.01 : 0.1);
    out.json().insert("channels", channels);
}

void ReadResistances(Session& s, Output& out, bool high) {
    const QList<quint16> words = high ? s.read(ModuleReg::WideResistance, 2 * ModuleChannels)
                                      : s.read(ModuleReg::Resistance, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        // A wide value of 2^31 or more has no number, as the window leaves its box empty.
        const std::optional<qint32> ohms =
            high ? WideOhms(words[2 * ch - 2], words[2 * ch - 1]) : std::optional<qint32>(words[ch - 1]);
        QString text = ohms ? QString::number(ohms.value_or(0)) : QString();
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

void ReadCalibration(Session& s, Output& out, bool offsets) {
    const QList<quint16> words = s.read(offsets ? ModuleReg::Offset : ModuleReg::BValue, ModuleChannels);
    QJsonArray channels;
    for (int ch = 1; ch <= ModuleChannels; ++ch) {
        const quint16 w = words[ch - 1];
        QString text = offsets ? OffsetText(Signed(w), Plain) : BValueText(w);
        if (s.options().raw) text = QString::number(offsets ? Signed(w) : w);
        out.line(ChannelName(ch) + u'\t' + text);
        channels.append(
            QJsonObject{{"channel", ch},
                        {offsets ? "offset" : "bvalue", offsets ? Number(Signed(w) / 100.0) : Number(w)},
                        {"raw", offsets ? int(Signed(w)) : int(w)}});
    }
    out.json().insert("channels", channels);
}

struct Settings {
    int station, baudCode, parityCode, stopCode;
};

Settings ReadSettings(Session& s) {
    return {s.readOne(ModuleReg::Station), s.readOne(ModuleReg::BaudCode) & 0xFF,
            s.readOne(ModuleReg::ParityCode) & 0xFF, s.readOne(ModuleReg::StopCode) & 0xFF};
}

QString CodeText(const std::array<const char*, 3>& texts, int code) {
    return code >= 0 && code < 3 ? QString::fromLatin1(texts[size_t(code)]) : QStringLiteral("未知");
}

void ShowSettings(Output& out, const Settings& m, bool raw) {
    const QString baud =
        ModuleBaudText(m.baudCode).isEmpty() ? QStringLiteral("未知") : ModuleBaudText(m.baudCode);
    if (raw) {
        out.line(QStringLiteral("站地址: %1\n波特率代码: %2\n校验代码: %3\n停止位代码: %4")
                     .arg(m.station)
                     .arg(m.baudCode)
                     .arg(m.parityCode)
                     .arg(m.stopCode));
    } else {
        out.line(
            QStringLiteral("站地址: %1\n波特率: %2\n校验: %3\n停止位: %4")
                .arg(m.station)
                .arg(baud, CodeText(ParityCodeTexts, m.parityCode), CodeText(StopCodeTexts, m.stopCode)));
    }
    const int rate = m.baudCode < int(ModuleBaudRates.size()) ? ModuleBaudRates[size_t(m.baudCode)] : 0;
    QJsonObject& j = out.json();
    j.insert("station", m.station);
    j.insert("baud", rate ? QJsonValue(rate) : QJsonValue());
    j.insert("baud_code", m.baudCode);
    j.insert("parity",
             m.parityCode < 3 ? QJsonValue(CodeText(ParityCodeTexts, m.parityCode).toLower()) : QJsonValue());
    j.insert("parity_code", m.parityCode);
    j.insert("stop", m.stopCode < 3 ? QJsonValue(CodeText(StopCodeTexts, m.stopCode)) : QJsonValue());
    j.insert("stop_code", m.stopCode);
}

void Read(Session& s, Output& out) {
    const CliOptions& o = s.options();
    const QString what = o.words.value(1);
    static const QStringList things = {"temps", "ntc", "offsets", "bvalues", "settings", "id", "module-temp"};
    if (!things.contains(what) || o.words.size() != 2)
        Fail(ExitUsage, QStringLiteral("read 需要一个参数: %1").arg(things.join(QStringLiteral(" | "))));
    if (o.hundredths && what != "temps") Fail(ExitUsage, QStringLiteral("--hundredths 只用于 read temps"));
    if (o.high && what != "ntc") Fail(ExitUsage, QStringLiteral("--high 只用于 read ntc"));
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
        const int raw = Signed(s.readOne(ModuleReg::ModuleTemperature));
        out.line(QStringLiteral("模块温度: %1")
                     .arg(o.raw ? QString::number(raw) : TemperatureText(raw, 10, Plain)));
        out.json().insert("value", raw == SensorFaultRaw ? QJsonValue() : Number(raw / 10.0));
        out.json().insert("fault", raw == SensorFaultRaw);
        out.json().insert("raw", raw);
    }
}

// ---- write, set, restart, reset ----------------------------------------------------------------

void Write(Session& s, Output& out) {
    const CliOptions& o = s.options();
    const QString what = o.words.value(1);
    if (what != "offset" && what != "bvalue") Fail(ExitUsage, QStringLiteral("write 需要 offset 或 bvalue"));
    const bool offsets = what == "offset";
    const QMap<int, quint16> values =
        ChannelValues(o.words.mid(2), offsets ? "偏移值" : "B值", offsets ? &OffsetWord : &BValueWord);
    s.connect();
    s.writeChannels(offsets ? ModuleReg::Offset : ModuleReg::BValue, values, offsets ? "偏移值" : "B值",
                    offsets);
    QJsonArray written;
    for (auto it = values.begin(); it != values.end(); ++it) {
        const QString text = offsets ? OffsetText(Signed(it.value()), Plain) : BValueText(it.value());
        out.line(QStringLiteral("%1\t%2").arg(ChannelName(it.key()), text));
        written.append(QJsonObject{{"channel", it.key()},
                                   {offsets ? "offset" : "bvalue",
                                    offsets ? Number(Signed(it.value()) / 100.0) : Number(it.value())}});
    }
    out.json().insert("written", written);
    out.json().insert("verified", !o.noVerify);
}

int StopCode(const QString& text) {
    const int code = QStringList{"1", "1.5", "2"}.indexOf(text.trimmed());
    return code >= 0 ? code : QStringList{"1.0", "1.5", "2.0"}.indexOf(text.trimmed());
}

void Set(Session& s, Output& out) {
    const CliOptions& o = s.options();
    const QString what = o.words.value(1), value = o.words.value(2);
    if (o.words.size() != 3)
        Fail(ExitUsage, QStringLiteral("set 需要两个参数: station N | baud RATE | parity P | stop S"));
    quint16 reg = 0, word = 0;
    QString name, shown = value;
    if (what == "station") {
        bool ok = false;
        const int station = value.toInt(&ok);
        if (!ok || station < 1 || station > 247)
            Fail(ExitUsage, QStringLiteral("站地址必须在 1 到 247 之间: %1").arg(value));
        reg = ModuleReg::Station, word = quint16(station), name = QStringLiteral("站地址");
    } else if (what == "baud") {
        bool ok = false;
        const int rate = value.toInt(&ok);
        // Only rates this tool can open: the module set to 43000 or 56000 could not be reached again.
        if (!ok || ModuleBaudCode(rate) < 0 || !LineRates().contains(rate))
            Fail(
                ExitUsage,
                QStringLiteral("波特率不在表中: \"%1\"（可用: 1200 2400 4800 9600 19200 38400 57600 115200）")
                    .arg(value));
        reg = ModuleReg::BaudCode, word = quint16(ModuleBaudCode(rate)), name = QStringLiteral("波特率代码");
    } else if (what == "parity") {
        const int code = QStringList{"none", "odd", "even"}.indexOf(value.toLower());
        if (code < 0) Fail(ExitUsage, QStringLiteral("校验必须是 none、odd 或 even: \"%1\"").arg(value));
        reg = ModuleReg::ParityCode, word = quint16(code), name = QStringLiteral("校验代码");
    } else if (what == "stop") {
        const int code = StopCode(value);
        if (code < 0) Fail(ExitUsage, QStringLiteral("停止位必须是 1、1.5 或 2: \"%1\"").arg(value));
        reg = ModuleReg::StopCode, word = quint16(code), name = QStringLiteral("停止位代码");
    } else {
        Fail(ExitUsage, QStringLiteral("set 需要 station、baud、parity 或 stop"));
    }
    s.connect();
    s.writeSetting(reg, word, name, what != "station");
    out.line(QStringLiteral("%1 = %2").arg(what, shown));
    out.json().insert(what, what == "station" ? QJsonValue(int(word)) : QJsonValue(shown));
    out.json().insert("code", word);
    out.json().insert("verified", !o.noVerify);
}

// The restart and the reset: a guard value written; the echo shows that the module took it.
void Guarded(Session& s, Output& out, bool reset) {
    if (s.options().words.size() != 1)
        Fail(ExitUsage, QStringLiteral("%1 不带参数").arg(s.options().words.front()));
    s.connect();
    const QByteArray pdu = reset ? WriteOnePdu(ModuleReg::Reset, BuildSettings::ResetGuard)
                                 : WriteOnePdu(ModuleReg::Restart, BuildSettings::RestartGuard);
    bool echoed = true;
    if (s.options().noVerify) {
        const Exchange e = s.link().exchange(quint8(s.options().station), pdu);
        FailOnException(e, s.options().station);
        echoed = e.ok();
    } else {
        s.ask(pdu, s.options().station);
    }
    out.line(reset ? (echoed ? QStringLiteral("复位成功") : QStringLiteral("已发送复位命令"))
                   : (echoed ? QStringLiteral("模块已重启") : QStringLiteral("已发送重启命令")));
    out.json().insert("echoed", echoed);
}

// ---- scan --------------------------------------------------------------------------------------

void Scan(const CliOptions& o, Output& out) {
    QList<std::pair<QString, QString>> ports; // name, device
    if (o.ports) {
        for (int port : *o.ports) {
            const QString device = DeviceForPort(port);
            if (device.isEmpty())
                Fail(ExitPort, QStringLiteral("端口 COM%1 不存在（COM 映射中没有这个编号）").arg(port));
            ports.append({QStringLiteral("COM%1").arg(port), device});
        }
    } else if (!o.port.isEmpty()) {
        ports.append({o.port, Session::DeviceOf(o.port)});
    } else {
        const QMap<int, QString> map = PortMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            ports.append({QStringLiteral("COM%1").arg(it.key()), it.value()});
    }
    const QList<int> bauds = o.bauds.value_or(LineRates());
    QList<int> stations = o.stations.value_or(QList<int>());
    if (stations.isEmpty())
        for (int n = 1; n <= 247; ++n)
            stations.append(n);

    QJsonArray found;
    int opened = 0;
    for (const auto& [name, device] : ports) {
        RtuLink link(o.verbose ? stderr : nullptr);
        LineSettings line = o.line;
        line.baud = bauds.front();
        if (const auto problem = link.open(device, line)) {
            PrintError(ProblemMessage(name, *problem));
            continue;
        }
        ++opened;
        link.setTimeoutMs(o.timeoutMs.value_or(50));
        link.setRetries(o.retries.value_or(0));
        for (int baud : bauds) {
            if (!link.setBaud(baud)) {
                PrintError(QStringLiteral("端口 %1 不接受波特率 %2").arg(name).arg(baud));
                continue;
            }
            for (int station : stations) {
                const Exchange e = link.exchange(quint8(station), ReadPdu(ModuleReg::Station, 1));
                if (e.outcome != Exchange::Outcome::Reply && e.outcome != Exchange::Outcome::Exception)
                    continue;
                out.line(QStringLiteral("%1\t%2\t%3\t站 %4%5")
                             .arg(name, device)
                             .arg(baud)
                             .arg(station)
                             .arg(e.ok() ? QString() : QStringLiteral("\t") + ExceptionLine(e.reply)));
                found.append(
                    QJsonObject{{"port", name}, {"device", device}, {"baud", baud}, {"station", station}});
            }
        }
    }
    out.json().insert("found", found);
    out.line(QStringLiteral("找到 %1 个模块").arg(found.size()));
    if (opened == 0) Fail(ExitPort, QStringLiteral("没有能打开的端口"));
    if (found.isEmpty()) Fail(ExitNoAnswer, QStringLiteral("未找到模块"));
}

// ---- calibrate ---------------------------------------------------------------------------------

void Pause(double seconds) {
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(seconds * 1e6)));
}

// Mean and spread (max - min) of each channel's fine readings, in hundredths; the faulty channels.
struct Readings {
    std::array<double, 8> mean{}, spread{};
    QList<int> faulty;
};

Readings Sample(Session& s, const QList<int>& channels, int samples, double interval) {
    Readings r;
    std::array<double, 8> low, high;
    low.fill(1e9);
    high.fill(-1e9);
    for (int i = 0; i < samples; ++i) {
        if (i > 0) Pause(interval);
        const QList<quint16> words = s.read(ModuleReg::FineTemperature, ModuleChannels);
        for (int ch : channels) {
            const int raw = Signed(words[ch - 1]);
            if (raw == SensorFaultRaw) {
                if (!r.faulty.contains(ch)) r.faulty.append(ch);
                continue;
            }
            r.mean[size_t(ch - 1)] += raw / double(samples);
            low[size_t(ch - 1)] = std::min(low[size_t(ch - 1)], double(raw));
            high[size_t(ch - 1)] = std::max(high[size_t(ch - 1)], double(raw));
        }
    }
    for (int ch : channels)
        r.spread[size_t(ch - 1)] = high[size_t(ch - 1)] - low[size_t(ch - 1)];
    return r;
}

void Calibrate(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (!o.reference) Fail(ExitUsage, QStringLiteral("calibrate 需要 --reference T（参考温度，℃）"));
    if (o.words.size() != 1) Fail(ExitUsage, QStringLiteral("calibrate 不带参数"));
    const double reference = *o.reference;
    if (!ToRegisterWord(reference * 100))
        Fail(ExitUsage, QStringLiteral("参考温度超出范围: %1").arg(reference));
    QList<int> channels = o.channels.value_or(QList<int>{1, 2, 3, 4, 5, 6, 7, 8});
    std::sort(channels.begin(), channels.end());
    const int samples = o.samples.value_or(5);
    const double tolerance = o.tolerance.value_or(0.2), interval = o.interval.value_or(0.2);
    s.connect();

    const Readings before = Sample(s, channels, samples, interval);
    if (!before.faulty.isEmpty()) {
        QStringList names;
        for (int ch : before.faulty)
            names.append(ChannelName(ch));
        Fail(ExitRefused, QStringLiteral("%1 传感器故障（错误），未写入任何偏移值").arg(names.join(u' ')));
    }
    for (int ch : channels)
        if (before.spread[size_t(ch - 1)] > tolerance * 100 + 1e-9)
            Fail(ExitRefused, QStringLiteral("CH%1 的 %2 次读数相差 %3 ℃，超过容差 %4 ℃，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(samples)
                                  .arg(before.spread[size_t(ch - 1)] / 100, 0, 'f', 2)
                                  .arg(tolerance, 0, 'f', 2));
    const QList<quint16> old = s.read(ModuleReg::Offset, ModuleChannels);
    QMap<int, quint16> offsets;
    for (int ch : channels) {
        const double wanted = Signed(old[ch - 1]) + std::round(reference * 100 - before.mean[size_t(ch - 1)]);
        const auto word = ToRegisterWord(wanted);
        if (!word)
            Fail(ExitRefused, QStringLiteral("CH%1 所需的偏移值 %2 超出寄存器范围，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(wanted / 100));
        offsets.insert(ch, *word);
    }
    s.writeChannels(ModuleReg::Offset, offsets, "偏移值", true);

    const Readings after = Sample(s, channels, samples, interval);
    out.line(QStringLiteral("通道\t读数\t原偏移\t新偏移\t校准后\t误差"));
    QJsonArray rows;
    bool within = after.faulty.isEmpty();
    for (int ch : channels) {
        const double was = before.mean[size_t(ch - 1)] / 100, now = after.mean[size_t(ch - 1)] / 100;
        const double error = now - reference;
        within = within && std::abs(error) <= tolerance + 1e-9;
        out.line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                     .arg(ChannelName(ch))
                     .arg(was, 0, 'f', 2)
                     .arg(OffsetText(Signed(old[ch - 1]), Plain), OffsetText(Signed(offsets[ch]), Plain))
                     .arg(now, 0, 'f', 2)
                     .arg(error, 0, 'f', 2));
        rows.append(QJsonObject{{"channel", ch},
                                {"before", was},
                                {"old_offset", Signed(old[ch - 1]) / 100.0},
                                {"offset", Signed(offsets[ch]) / 100.0},
                                {"after", now},
                                {"error", error}});
    }
    out.json().insert("reference", reference);
    out.json().insert("channels", rows);
    if (!within) {
        out.finish();
        Fail(ExitVerify, QStringLiteral("校准后有通道的误差超过容差 %1 ℃").arg(tolerance, 0, 'f', 2));
    }
}

// ---- backup and restore ------------------------------------------------------------------------

ModuleBackup ReadBackup(Session& s) {
    ModuleBackup b;
    const Settings m = ReadSettings(s);
    b.station = m.station;
    if (ModuleBaudText(m.baudCode) != QStringLiteral("不支持") && !ModuleBaudText(m.baudCode).isEmpty())
        b.baudCode = m.baudCode;
    b.parityCode = m.parityCode;
    b.stopCode = m.stopCode;
    if (b.parityCode > 2 || b.stopCode > 2 || b.station < 1 || b.station > 247)
        Fail(ExitVerify, QStringLiteral("模块的通信参数不在已知范围内，无法备份"));
    const QList<quint16> offsets = s.read(ModuleReg::Offset, ModuleChannels),
                         bValues = s.read(ModuleReg::BValue, ModuleChannels);
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        b.offsets[size_t(ch)] = Signed(offsets[ch]);
        b.bValues[size_t(ch)] = bValues[ch];
    }
    b.id = s.readOne(ModuleReg::RandomNumber);
    b.time = QDateTime::currentDateTime()
                 .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                 .toString(Qt::ISODate);
    return b;
}

void Backup(Session& s, Output& out) {
    if (s.options().words.size() != 2) Fail(ExitUsage, QStringLiteral("backup 需要文件名"));
    const QString path = s.options().words[1];
    s.connect();
    const ModuleBackup b = ReadBackup(s);
    QSaveFile file(path); // the whole file or none of it
    if (!file.open(QIODevice::WriteOnly) || file.write(BackupJson(b)) < 0 || !file.commit())
        Fail(ExitBadFile, QStringLiteral("无法写入文件 %1: %2").arg(path, file.errorString()));
    out.line(QStringLiteral("已备份到 %1（ID %2）").arg(path).arg(b.id));
    out.json().insert("file", path);
    out.json().insert("id", b.id);
}

void Restore(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 2) Fail(ExitUsage, QStringLiteral("restore 需要文件名"));
    QFile file(o.words[1]);
    if (!file.open(QIODevice::ReadOnly))
        Fail(ExitBadFile, QStringLiteral("无法读取文件 %1: %2").arg(o.words[1], file.errorString()));
    const ModuleBackup wanted = ParseBackup(file.readAll());
    file.close();
    s.connect();
    const ModuleBackup now = ReadBackup(s);

    int written = 0;
    QJsonArray changes;
    const auto note = [&](const QString& what, const QString& from, const QString& to) {
        out.line(QStringLiteral("%1: %2 -> %3").arg(what, from, to));
        changes.append(QJsonObject{{"what", what}, {"from", from}, {"to", to}});
    };
    for (const bool offsets : {true, false}) {
        QMap<int, quint16> values;
        for (int ch = 1; ch <= ModuleChannels; ++ch) {
            const quint16 want =
                offsets ? quint16(wanted.offsets[size_t(ch - 1)]) : wanted.bValues[size_t(ch - 1)];
            const quint16 have = offsets ? quint16(now.offsets[size_t(ch - 1)]) : now.bValues[size_t(ch - 1)];
            if (want == have) continue;
            values.insert(ch, want);
            note(QStringLiteral("CH%1 %2").arg(ch).arg(offsets ? "offset" : "bvalue"),
                 offsets ? OffsetText(Signed(have), Plain) : BValueText(have),
                 offsets ? OffsetText(Signed(want), Plain) : BValueText(want));
        }
        if (!values.isEmpty())
            s.writeChannels(offsets ? ModuleReg::Offset : ModuleReg::BValue, values,
                            offsets ? "偏移值" : "B值", offsets);
        written += int(values.size());
    }
    // The line settings last: the module may answer by them once it restarts.
    struct Item {
        const char* name;
        quint16 reg;
        std::optional<int> want;
        int have;
    };
    const Item items[] = {{"stop", ModuleReg::StopCode, wanted.stopCode, now.stopCode},
                          {"parity", ModuleReg::ParityCode, wanted.parityCode, now.parityCode},
                          {"baud_code", ModuleReg::BaudCode, wanted.baudCode, now.baudCode.value_or(-1)},
                          {"station", ModuleReg::Station, wanted.station, now.station}};
    for (const Item& item : items) {
        if (!item.want || *item.want == item.have) continue;
        note(QString::fromLatin1(item.name), QString::number(item.have), QString::number(*item.want));
        s.writeSetting(item.reg, quint16(*item.want), QString::fromLatin1(item.name),
                       item.reg != ModuleReg::Station);
        ++written;
    }
    out.line(written ? QStringLiteral("已恢复 %1 个值").arg(written)
                     : QStringLiteral("模块与文件一致，未写入"));
    out.json().insert("changes", changes);
    out.json().insert("written", written);
}

// ---- watch -------------------------------------------------------------------------------------

void Watch(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 1) Fail(ExitUsage, QStringLiteral("watch 不带参数"));
    QFile csv(o.csv);
    if (!o.csv.isEmpty()) {
        const bool fresh = !csv.exists() || csv.size() == 0;
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Append))
            Fail(ExitBadFile, QStringLiteral("无法写入文件 %1: %2").arg(o.csv, csv.errorString()));
        if (fresh) csv.write("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n");
        csv.flush();
    }
    s.connect();
    const int divisor = o.hundredths ? 100 : 10;
    const double interval = o.interval.value_or(1.0);
    const auto start = std::chrono::steady_clock::now();
    QJsonArray rows;
    for (int i = 0; !o.count || i < *o.count; ++i) {
        if (i > 0)
            std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i * interval * 1e6)));
        const QList<quint16> words =
            s.read(o.hundredths ? ModuleReg::FineTemperature : ModuleReg::Temperature, ModuleChannels);
        const QString time = QDateTime::currentDateTime()
                                 .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                 .toString(Qt::ISODateWithMs);
        QStringList texts;
        QJsonArray values;
        for (quint16 w : words) {
            texts.append(TemperatureText(Signed(w), divisor, Plain));
            values.append(Signed(w) == SensorFaultRaw ? QJsonValue() : Number(Signed(w) / double(divisor)));
        }
        out.line(time + u'\t' + texts.join(u'\t'));
        if (csv.isOpen()) {
            csv.write((time + u',' + texts.join(u',') + u'\n').toUtf8());
            if (!csv.flush())
                Fail(ExitBadFile, QStringLiteral("无法写入文件 %1: %2").arg(o.csv, csv.errorString()));
        }
        rows.append(QJsonObject{{"time", time}, {"values", values}});
    }
    out.json().insert("samples", rows);
}

} // namespace

int RunCli(const QStringList& args) {
    bool json = args.contains(QStringLiteral("--json"));
    try {
        const CliOptions o = ParseCliOptions(args);
        json = o.json;
        if (o.help) {
            const QString command = o.words.value(0);
            const QString text = command.isEmpty() ? CliUsage() : CommandUsage(command);
            if (text.isEmpty()) Fail(ExitUsage, QStringLiteral("未知命令: %1").arg(command));
            Print(text);
            return ExitDone;
        }
        Output out(o);
        const QString command = o.words.front();
        out.json().insert(
            "command",
            (o.words.mid(0, command == "read" || command == "write" || command == "set" ? 2 : 1)).join(u' '));
        Session session(o);
        if (command == "ports")
            Ports(out);
        else if (command == "read")
            Read(session, out);
        else if (command == "write")
            Write(session, out);
        else if (command == "set")
            Set(session, out);
        else if (command == "restart" || command == "reset")
            Guarded(session, out, command == "reset");
        else if (command == "scan")
            Scan(o, out);
        else if (command == "calibrate")
            Calibrate(session, out);
        else if (command == "backup")
            Backup(session, out);
        else if (command == "restore")
            Restore(session, out);
        else if (command == "watch")
            Watch(session, out);
        out.finish();
        return ExitDone;
    } catch (const CliFailure& failure) {
        PrintError(failure.message);
        if (json)
            Print(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"error", QJsonObject{{"exit_code", failure.code},
                                                                {"message", failure.message}}}})
                    .toJson(QJsonDocument::Indented)));
        if (failure.code == ExitUsage && !failure.message.contains(QLatin1String("--help")))
            std::fputs("（krt6080e-cli --help 显示用法）\n", stderr);
        return failure.code;
    }
}
