// Idle cost of a stopped trend window: two copies of the real program, each with COM1 open to a
// simulator of its own, one with the trend window open (not sampling), idle side by side for 20 s.
// The difference of their CPU time per second of wall time, in percent of one core.
#include "BenchReport.h"
#include "ProcessStats.h"
#include "SimProcess.h"
#include "ToolProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <memory>

namespace {

struct Instance {
    SimProcess sim;
    std::unique_ptr<bench::ToolProcess> tool;

    // Starts the simulator and the program, opens COM1 and, with trend, the trend window.
    bool start(bool trend) {
        if (!sim.start()) {
            bench::Note(
                QStringLiteral("the simulator did not start (KRT6080E_SIM=%1)").arg(SimProcess::program()));
            return false;
        }
        QStringList extra{QStringLiteral("KRT_PROBE_OPEN=1")};
        if (trend) extra << QStringLiteral("KRT_PROBE_TREND=1");
        tool = std::make_unique<bench::ToolProcess>(QStringLiteral("1=%1").arg(sim.devicePath()), extra);
        tool->writeSettings("[Config]\nComPort=0\nBaudrate=5\n"); // COM1 at 9600, the simulator's speed
        if (!tool->start()) {
            bench::Note(QStringLiteral("krt6080e did not start"));
            return false;
        }
        const auto opened = tool->event(QStringLiteral("opened"), 10000);
        if (!opened || opened->value(1) != QLatin1String("1")) {
            bench::Note(QStringLiteral("COM1 did not open"));
            return false;
        }
        if (!trend) return true;
        const auto shown = tool->event(QStringLiteral("trend"), 10000);
        if (!shown || shown->value(1) != QLatin1String("1")) {
            bench::Note(QStringLiteral("the trend window did not open"));
            return false;
        }
        return true;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int IdleSeconds = 20;

    Instance alone, withTrend;
    if (!alone.start(false) || !withTrend.start(true)) return 1;
    QThread::msleep(2500); // past the splash's close
    const qint64 aloneBefore = bench::CpuNs(alone.tool->pid()),
                 trendBefore = bench::CpuNs(withTrend.tool->pid());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(IdleSeconds);
    const qint64 aloneAfter = bench::CpuNs(alone.tool->pid()),
                 trendAfter = bench::CpuNs(withTrend.tool->pid());
    const double wallNs = double(wall.nsecsElapsed());
    if (!alone.tool->running() || !withTrend.tool->running()) {
        bench::Note(QStringLiteral("krt6080e ended during the idle time"));
        return 1;
    }

    const double aloneCost = 100.0 * double(aloneAfter - aloneBefore) / wallNs;
    const double trendCost = 100.0 * double(trendAfter - trendBefore) / wallNs;
    bench::Note(
        QStringLiteral("krt6080e idle for %1 s, COM1 open to a simulator; alone and with a stopped trend "
                       "window, side by side")
            .arg(IdleSeconds));
    bench::Figure(QStringLiteral("trend_idle.main_alone"), aloneCost, "% of one core", 3);
    bench::Figure(QStringLiteral("trend_idle.with_trend_window"), trendCost, "% of one core", 3);
    return bench::Goal(QStringLiteral("trend_idle.extra"), trendCost - aloneCost, 0.2, "% of one core", 3)
               ? 0
               : 1;
}
