// commission: one unit after another, each found, read, set to the target settings, calibrated,
// backed up, and recorded whatever the ending.
#include "BuildSettings.h"
#include "cli/BackupFile.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "record/RecordKeeper.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <cerrno>
#include <cmath>

namespace cli {
namespace {

// How long a restarted module may take before it answers at its new settings.
constexpr int RestartWaitMs = 5000;

struct Snapshot {
    ModuleBackup backup;
    std::array<int, 8> temperatures{}; // raw, 0.1 degC
    int moduleTemperature = 0;         // raw, 0.1 degC
};

Snapshot ReadModule(Session& s) {
    Snapshot m;
    m.backup = ReadBackup(s);
    const QList<quint16> temps = s.read(ModuleReg::Temperature, ModuleChannels);
    for (int ch = 0; ch < ModuleChannels; ++ch)
        m.temperatures[size_t(ch)] = Signed(temps[ch]);
    m.moduleTemperature = Signed(s.readOne(ModuleReg::ModuleTemperature));
    return m;
}

QJsonValue Tenths(int raw) {
    return raw == SensorFaultRaw ? QJsonValue() : Number(raw / 10.0, 1);
}

QJsonObject Values(const Snapshot& m) {
    QJsonArray temperatures, offsets, bValues;
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        temperatures.append(Tenths(m.temperatures[size_t(ch)]));
        offsets.append(Number(m.backup.offsets[size_t(ch)] / 100.0, 2));
        bValues.append(m.backup.bValues[size_t(ch)]);
    }
    return {{"station", m.backup.station},
            {"baud_code", m.backup.baudCode.value_or(-1)},
            {"parity_code", m.backup.parityCode},
            {"stop_code", m.backup.stopCode},
            {"id", m.backup.id},
            {"module_temperature", Tenths(m.moduleTemperature)},
            {"temperatures", temperatures},
            {"offsets", offsets},
            {"bvalues", bValues}};
}

// The settings a unit is to be left with: those given on the command line.
struct Target {
    std::optional<int> station, baudCode, parityCode, stopCode;
};

class UnitRun {
public:
    UnitRun(Session& s, UnitRecord& record) : s_(s), r_(record) {}

    // One step: its line on stderr and its entry in the record. A failure ends the unit.
    template <typename Body> void step(const QString& name, const QString& title, Body body) {
        UnitStep entry{name, QStringLiteral("pass"), QDateTime::currentDateTime(), 0, {}};
        QElapsedTimer clock;
        clock.start();
        try {
            entry.detail = body();
        } catch (const CliFailure& failure) {
            entry.outcome = failure.code >= ExitSignal ? QStringLiteral("aborted") : QStringLiteral("fail");
            entry.detail = failure.message;
            finish(entry, title, clock);
            throw;
        }
        if (entry.detail == QLatin1String("-"))
            entry.outcome = QStringLiteral("skipped"), entry.detail.clear();
        finish(entry, title, clock);
    }

private:
    void finish(UnitStep& entry, const QString& title, const QElapsedTimer& clock) {
        entry.ms = clock.elapsed();
        r_.steps.append(entry);
        const QString outcome = entry.outcome == "pass"      ? CliText::tr("通过")
                                : entry.outcome == "skipped" ? CliText::tr("跳过")
                                : entry.outcome == "aborted" ? CliText::tr("中止")
                                                             : CliText::tr("失败");
        PrintLine(CliText::tr("%1 %2: %3（%4 ms）%5")
                      .arg(r_.serial, title, outcome)
                      .arg(entry.ms)
                      .arg(entry.detail.isEmpty() ? QString() : QStringLiteral(" ") + entry.detail));
    }
    static void PrintLine(const QString& text) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        std::fflush(stderr);
    }

    Session& s_;
    UnitRecord& r_;
};

// Finds the module on the bench: one read at station 0 (or the given station) per candidate rate,
// the likely rates first, 8N1 and then the target's framing. The line is left open where it answered.
QString Find(Session& s, const Target& target, LineSettings& line) {
    const CliOptions& o = s.options();
    const QList<int> rates = o.findBaud ? QList<int>{*o.findBaud} : LikelyRates();
    QList<LineSettings> framings{{9600, 0, 1}};
    const LineSettings targetFraming{9600, target.parityCode.value_or(0),
                                     target.stopCode.value_or(0) == 2 ? 2 : 1};
    if (targetFraming.parity != 0 || targetFraming.stopBits != 1) framings.append(targetFraming);
    const int probe = o.findStation.value_or(0);
    for (const LineSettings& framing : framings)
        for (int rate : rates) {
            line = framing;
            line.baud = rate;
            s.connect(line, 300, 0);
            const Exchange e = s.link().exchange(quint8(probe), ReadPdu(ModuleReg::Station, 1));
            CheckInterrupt();
            if (!e.ok()) continue;
            s.setStation(quint8(e.reply[0])); // the reply names the module's own address
            s.connect(line);                  // the usual time-out and retries from here on
            return CliText::tr("站 %1，%2 波特").arg(s.station()).arg(rate);
        }
    Fail(ExitNoAnswer,
         CliText::tr("未找到模块：站 %1 在 %2 个速率上均无应答；请检查接线和电源，或用 --find-baud、"
                     "--find-station 指定")
             .arg(probe)
             .arg(rates.size()));
}

// Writes what differs from the target, restarts the module and reads the settings back at the new line.
QString ApplySettings(Session& s, const Target& target, const Snapshot& found, LineSettings& line) {
    struct Item {
        quint16 reg;
        std::optional<int> want;
        int have;
        const char* name;
    };
    const ModuleBackup& b = found.backup;
    const Item items[] = {
        {ModuleReg::StopCode, target.stopCode, b.stopCode, QT_TRANSLATE_NOOP("CliText", "停止位代码")},
        {ModuleReg::ParityCode, target.parityCode, b.parityCode, QT_TRANSLATE_NOOP("CliText", "校验代码")},
        {ModuleReg::BaudCode, target.baudCode, b.baudCode.value_or(-1),
         QT_TRANSLATE_NOOP("CliText", "波特率代码")},
        {ModuleReg::Station, target.station, b.station, QT_TRANSLATE_NOOP("CliText", "站地址")}};
    QStringList written;
    for (const Item& item : items)
        if (item.want && *item.want != item.have) {
            s.writeSetting(item.reg, quint16(*item.want), CliText::tr(item.name),
                           item.reg != ModuleReg::Station);
            written.append(
                CliText::tr("%1 %2→%3").arg(CliText::tr(item.name)).arg(item.have).arg(*item.want));
        }
    if (written.isEmpty()) return QStringLiteral("-");
    s.ask(WriteOnePdu(ModuleReg::Restart, BuildSettings::RestartGuard), s.station());

    // The module answers by its new settings once it has restarted.
    const int newBaud = ModuleBaudRate(target.baudCode.value_or(b.baudCode.value_or(5)));
    line = {newBaud ? newBaud : line.baud, target.parityCode.value_or(b.parityCode),
            target.stopCode.value_or(b.stopCode) == 2 ? 2 : 1};
    s.setStation(target.station.value_or(b.station));
    s.close();
    QElapsedTimer restart;
    restart.start();
    int station = 0;
    for (;;) {
        s.connect(line);
        try {
            station = s.readOne(ModuleReg::Station);
            break;
        } catch (const CliFailure& failure) {
            if (failure.code != ExitNoAnswer || restart.elapsed() > RestartWaitMs) throw;
        }
    }
    const qint64 restartMs = restart.elapsed(); // until the first answer at the new settings
    const Settings now = ReadSettings(s, station);
    for (const Item& item : items)
        if (item.want) {
            const int got = item.reg == ModuleReg::Station      ? now.station
                            : item.reg == ModuleReg::BaudCode   ? now.baudCode
                            : item.reg == ModuleReg::ParityCode ? now.parityCode
                                                                : now.stopCode;
            if (got != *item.want)
                Fail(ExitVerify, CliText::tr("重启后%1为 %2，目标是 %3")
                                     .arg(CliText::tr(item.name))
                                     .arg(got)
                                     .arg(*item.want));
        }
    return CliText::tr("%1；重启后 %2 ms 以新参数应答").arg(written.join(CliText::tr("，"))).arg(restartMs);
}

QString Calibrate(Session& s, double reference, double tolerance) {
    const QList<int> channels{1, 2, 3, 4, 5, 6, 7, 8};
    const Calibration c = CalibrateOffsets(s, channels, reference, 5, tolerance, 0.2);
    QStringList outside;
    double worst = 0;
    for (int ch : channels) {
        const double error = c.after.mean[size_t(ch - 1)] / 100 - reference;
        worst = std::max(worst, std::abs(error));
        if (std::abs(error) > tolerance + 1e-9 || c.after.faulty.contains(ch))
            outside.append(QStringLiteral("%1 %2").arg(ChannelName(ch)).arg(error, 0, 'f', 2));
    }
    if (!outside.isEmpty())
        Fail(ExitVerify, CliText::tr("校准后与参考温度 %1 ℃ 之差超过 %2 ℃: %3")
                             .arg(reference, 0, 'f', 2)
                             .arg(tolerance, 0, 'f', 2)
                             .arg(outside.join(CliText::tr("，"))));
    return CliText::tr("最大误差 %1 ℃").arg(worst, 0, 'f', 2);
}

// One unit from the first step to its record; a signal is thrown on once the record is written.
UnitRecord RunUnit(Session& s, const QString& serial, const Target& target) {
    const CliOptions& o = s.options();
    UnitRecord r;
    r.serial = serial;
    r.operatorName = o.operatorName.isEmpty()
                         ? QProcessEnvironment::systemEnvironment().value(
                               QStringLiteral("USER"),
                               QProcessEnvironment::systemEnvironment().value(QStringLiteral("USERNAME")))
                         : o.operatorName;
    r.host = QSysInfo::machineHostName();
    r.port = o.port;
    r.reference = o.reference;
    if (o.reference) r.tolerance = o.tolerance.value_or(0.2);
    r.start = QDateTime::currentDateTime();
    UnitRun run(s, r);
    LineSettings line;
    try {
        run.step("find", CliText::tr("查找模块"), [&] { return Find(s, target, line); });
        Snapshot found;
        run.step("read", CliText::tr("读取"), [&] {
            found = ReadModule(s);
            r.moduleId = found.backup.id;
            r.found = Values(found);
            return CliText::tr("ID %1").arg(found.backup.id);
        });
        run.step("settings", CliText::tr("写入参数并重启"),
                 [&] { return ApplySettings(s, target, found, line); });
        run.step("calibrate", CliText::tr("校准"), [&] {
            return o.reference ? Calibrate(s, *o.reference, *r.tolerance) : QStringLiteral("-");
        });
        run.step("backup", CliText::tr("备份"), [&] {
            const Snapshot left = ReadModule(s);
            r.left = Values(left);
            r.backup = BackupObject(left.backup); // timed as it was read
            return QString();
        });
        r.result = QStringLiteral("pass");
    } catch (const CliFailure& failure) {
        r.result = failure.code >= ExitSignal ? QStringLiteral("aborted") : QStringLiteral("fail");
        r.reason = failure.message;
    }
    r.end = QDateTime::currentDateTime();
    return r;
}

Target TargetOf(const CliOptions& o) {
    Target t;
    if (o.given.contains("--station")) t.station = o.station;
    if (o.given.contains("--baud")) {
        t.baudCode = ModuleBaudCode(o.line.baud);
        if (*t.baudCode < 0) Fail(ExitUsage, CliText::tr("模块没有波特率 %1").arg(o.line.baud));
    }
    if (o.given.contains("--parity")) t.parityCode = o.line.parity;
    if (o.given.contains("--stop")) t.stopCode = o.line.stopBits == 2 ? 2 : 0;
    return t;
}

// The next serial number: the one given, or a line of standard input (empty at its end).
class Serials {
public:
    explicit Serials(const QString& serial) : fromInput_(serial == QLatin1String("-")), serial_(serial) {}
    std::optional<QString> next() {
        if (!fromInput_) return std::exchange(done_, true) ? std::nullopt : std::optional<QString>(serial_);
        for (;;) {
            char buffer[512];
            errno = 0;
            if (!std::fgets(buffer, sizeof buffer, stdin)) {
                CheckInterrupt(); // a signal ends the wait for the scanner
                return std::nullopt;
            }
            const QString line = QString::fromUtf8(buffer).trimmed();
            if (!line.isEmpty()) return line;
        }
    }

private:
    bool fromInput_, done_ = false;
    QString serial_;
};

} // namespace

void Commission(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("commission 不带参数"));
    const Target target = TargetOf(o);
    if (o.reference && !ToRegisterWord(*o.reference * 100))
        Fail(ExitUsage, CliText::tr("参考温度超出范围: %1").arg(*o.reference));
    if (o.tolerance && !o.reference) Fail(ExitUsage, CliText::tr("--tolerance 只与 --reference 一起使用"));

    // The store is tried for writing before any unit is touched.
    RecordKeeper keeper(ChosenStoreLocation(o.db));
    if (!keeper.start()) Fail(ExitBadFile, keeper.errorText());
    for (const QString& notice : keeper.notices())
        PrintError(notice);
    s.connect(); // a port that does not open stops the run before any unit
    s.close();

    Serials serials(o.serial);
    QJsonArray units;
    int passed = 0, failed = 0;
    while (const auto serial = serials.next()) {
        UnitRecord r = RunUnit(s, *serial, target);
        s.close(); // the port is free between units and before a signal ends the program
        // Both kept when one of them cannot be written; the run stops after this unit then.
        QStringList errors;
        const KeptRecord kept = keeper.keep(r);
        if (kept.where == KeptRecord::Spool || kept.where == KeptRecord::Lost) errors.append(kept.why);
        QString error;
        if (!o.recordFile.isEmpty() && !AppendRecordLine(o.recordFile, r, &error)) errors.append(error);
        QJsonObject json = UnitRecordJson(r);
        json.insert("stored", QStringList{"store", "local", "spool", "lost"}[kept.where]);
        json.insert("stored_in", kept.place);
        units.append(json);
        out.json().insert("units", units);
        out.line(UnitResultLine(r, kept));
        (r.result == QLatin1String("pass") ? passed : failed)++;
        if (!errors.isEmpty()) Fail(ExitBadFile, errors.join(u'\n'));
        CheckInterrupt();
    }
    out.json().insert("units", units);
    out.json().insert("passed", passed);
    out.json().insert("failed", failed);
    if (failed) Fail(ExitUnitFailed, CliText::tr("%1 个模块未通过，%2 个通过").arg(failed).arg(passed));
}

} // namespace cli
