// Idle cost: the real program with COM1 open to the simulator and nobody clicking, for 20 s, and again
// with a read sent at a rate the simulator does not answer, while the reply time-out is armed. The CPU
// time of all its threads (the scheduler's nanosecond account) per second of wall time, and the peak
// resident memory of the first run.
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
#include <cmath>
#include <optional>

namespace {

using bench::CpuNs;
using bench::StatusKb;

// CPU per wall time of a tool that idles for seconds after its port opened (and the button was clicked).
struct Idle {
    double cpuPercent = -1;
    double peakMb = -1;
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

// expectLine: a text the session log must show after the idle time (the proof of what was idling).
std::optional<Idle> IdleRun(const SimProcess& sim, const QByteArray& settings, const QString& click, int ms,
                            const QString& expectLine = {}) {
    QStringList extra{QStringLiteral("KRT_PROBE_OPEN=1")};
    if (!click.isEmpty()) extra << QStringLiteral("KRT_PROBE_CLICK=") + click;
    bench::ToolProcess tool(QStringLiteral("1=%1").arg(sim.devicePath()), extra);
    tool.writeSettings(settings);
    if (!tool.start()) {
        bench::Note(QStringLiteral("krt6080e did not start"));
        return std::nullopt;
    }
    const auto opened = tool.event(QStringLiteral("opened"), 10000);
    if (!opened || opened->value(1) != QLatin1String("1")) {
        bench::Note(QStringLiteral("COM1 did not open"));
        return std::nullopt;
    }
    if (!click.isEmpty() && !tool.event(QStringLiteral("clicked"), 1000)) {
        bench::Note(QStringLiteral("%1 was not clicked").arg(click));
        return std::nullopt;
    }
    if (click.isEmpty()) QThread::msleep(1500); // past the splash's close (2 s after it showed)
    QElapsedTimer wall;
    const qint64 cpuBefore = CpuNs(tool.pid());
    wall.start();
    QThread::msleep(ms);
    const qint64 cpuAfter = CpuNs(tool.pid());
    const qint64 wallNs = wall.nsecsElapsed();
    const qint64 peakKb = StatusKb(tool.pid(), "VmHWM");
    if (!tool.running()) {
        bench::Note(QStringLiteral("krt6080e ended during the idle time"));
        return std::nullopt;
    }
    if (!expectLine.isEmpty() && !WaitForLoggedLine(tool, expectLine, 5000)) {
        bench::Note(QStringLiteral("the session log never showed \"%1\"").arg(expectLine));
        return std::nullopt;
    }
    return Idle{100.0 * double(cpuAfter - cpuBefore) / double(wallNs), double(peakKb) / 1024.0};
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
    constexpr int IdleSeconds = 20;

    SimProcess sim;
    if (!sim.start()) {
        bench::Note(
            QStringLiteral("the simulator did not start (KRT6080E_SIM=%1)").arg(SimProcess::program()));
        return 1;
    }
    // COM1 at 9600, the simulator's speed.
    const auto idle = IdleRun(sim, "[Config]\nComPort=0\nBaudrate=5\n", {}, IdleSeconds * 1000);
    if (!idle) return 1;
    // COM1 at 300, where the simulator stays silent: "读取所有" leaves the reply time-out armed; it is
    // measured while it is armed, to a quarter of a second before it ends.
    const QString noReply = NoReplyLine(NoReplyMsAt300());
    const int armedMs = NoReplyMsAt300() - 250;
    const auto armed =
        IdleRun(sim, "[Config]\nComPort=0\nBaudrate=0\n", QStringLiteral("Command12"), armedMs, noReply);
    if (!armed) return 1;

    bench::Note(
        QStringLiteral("idle cost of krt6080e, COM1 open to the simulator at 9600, %1 s").arg(IdleSeconds));
    bench::Goal(QStringLiteral("idle.cpu_per_wall"), idle->cpuPercent, 0.5, "% of one core", 3);
    bench::Goal(QStringLiteral("idle.peak_resident"), idle->peakMb, 60, "MB");
    bench::Note(QStringLiteral(
                    "the same at 300 baud with no reply to a read: the time-out armed, %1 ms, until \"%2\"")
                    .arg(armedMs)
                    .arg(noReply));
    bench::Goal(QStringLiteral("idle.cpu_per_wall_timeout_armed"), armed->cpuPercent, 0.5, "% of one core",
                3);
    return 0;
}
