// Idle cost: the real program with COM1 open to the simulator and nobody clicking, for 20 s. The CPU
// time of all its threads (the scheduler's nanosecond account) per second of wall time, and the peak
// resident memory of the whole run.
#include "BenchReport.h"
#include "ProcessStats.h"
#include "SimProcess.h"
#include "ToolProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

using bench::CpuNs;
using bench::StatusKb;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int IdleSeconds = 20;

    SimProcess sim;
    if (!sim.start()) {
        bench::Note(
            QStringLiteral("the simulator did not start (KRT6080E_SIM=%1)").arg(SimProcess::program()));
        return 1;
    }
    bench::ToolProcess tool(QStringLiteral("1=%1").arg(sim.devicePath()),
                            {QStringLiteral("KRT_PROBE_OPEN=1")});
    // COM1 at 9600, the simulator's speed.
    tool.writeSettings("[Config]\nComPort=0\nBaudrate=5\n");
    if (!tool.start()) {
        bench::Note(QStringLiteral("krt6080e did not start"));
        return 1;
    }
    const auto opened = tool.event(QStringLiteral("opened"), 10000);
    if (!opened || opened->value(1) != QLatin1String("1")) {
        bench::Note(QStringLiteral("COM1 did not open"));
        return 1;
    }
    // Past the splash's close (2 s after it showed), then idle.
    QThread::msleep(1500);
    QElapsedTimer wall;
    const qint64 cpuBefore = CpuNs(tool.pid());
    wall.start();
    QThread::sleep(IdleSeconds);
    const qint64 cpuAfter = CpuNs(tool.pid());
    const qint64 wallNs = wall.nsecsElapsed();
    const qint64 peakKb = StatusKb(tool.pid(), "VmHWM");
    if (!tool.running()) {
        bench::Note(QStringLiteral("krt6080e ended during the idle time"));
        return 1;
    }

    bench::Note(
        QStringLiteral("idle cost of krt6080e, COM1 open to the simulator at 9600, %1 s").arg(IdleSeconds));
    bench::Goal(QStringLiteral("idle.cpu_per_wall"), 100.0 * double(cpuAfter - cpuBefore) / double(wallNs),
                0.5, "% of one core", 3);
    bench::Goal(QStringLiteral("idle.peak_resident"), double(peakKb) / 1024.0, 60, "MB");
    return 0;
}
