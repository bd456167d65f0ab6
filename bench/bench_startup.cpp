// Start-up: the real program, from the creation of its process to its first window (the splash)
// painted, against the reference program (the main window's layout in a plain widgets program) from
// its process to its window painted, alternately in the same run. And the splash's time to the main
// window against the design's: the splash's timer shows the main window at its 15th tick of 100 ms,
// 1.5 s after the splash. The main window beyond that 1.5 s is set against the reference as well:
// it is the same layout, built after the splash.
#include "BenchReport.h"
#include "PtyPair.h"
#include "ToolProcess.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int Runs = 9;
    constexpr double SplashToMainDesign = 1500;
    // The tool reads its settings, lists its ports, loads its translation and fonts before its first
    // window: a quarter more than the plain program's start at most.
    constexpr double FirstWindowGoal = 1.25;
    // The splash and the main window with the tool's behaviour against the plain layout alone.
    constexpr double MainWindowGoal = 1.5;
    // 50 ms (one poll of the port) beyond the design's 1.5 s at most.
    constexpr double SplashGoal = (SplashToMainDesign + 50) / SplashToMainDesign;

    PtyPair pty; // one port, so the window lists COM1 and shows no box
    if (!pty.isValid()) {
        bench::Note(QStringLiteral("no pseudo-terminal"));
        return 1;
    }
    QList<double> toSplash, toMain, splashToMain, toReference, ratios, mainRatios;
    for (int run = 0; run < Runs; ++run) {
        bench::ToolProcess tool(QStringLiteral("1=%1").arg(pty.slavePath()),
                                {QStringLiteral("KRT_PROBE_QUIT=1")});
        if (!tool.start()) {
            bench::Note(QStringLiteral("krt6080e did not start"));
            return 1;
        }
        const auto splash = tool.msToEvent(QStringLiteral("splash"), 10000);
        const auto main = tool.msToEvent(QStringLiteral("main"), 10000);
        if (!splash || !main) {
            bench::Note(QStringLiteral("the probe saw no %1 window").arg(splash ? "main" : "splash"));
            return 1;
        }
        tool.waitForExit(5000);
        bench::ToolProcess reference(QString(), {});
        if (!reference.start(QStringLiteral(KRT_REFERENCE_PATH))) {
            bench::Note(QStringLiteral("the reference program did not start"));
            return 1;
        }
        const auto first = reference.msToEvent(QStringLiteral("first"), 10000);
        if (!first) {
            bench::Note(QStringLiteral("the probe saw no window of the reference program"));
            return 1;
        }
        toSplash << *splash;
        toMain << *main;
        splashToMain << *main - *splash;
        toReference << *first;
        ratios << *splash / *first;
        mainRatios << (*main - SplashToMainDesign) / *first;
    }

    bench::Note(QStringLiteral("start-up, %1 runs of krt6080e and of the reference program, alternately "
                               "(offscreen)")
                    .arg(Runs));
    bench::Figure(QStringLiteral("startup.process_to_splash.median"), bench::Median(toSplash), "ms");
    bench::Figure(QStringLiteral("reference.process_to_window.median"), bench::Median(toReference), "ms");
    bool met = bench::RepeatedRatioGoal(QStringLiteral("startup.first_window_vs_reference"), ratios,
                                        FirstWindowGoal, QStringLiteral("of the reference's start"));
    bench::Figure(QStringLiteral("startup.process_to_main.median"), bench::Median(toMain), "ms");
    met = bench::RepeatedRatioGoal(QStringLiteral("startup.main_window_beyond_1500ms_vs_reference"),
                                   mainRatios, MainWindowGoal, QStringLiteral("of the reference's start")) &&
          met;
    bench::Figure(QStringLiteral("startup.splash_to_main.median"), bench::Median(splashToMain), "ms");
    met = bench::RatioGoal(QStringLiteral("startup.splash_to_main_vs_design"),
                           bench::Median(splashToMain) / SplashToMainDesign, SplashGoal,
                           QStringLiteral("of the design's 1500 ms")) &&
          met;
    return bench::Taken(met);
}
