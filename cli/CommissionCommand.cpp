// commission: one unit after another, each found, read, set to the target settings, calibrated,
// backed up, and recorded whatever the ending.
#include "BuildSettings.h"
#include "cli/BackupFile.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/SettingsPlan.h"
#include "record/RecordKeeper.h"

#include <QElapsedTimer>
#include <QSysInfo>
#include <cerrno>
#include <cmath>
#include <pwd.h>
#include <unistd.h>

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

// A failure that ends a step or a unit: an interrupt aborts it, anything else fails it.
UnitOutcome OutcomeOf(const CliFailure& failure) {
    return failure.code >= ExitSignal ? UnitOutcome::Aborted : UnitOutcome::Fail;
}

// The settings a unit is to be left with: those given on the command line.
using Target = SettingCodes;

class UnitRun {
public:
    UnitRun(Session& s, UnitRecord& record) : s_(s), r_(record) {}

    // One step: its line on stderr and its entry in the record. A failure ends the unit.
    template <typename Body> void step(const QString& name, const QString& title, Body body) {
        UnitStep entry{name, UnitOutcome::Pass, QDateTime::currentDateTime(), 0, {}};
        QElapsedTimer clock;
        clock.start();
        try {
            entry.detail = body();
        } catch (const CliFailure& failure) {
            entry.outcome = OutcomeOf(failure);
            entry.detail = failure.message;
            finish(entry, title, clock);
            throw;
        }
        if (entry.detail == QLatin1String("-")) entry.outcome = UnitOutcome::Skipped, entry.detail.clear();
        finish(entry, title, clock);
    }

private:
    void finish(UnitStep& entry, const QString& title, const QElapsedTimer& clock) {
        entry.ms = clock.elapsed();
        r_.steps.append(entry);
        const QString outcome = entry.outcome == UnitOutcome::Pass      ? CliText::tr("通过")
                                : entry.outcome == UnitOutcome::Skipped ? CliText::tr("跳过")
                                : entry.outcome == UnitOutcome::Aborted ? CliText::tr("中止")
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
// the likely rates first, 8N1 and then the target's framing; the rate is changed on the open port
// (a serial server would take every reopen as a new connection). The line is left open where it
// answered, with the command's time-out and retries.
QString Find(Session& s, const Target& target, LineSettings& line) {
    const CliOptions& o = s.options();
    const QList<int> rates = o.findBaud ? QList<int>{*o.findBaud} : LikelyRates();
    QList<LineSettings> framings{{rates.front(), Parity::None, StopBits::One}};
    const LineSettings targetFraming{rates.front(),
                                     ParityOfCode(target.parityCode.value_or(0)).value_or(Parity::None),
                                     target.stopCode.value_or(0) == 2 ? StopBits::Two : StopBits::One};
    if (targetFraming.hasParity() || targetFraming.stopBits != StopBits::One) framings.append(targetFraming);
    const int probe = o.findStation.value_or(0);
    for (const LineSettings& framing : framings) {
        line = framing;
        // A port open at this framing already (the run's check of the port) is used as it is.
        const LineSettings& open = s.link().line();
        if (!s.isOpen() || open.parity != framing.parity || open.stopBits != framing.stopBits) {
            s.close();
            s.connect(line);
        }
        s.useTiming(0); // one read per rate: the search is the retry
        for (int rate : rates) {
            line.baud = rate;
            const bool rateSet = s.link().setBaud(rate);
            s.checkLost();
            if (!rateSet) continue;
            const Exchange e = s.link().exchange(quint8(probe), ReadPdu(ModuleReg::Station, 1));
            s.checkLost(); // a server that closed, perhaps after part of a reply: that, not "no answer"
            CheckInterrupt();
            if (!e.ok()) continue;
            s.setStation(quint8(e.reply[0])); // the reply names the module's own address
            s.useTiming();
            return CliText::tr("站 %1，%2 波特").arg(s.station()).arg(rate);
        }
    }
    Fail(ExitNoAnswer,
         CliText::tr("未找到模块：站 %1 在 %n 个速率上均无应答；请检查接线和电源，或用 --find-baud、"
                     "--find-station 指定",
                     "", int(rates.size()))
             .arg(probe));
}

// Writes what differs from the target, restarts the module and reads the settings back at the new line.
QString ApplySettings(Session& s, const Target& target, const Snapshot& found, LineSettings& line) {
    const ModuleBackup& b = found.backup;
    const QList<SettingChange> plan = PlanSettings(CodesOf(b), target);
    QStringList written;
    for (const SettingChange& change : plan) {
        s.writeSetting(change.reg, quint16(change.want), change.name, change.lowByte());
        written.append(CliText::tr("%1 %2→%3").arg(change.name).arg(change.have).arg(change.want));
    }
    if (written.isEmpty()) return QStringLiteral("-");
    s.ask(WriteOnePdu(ModuleReg::Restart, BuildSettings::RestartGuard), s.station());

    // The module answers by its new settings once it has restarted.
    const int newBaud = ModuleBaudRate(target.baudCode.value_or(b.baudCode.value_or(5)));
    line = {newBaud ? newBaud : line.baud,
            ParityOfCode(target.parityCode.value_or(b.parityCode)).value_or(Parity::None),
            target.stopCode.value_or(b.stopCode) == 2 ? StopBits::Two : StopBits::One};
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
    for (const SettingChange& change : plan)
        if (CodeIn(now, change.reg) != change.want)
            Fail(ExitVerify, CliText::tr("重启后%1为 %2，目标是 %3")
                                 .arg(change.name)
                                 .arg(CodeIn(now, change.reg))
                                 .arg(change.want));
    return CliText::tr("%1；重启后 %2 ms 以新参数应答").arg(written.join(CliText::tr("，"))).arg(restartMs);
}

// The references it takes go into the record as they are taken, whatever the ending.
QString CalibrateUnit(Session& s, CalibrationPlan plan, UnitRecord& r) {
    if (!plan.referenceFrom.isEmpty()) plan.taken = &r.referenceSamples;
    const Calibration c = CalibrateOffsets(s, plan);
    r.reference = c.before.reference;
    if (const QString outside = c.outside(plan); !outside.isEmpty()) Fail(ExitVerify, outside);
    return CliText::tr("最大误差 %1 ℃").arg(c.worst(plan), 0, 'f', 2);
}

// The login name of the user the tool runs as: the system's, not the environment's.
QString LoginName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user && user->pw_name ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
}

// One unit from the first step to its record; a signal is thrown on once the record is written.
// previousId: the module ID of the unit before in this run, which a new unit must not have.
UnitRecord RunUnit(Session& s, const QString& serial, const Target& target, const CalibrationPlan& plan,
                   std::optional<int> previousId, LineSettings& line) {
    const CliOptions& o = s.options();
    UnitRecord r;
    r.serial = serial;
    r.operatorName = o.operatorName.isEmpty() ? LoginName() : o.operatorName;
    r.host = QSysInfo::machineHostName();
    r.port = o.port;
    r.reference = plan.reference;
    if (plan.wanted()) r.tolerance = plan.tolerance;
    r.start = QDateTime::currentDateTime();
    UnitRun run(s, r);
    try {
        run.step("find", CliText::tr("查找模块"), [&] { return Find(s, target, line); });
        Snapshot found;
        run.step("read", CliText::tr("读取"), [&] {
            found = ReadModule(s);
            r.moduleId = found.backup.id;
            r.found = Values(found);
            if (previousId == found.backup.id)
                Fail(
                    ExitUnitFailed,
                    CliText::tr("模块未更换：ID %1 与上一个模块相同，请换上下一个模块").arg(found.backup.id));
            return CliText::tr("ID %1").arg(found.backup.id);
        });
        run.step("settings", CliText::tr("写入参数并重启"),
                 [&] { return ApplySettings(s, target, found, line); });
        run.step("calibrate", CliText::tr("校准"),
                 [&] { return plan.wanted() ? CalibrateUnit(s, plan, r) : QStringLiteral("-"); });
        run.step("backup", CliText::tr("备份"), [&] {
            const Snapshot left = ReadModule(s);
            r.left = Values(left);
            r.backup = BackupObject(left.backup); // timed as it was read
            return QString();
        });
        r.result = UnitOutcome::Pass;
    } catch (const CliFailure& failure) {
        r.result = OutcomeOf(failure);
        r.reason = failure.message;
    }
    r.end = QDateTime::currentDateTime();
    return r;
}

// The target from the options; a target the module would refuse, or could not be reached at
// again, stops the run before any unit (as restore leaves such a value).
Target TargetOf(const CliOptions& o) {
    Target t;
    if (o.given.contains("--station")) t.station = o.station;
    if (o.given.contains("--baud")) t.baudCode = ModuleBaudCode(o.line.baud);
    if (o.given.contains("--parity")) t.parityCode = ParityCode(o.line.parity);
    if (o.given.contains("--stop")) t.stopCode = StopBitsCode(o.line.stopBits);
    for (const SettingChange& change : PlanSettings({}, t))
        if (!change.refused.isEmpty()) Fail(ExitUsage, change.refused);
    return t;
}

// The serial numbers: the one given, or one a line of standard input, as a barcode scanner types
// them. Each is read as bytes and checked before it is decoded; on a terminal the operator is
// asked for each and a refused one is asked for again.
class Serials {
public:
    explicit Serials(const QString& serial)
        : fromInput_(serial == QLatin1String("-")), terminal_(fromInput_ && ::isatty(STDIN_FILENO)),
          serial_(serial) {}
    bool prompting() const { return terminal_; }

    std::optional<QString> next() {
        if (!fromInput_) return std::exchange(done_, true) ? std::nullopt : std::optional<QString>(serial_);
        for (;;) {
            if (terminal_) Prompt(CliText::tr("连接模块并扫描其序列号: "));
            const std::optional<QByteArray> line = readLine();
            if (!line) return std::nullopt;
            const QByteArray bytes = line->trimmed();
            if (bytes.isEmpty()) continue;
            QString why = bytes.size() > MaxSerialBytes
                              ? CliText::tr("序列号长于 %1 字节，不接受").arg(MaxSerialBytes)
                              : TextProblem(CliText::tr("序列号"), bytes);
            if (why.isEmpty()) return QString::fromUtf8(bytes);
            if (!terminal_) Fail(ExitUsage, CliText::tr("第 %1 行: %2").arg(lineNumber_).arg(why));
            PrintError(why);
        }
    }

    static void Prompt(const QString& text) {
        std::fputs(text.toUtf8().constData(), stderr);
        std::fflush(stderr);
    }

private:
    static constexpr int MaxSerialBytes = 256;

    // A line of standard input without its end, cut (and the rest dropped) beyond what a serial
    // number may hold; none at the end of the input.
    std::optional<QByteArray> readLine() {
        QByteArray line;
        for (;;) {
            errno = 0;
            const int c = std::fgetc(stdin);
            if (c == EOF) {
                CheckInterrupt(); // a signal ends the wait for the scanner
                if (line.isEmpty()) return std::nullopt;
                break;
            }
            if (c == '\n') break;
            if (line.size() <= MaxSerialBytes) line.append(char(c));
        }
        ++lineNumber_;
        return line;
    }

    bool fromInput_, terminal_, done_ = false;
    int lineNumber_ = 0;
    QString serial_;
};

// On a terminal: waits until the find step's probe is answered (a unit connected) or, with
// present false, until it is not (the unit removed), asking again every pause.
void WaitForUnit(Session& s, const Target& target, bool present) {
    for (bool said = false;; said = true) {
        bool answered = true;
        try {
            LineSettings line;
            Find(s, target, line);
        } catch (const CliFailure& failure) {
            if (failure.code != ExitNoAnswer) throw;
            answered = false;
        }
        s.close();
        if (answered == present) {
            if (said && present) Serials::Prompt(QStringLiteral("\n"));
            return;
        }
        if (!said && present) Serials::Prompt(CliText::tr("等待模块应答…"));
        Pause(0.3);
    }
}

} // namespace

void Commission(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("commission 不带参数"));
    const Target target = TargetOf(o);
    const CalibrationPlan plan = CalibrationOf(o, {1, 2, 3, 4, 5, 6, 7, 8});
    if (o.tolerance && !plan.wanted())
        Fail(ExitUsage, CliText::tr("--tolerance 只与 --reference 或 --reference-from 一起使用"));
    if (const QString why =
            TextProblem(CliText::tr("操作员"), o.operatorName.isEmpty() ? LoginName() : o.operatorName);
        !why.isEmpty())
        Fail(ExitUsage, why);

    // The store is tried for writing before any unit is touched.
    RecordKeeper keeper(ChosenStoreLocation(o.db));
    if (const auto started = keeper.start(); !started) Fail(ExitBadFile, started.why());
    for (const QString& notice : keeper.notices())
        PrintError(notice);
    s.connect(); // a port that does not open stops the run before any unit; the first unit goes on it

    Serials serials(o.serial);
    QJsonArray units;
    int passed = 0, failed = 0;
    std::optional<int> previousId;
    while (const auto serial = serials.next()) {
        if (serials.prompting()) WaitForUnit(s, target, true);
        LineSettings line;
        UnitRecord r = RunUnit(s, *serial, target, plan, previousId, line);
        if (r.moduleId) previousId = r.moduleId;
        s.close(); // the port is free between units and before a signal ends the program
        // Both kept when one of them cannot be written; the run stops after this unit then.
        QStringList errors;
        const KeptRecord kept = keeper.keep(r);
        if (kept.where == KeptRecord::Spool || kept.where == KeptRecord::Lost) errors.append(kept.why);
        if (!o.recordFile.isEmpty())
            if (const auto appended = AppendRecordLine(o.recordFile, r); !appended)
                errors.append(appended.why());
        QJsonObject json = UnitRecordJson(r);
        json.insert("stored", QStringList{"store", "local", "spool", "lost"}[kept.where]);
        json.insert("stored_in", kept.place);
        units.append(json);
        out.json().insert("units", units);
        out.line(UnitResultLine(r, kept));
        (r.result == UnitOutcome::Pass ? passed : failed)++;
        if (!errors.isEmpty()) Fail(ExitBadFile, errors.join(u'\n'));
        CheckInterrupt();
        if (serials.prompting()) {
            Serials::Prompt(CliText::tr("请取下模块 %1…").arg(r.serial));
            WaitForUnit(s, target, false);
            Serials::Prompt(QStringLiteral("\n"));
        }
    }
    out.json().insert("units", units);
    out.json().insert("passed", passed);
    out.json().insert("failed", failed);
    if (failed)
        Fail(ExitUnitFailed, CliText::tr("%n 个模块未通过", "", failed) + CliText::tr("，") +
                                 CliText::tr("%n 个通过", "", passed));
}

} // namespace cli
