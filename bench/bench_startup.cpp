// Start-up: the real program, from the creation of its process to its splash painted, and to its main
// window painted. The splash's timer shows the main window at its 15th tick of 100 ms, so the main
// window is due 1.5 s after the splash; what it takes beyond that is the start-up's own cost.
#include "BenchReport.h"
#include "PtyPair.h"
#include "ToolProcess.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    constexpr int Runs = 7;
    constexpr double SplashToMainDesign = 1500;

    PtyPair pty; // one port, so the window lists COM1 and shows no box
    if (!pty.isValid()) {
        bench::Note(QStringLiteral("no pseudo-terminal"));
        return 1;
    }
    QList<double> toSplash, toMain, splashToMain;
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
        toSplash << *splash;
        toMain << *main;
        splashToMain << *main - *splash;
    }

    bench::Note(QStringLiteral("start-up, median of %1 runs of krt6080e (offscreen)").arg(Runs));
    bench::Goal(QStringLiteral("startup.process_to_splash"), bench::Median(toSplash), 300, "ms");
    bench::Figure(QStringLiteral("startup.process_to_main"), bench::Median(toMain), "ms");
    bench::Figure(QStringLiteral("startup.splash_to_main"), bench::Median(splashToMain), "ms");
    bench::Goal(QStringLiteral("startup.splash_to_main_beyond_1500ms"),
                bench::Median(splashToMain) - SplashToMainDesign, 50, "ms");
    return 0;
}
