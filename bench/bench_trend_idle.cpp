// Idle cost of a stopped trend window: two copies of the real program, each with COM1 open to a
// simulator of its own, one with the trend window open (not sampling), idle side by side. The ratio
// of their CPU time over the same seconds, in repeats (idle CPU is at the noise floor): median and
// spread. A stopped window should cost next to nothing: goal at most 1.25 x of the program alone.
#include "BenchReport.h"
#include "ProcessStats.h"
#include "SimProcess.h"
#include "ToolProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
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
    constexpr int Repeats = 5, RepeatSeconds = 4;

    Instance alone, withTrend;
    if (!alone.start(false) || !withTrend.start(true)) return 1;
    QThread::msleep(2500); // past the splash's close
    QList<double> aloneCost, trendCost, ratios;
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        const qint64 aloneBefore = bench::CpuNs(alone.tool->pid()),
                     trendBefore = bench::CpuNs(withTrend.tool->pid());
        QElapsedTimer wall;
        wall.start();
        QThread::sleep(RepeatSeconds);
        const qint64 aloneNs = bench::CpuNs(alone.tool->pid()) - aloneBefore,
                     trendNs = bench::CpuNs(withTrend.tool->pid()) - trendBefore;
        const double wallNs = double(wall.nsecsElapsed());
        if (!alone.tool->running() || !withTrend.tool->running()) {
            bench::Note(QStringLiteral("krt6080e ended during the idle time"));
            return 1;
        }
        aloneCost << 100.0 * double(aloneNs) / wallNs;
        trendCost << 100.0 * double(trendNs) / wallNs;
        ratios << double(trendNs) / double(std::max<qint64>(1, aloneNs));
    }

    bench::Note(QStringLiteral("krt6080e idle, COM1 open to a simulator; alone and with a stopped trend "
                               "window, side by side, %1 repeats of %2 s")
                    .arg(Repeats)
                    .arg(RepeatSeconds));
    bench::Figure(QStringLiteral("trend_idle.main_alone.median"), bench::Median(aloneCost), "% of one core",
                  3);
    bench::Figure(QStringLiteral("trend_idle.with_trend_window.median"), bench::Median(trendCost),
                  "% of one core", 3);
    return bench::Taken(bench::RepeatedRatioGoal(QStringLiteral("trend_idle.with_trend_vs_alone"), ratios,
                                                 1.25, QStringLiteral("of the program alone")));
}
