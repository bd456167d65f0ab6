// Search: the window's whole device search over a map of 16 pseudo-terminals with nothing answering,
// against the sum of the waits the design gives: the first tick after 300 ms; on each port the tries
// at 300 to 38400 baud, each the answer wait of the 8-byte probe (4.5 transmit times, at least 100 ms),
// then 10 ms to the next try; the try at 56000, which cannot open, and its 10 ms. The sum holds these
// waits only, so whatever the scanner adds to them shows in the ratio.
#include "BenchReport.h"
#include "LiveWindow.h"
#include "PtyPair.h"
#include "frmMainProbe.h"
#include "search/cAutoComm.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <vector>

int main(int argc, char* argv[]) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);

    constexpr int Ports = 16;
    // Answer waits of the probe at 300, 600, 1200, 2400, 4800, 9600, 19200 and 38400 baud.
    constexpr double AnswerWaits[] = {1200, 600, 300, 150, 100, 100, 100, 100};
    constexpr double FirstTick = 300, Step = 10;
    double perPort = Step; // the try at 56000
    for (double wait : AnswerWaits)
        perPort += wait + Step;
    const double designMs = FirstTick + Ports * perPort;

    std::vector<std::unique_ptr<PtyPair>> ptys;
    QStringList map;
    for (int port = 1; port <= Ports; ++port) {
        ptys.push_back(std::make_unique<PtyPair>());
        if (!ptys.back()->isValid()) {
            bench::Note(QStringLiteral("no pseudo-terminal for COM%1").arg(port));
            return 1;
        }
        map << QStringLiteral("%1=%2").arg(port).arg(ptys.back()->slavePath());
    }
    LiveWindow live(map.join(u','));
    frmMain& w = live.w;
    const QStringList& messages = live.messages;
    w.show();
    int tries = 0, answered = 0;
    QEventLoop loop;
    QElapsedTimer clock;
    double durationMs = -1;

    clock.start();
    Inside(w).Command1_Click();
    QObject::connect(Inside(w).oAC, &cAutoComm::StartDetect, [&] { ++tries; });
    QObject::connect(Inside(w).oAC, &cAutoComm::EndDetect,
                     [&](qint32, qint32, bool isOK) { answered += isOK; });
    QObject::connect(Inside(w).oAC, &cAutoComm::AllOK, [&] {
        durationMs = double(clock.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(int(designMs * 2), &loop, &QEventLoop::quit);
    loop.exec();
    if (durationMs < 0) {
        bench::Note(QStringLiteral("the search did not end within twice its design time"));
        return 1;
    }

    bench::Note(QStringLiteral("device search over %1 silent pseudo-terminals: %2 tries, %3 answered")
                    .arg(Ports)
                    .arg(tries)
                    .arg(answered));
    bench::Figure(QStringLiteral("search.duration"), durationMs, "ms");
    bench::Figure(QStringLiteral("search.design_sum_of_waits"), designMs, "ms");
    const bool met = bench::RatioGoal(QStringLiteral("search.vs_design"), durationMs / designMs, 1.1,
                                      QStringLiteral("of the designed waits"));
    if (tries != Ports * 9 || answered != 0 || !messages.isEmpty())
        bench::Note(QStringLiteral("the scan did not go as designed (%1 messages): goal MISSED")
                        .arg(messages.size()));
    return bench::Taken(met && tries == Ports * 9 && answered == 0 && messages.isEmpty());
}
