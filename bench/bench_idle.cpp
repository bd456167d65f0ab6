// Idle cost: the real program with COM1 open to the simulator and nobody clicking, and again with a
// read sent at a rate the simulator does not answer, while the reply time-out is armed. Each is taken
// side by side with the reference program (the main window's layout in a plain widgets program that
// reads its own simulator's port every 50 ms, the least an open port costs in this design): the CPU
// time of all its threads (the scheduler's nanosecond account) per second of wall time, as a ratio to
// the reference's over the same seconds, and the peak resident memory against the reference's. Idle
// CPU is a few hundredths of a core, at the noise floor: it is taken in repeats, median and spread.
#include "BenchReport.h"
#include "ProcessStats.h"
#include "SimProcess.h"
#include "ToolProcess.h"
#include "codec/Codec.h"
#include "codec/ReplyFeedback.h"
#include "codec/RtuExchange.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

using bench::CpuNs;
using bench::StatusKb;

// CPU per wall time of the tool and of the reference over the same repeats, and their peak memory.
struct Idle {
    QList<double> cpuRatios, toolCpu, referenceCpu; // percent of one core, per repeat
    double toolPeakMb = -1, referencePeakMb = -1;
};

// The reference program on a simulator of its own, started once per run.
struct Reference {
    SimProcess sim;
    std::unique_ptr<bench::ToolProcess> process;
    bool start() {
        if (!sim.start()) return false;
        process = std::make_unique<bench::ToolProcess>(QString(), QStringList{});
        return process->start(QStringLiteral(KRT_REFERENCE_PATH), {sim.devicePath()}) &&
               process->event(QStringLiteral("first"), 10000).has_value();
    }
};

// Whether a line holding text reaches the tool's session log within ms.
bool WaitForLoggedLine(const bench::ToolProcess& tool, const QString& text, int ms) {
    const QDeadlineTimer deadline(ms);
    do {
        QDirIterator it(tool.dataHome(), {QStringLiteral("*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text))
                return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

constexpr int SplashCloseAfterClickMs = 600;

// Repeats windows of ms each after the port opened (and the button was clicked); a new program per
// repeat with restart (the armed time-out happens once per start). expectLine: a text the session log
// must show after the idle time (the proof of what was idling).
std::optional<Idle> IdleRuns(const SimProcess& sim, const QByteArray& settings, const QString& click, int ms,
                             int repeats, bool restart, const QString& expectLine = {}) {
    Idle idle;
    std::unique_ptr<bench::ToolProcess> tool;
    Reference reference;
    if (!reference.start()) {
        bench::Note(QStringLiteral("the reference program did not start"));
        return std::nullopt;
    }
    for (int repeat = 0; repeat < repeats; ++repeat) {
        if (!tool || restart) {
            QStringList extra{QStringLiteral("KRT_PROBE_OPEN=1")};
            if (!click.isEmpty()) extra << QStringLiteral("KRT_PROBE_CLICK=") + click;
            tool = std::make_unique<bench::ToolProcess>(QStringLiteral("1=%1").arg(sim.devicePath()), extra);
            tool->writeSettings(settings);
            if (!tool->start()) {
                bench::Note(QStringLiteral("krt6080e did not start"));
                return std::nullopt;
            }
            const auto opened = tool->event(QStringLiteral("opened"), 10000);
            if (!opened || opened->value(1) != QLatin1String("1")) {
                bench::Note(QStringLiteral("COM1 did not open"));
                return std::nullopt;
            }
            if (!click.isEmpty() && !tool->event(QStringLiteral("clicked"), 1000)) {
                bench::Note(QStringLiteral("%1 was not clicked").arg(click));
                return std::nullopt;
            }
            // Past the splash's close, 2 s after it showed and 0.5 s after the main window (and the click).
            QThread::msleep(click.isEmpty() ? 1500 : SplashCloseAfterClickMs);
        }
        const qint64 refPid = reference.process->pid();
        QElapsedTimer wall;
        const qint64 cpuBefore = CpuNs(tool->pid()), refBefore = CpuNs(refPid);
        wall.start();
        QThread::msleep(ms);
        const qint64 cpuAfter = CpuNs(tool->pid()), refAfter = CpuNs(refPid);
        const double wallNs = double(wall.nsecsElapsed());
        if (!tool->running() || !reference.process->running()) {
            bench::Note(QStringLiteral("krt6080e or the reference ended during the idle time"));
            return std::nullopt;
        }
        if (!expectLine.isEmpty() && !WaitForLoggedLine(*tool, expectLine, 5000)) {
            bench::Note(QStringLiteral("the session log never showed \"%1\"").arg(expectLine));
            return std::nullopt;
        }
        idle.toolCpu << 100.0 * double(cpuAfter - cpuBefore) / wallNs;
        idle.referenceCpu << 100.0 * double(refAfter - refBefore) / wallNs;
        idle.cpuRatios << double(cpuAfter - cpuBefore) / double(std::max<qint64>(1, refAfter - refBefore));
        idle.toolPeakMb = std::max(idle.toolPeakMb, double(StatusKb(tool->pid(), "VmHWM")) / 1024.0);
        idle.referencePeakMb = double(StatusKb(refPid, "VmHWM")) / 1024.0;
    }
    return idle;
}

// The monitor's line for the read of all eight channels at station 1 at 300 baud, 8N1, by the
// window's own rule: one second plus the longest reply's wire time, from when the request has left
// the wire (so its own wire time is waited as well).
int NoReplyMsAt300() {
    const int rate = 300;
    const double bits = CharacterBits(false, 1);
    const QByteArray request = BuildFrame(QStringLiteral("01 03 00 28 00 08")).value_or(QByteArray());
    return ReplyTimeoutMs(rate, bits, LongestReplyLength(request)) +
           int(std::ceil(WireMs(request.size(), rate, bits)));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int Repeats = 5, RepeatSeconds = 4;
    // The tool holds its monitor, settings, translations and port layer above the plain layout; the
    // design's figure for a plain widgets program of this size is 38 MB, the tool's budget 60 MB.
    constexpr double MemoryGoal = 60.0 / 38.0;
    // The tool's idle work beyond the reference's 50 ms read: at most half as much again.
    constexpr double CpuGoal = 1.5;

    SimProcess sim;
    if (!sim.start()) {
        bench::Note(
            QStringLiteral("the simulator did not start (KRT6080E_SIM=%1)").arg(SimProcess::program()));
        return 1;
    }
    // COM1 at 9600, the simulator's speed.
    const auto idle =
        IdleRuns(sim, "[Config]\nComPort=0\nBaudrate=5\n", {}, RepeatSeconds * 1000, Repeats, false);
    if (!idle) return 1;
    // COM1 at 300, where the simulator stays silent: "读取所有" leaves the reply time-out armed; it is
    // measured while it is armed, from the splash's close to a quarter of a second before it ends.
    const QString noReply = NoReplyLine(NoReplyMsAt300());
    const int armedMs = NoReplyMsAt300() - SplashCloseAfterClickMs - 250;
    const auto armed = IdleRuns(sim, "[Config]\nComPort=0\nBaudrate=0\n", QStringLiteral("Command12"),
                                armedMs, Repeats, true, noReply);
    if (!armed) return 1;

    bench::Note(
        QStringLiteral("idle cost of krt6080e, COM1 open to the simulator at 9600, %1 repeats of %2 s, "
                       "side by side with the reference program")
            .arg(Repeats)
            .arg(RepeatSeconds));
    bench::Figure(QStringLiteral("idle.cpu_per_wall.median"), bench::Median(idle->toolCpu), "% of one core",
                  3);
    bench::Figure(QStringLiteral("reference.idle.cpu_per_wall.median"), bench::Median(idle->referenceCpu),
                  "% of one core", 3);
    bool met = bench::RepeatedRatioGoal(QStringLiteral("idle.cpu_vs_reference"), idle->cpuRatios, CpuGoal,
                                        QStringLiteral("of the reference's CPU"));
    bench::Figure(QStringLiteral("idle.peak_resident"), idle->toolPeakMb, "MB");
    bench::Figure(QStringLiteral("reference.peak_resident"), idle->referencePeakMb, "MB");
    met = bench::RatioGoal(QStringLiteral("idle.peak_resident_vs_reference"),
                           idle->toolPeakMb / idle->referencePeakMb, MemoryGoal,
                           QStringLiteral("of the reference's peak resident memory")) &&
          met;
    bench::Note(QStringLiteral(
                    "the same at 300 baud with no reply to a read: the time-out armed, %1 ms, until \"%2\"")
                    .arg(armedMs)
                    .arg(noReply));
    bench::Figure(QStringLiteral("idle.cpu_per_wall_timeout_armed.median"), bench::Median(armed->toolCpu),
                  "% of one core", 3);
    met = bench::RepeatedRatioGoal(QStringLiteral("idle.cpu_timeout_armed_vs_reference"), armed->cpuRatios,
                                   CpuGoal, QStringLiteral("of the reference's CPU")) &&
          met;
    return bench::Taken(met);
}
