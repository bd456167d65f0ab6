// Reply latency: the main window offscreen against the simulator over a pseudo-terminal, at 9600 baud,
// on a plain line and on one paced at the line's rate that splits every reply after 8 bytes by 16 ms
// (a common USB adapter's latency timer). For each exchange, the time from the click to the decoded
// box, and the floor that the design fixes for it: the wait until the poll that reads the reply's
// last piece, then the quiet time (OnComm at the third poll after it, 150 ms) and Timer1's 300 ms.
// The overhead is what the exchange took above that floor; the goal, within 15 ms of the floor
// (40 ms at the 95th percentile), is set as the ratio of click-to-decoded to the floor. Clicks come
// at a random point of the poll period, as a person's do.
#include "BenchReport.h"
#include "LiveWindow.h"
#include "SimProcess.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr double QuietToOnComm = 150; // the third 50 ms poll after the one that read the reply
constexpr double Timer1Ms = 300;
constexpr double OverheadGoalMs = 15, OverheadP95GoalMs = 40;

// The goals on click-to-decoded against the floor: within ms of the floor's median.
bool FloorGoals(const QString& prefix, const QList<double>& ratios, const QList<double>& floors) {
    const double floor = bench::Median(floors);
    const QString against = QStringLiteral("of the floor (median %1 ms; the goal is %2 ms above it)");
    const bool median =
        bench::RatioGoal(prefix + QStringLiteral("vs_floor.median"), bench::Median(ratios),
                         (floor + OverheadGoalMs) / floor, against.arg(floor, 0, 'f', 1).arg(OverheadGoalMs));
    const bool p95 = bench::RatioGoal(prefix + QStringLiteral("vs_floor.p95"), bench::Percentile(ratios, 95),
                                      (floor + OverheadP95GoalMs) / floor,
                                      against.arg(floor, 0, 'f', 1).arg(OverheadP95GoalMs));
    return median && p95;
}

struct Kind {
    const char* name;
    QPushButton* Ui::frmMain::*button;
    QLineEdit* Ui::frmMain::*box; // the last box the decoder writes
    int exchanges;
};

const Kind Kinds[] = {
    {"ch1", &Ui::frmMain::Command8, &Ui::frmMain::CH1, 50},
    {"temperatures_all", &Ui::frmMain::Command12, &Ui::frmMain::CH8, 20},
    {"offsets_all", &Ui::frmMain::Command22, &Ui::frmMain::just8, 20},
    {"bvalues_all", &Ui::frmMain::Command54, &Ui::frmMain::Array_type_CH8, 20},
    {"ntc_all", &Ui::frmMain::Command66, &Ui::frmMain::RES7, 20},
};

// Times of one exchange, in ms since the click; negative until seen.
struct Exchange {
    double read = -1, onComm = -1, decoded = -1; // read: the poll that read the last piece so far
    int stored = 0;
};

// Runs the event loop for ms, or until the loop left in *quitter is quit.
void RunEventLoop(int ms, QEventLoop** quitter = nullptr) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (quitter) *quitter = &loop;
    loop.exec();
    if (quitter) *quitter = nullptr;
}

// The exchanges of every kind on one line; figures named prefix + kind. False when one was not
// decoded in time or a message box came up.
bool MeasureLine(const QString& prefixOfLine, const QStringList& simArgs, bool* goalsMet) {
    SimProcess sim(QStringList{QStringLiteral("--seed"), QStringLiteral("1")} + simArgs);
    if (!sim.start()) {
        bench::Note(
            QStringLiteral("the simulator did not start (KRT6080E_SIM=%1)").arg(SimProcess::program()));
        return false;
    }
    LiveWindow live(QStringLiteral("1=%1").arg(sim.devicePath()));
    frmMain& w = live.w;
    const QStringList& messages = live.messages;
    w.show();
    if (!live.open()) {
        bench::Note(QStringLiteral("COM1 did not open"));
        return false;
    }

    QElapsedTimer sinceClick;
    Exchange now;
    bool measuring = false;
    QEventLoop* waiting = nullptr; // quit once the box is decoded
    // Connected after the port object's own poll handler, so the bytes of this tick are in the store.
    const auto polled = QObject::connect(Inside(w).timerPCComm, &WinTimer::Timer, [&] {
        if (!measuring || now.onComm >= 0 || Inside(w).oComm->DataLen() <= now.stored) return;
        now.stored = Inside(w).oComm->DataLen();
        now.read = double(sinceClick.nsecsElapsed()) / 1e6;
    });
    QObject::connect(Inside(w).oComm, &cComm::OnComm, [&] {
        if (measuring && now.onComm < 0) now.onComm = double(sinceClick.nsecsElapsed()) / 1e6;
    });

    QRandomGenerator random(20240601);
    QList<double> allTotal, allOverhead, allRatios, allFloors;
    bool met = true;
    bool complete = true;
    for (const Kind& kind : Kinds) {
        QLineEdit* box = w.form().*kind.box;
        const auto connection = QObject::connect(box, &QLineEdit::textChanged, [&](const QString& text) {
            if (!measuring || now.decoded >= 0 || text.trimmed().isEmpty()) return;
            now.decoded = double(sinceClick.nsecsElapsed()) / 1e6;
            if (waiting) waiting->quit();
        });
        QList<double> total, floor, overhead, ratios, readToOnComm, onCommToDecode;
        for (int i = 0; i < kind.exchanges; ++i) {
            // A pause of 100 to 200 ms puts the click anywhere in the poll period.
            RunEventLoop(100 + int(random.bounded(100)));

            now = {};
            measuring = true;
            sinceClick.start();
            (w.form().*kind.button)->click();
            RunEventLoop(3000, &waiting);
            measuring = false;
            if (now.decoded < 0 || now.read < 0) {
                complete = false;
                continue;
            }
            const double floorMs = now.read + QuietToOnComm + Timer1Ms;
            total << now.decoded;
            floor << floorMs;
            overhead << now.decoded - floorMs;
            ratios << now.decoded / floorMs;
            readToOnComm << now.onComm - now.read;
            onCommToDecode << now.decoded - now.onComm;
        }
        QObject::disconnect(connection);
        allTotal << total;
        allOverhead << overhead;
        allRatios << ratios;
        allFloors << floor;

        const QString prefix = prefixOfLine + QStringLiteral("%1.").arg(QLatin1String(kind.name));
        bench::Note(QStringLiteral("%1%2: %3 of %4 exchanges decoded")
                        .arg(prefixOfLine, QLatin1String(kind.name))
                        .arg(total.size())
                        .arg(kind.exchanges));
        bench::Figure(prefix + QStringLiteral("click_to_decode.median"), bench::Median(total), "ms");
        bench::Figure(prefix + QStringLiteral("click_to_decode.p95"), bench::Percentile(total, 95), "ms");
        bench::Figure(prefix + QStringLiteral("floor.median"), bench::Median(floor), "ms");
        bench::Figure(prefix + QStringLiteral("read_to_oncomm.median"), bench::Median(readToOnComm), "ms");
        bench::Figure(prefix + QStringLiteral("oncomm_to_decode.median"), bench::Median(onCommToDecode),
                      "ms");
        bench::Figure(prefix + QStringLiteral("overhead.median"), bench::Median(overhead), "ms");
        bench::Figure(prefix + QStringLiteral("overhead.p95"), bench::Percentile(overhead, 95), "ms");
        met = FloorGoals(prefix, ratios, floor) && met;
    }
    QObject::disconnect(polled);
    // The least the design allows is 450 ms (a reply read just at a poll); above that the wait for the
    // next poll, 0 to 50 ms, comes first.
    bench::Figure(prefixOfLine + QStringLiteral("all.click_to_decode.median"), bench::Median(allTotal), "ms");
    bench::Figure(prefixOfLine + QStringLiteral("all.click_to_decode.p95"), bench::Percentile(allTotal, 95),
                  "ms");
    bench::Figure(prefixOfLine + QStringLiteral("all.overhead.median"), bench::Median(allOverhead), "ms");
    bench::Figure(prefixOfLine + QStringLiteral("all.overhead.p95"), bench::Percentile(allOverhead, 95),
                  "ms");
    met = FloorGoals(prefixOfLine + QStringLiteral("all."), allRatios, allFloors) && met;
    if (!messages.isEmpty()) bench::Note(QStringLiteral("message boxes: %1").arg(messages.join(u'|')));
    if (!complete) bench::Note(QStringLiteral("some exchanges were not decoded within 3 s"));
    w.form().cmdClosePort->click();
    if (goalsMet) *goalsMet = *goalsMet && met;
    return complete && messages.isEmpty();
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    bool met = true;
    const bool plain = MeasureLine(QStringLiteral("latency."), {}, &met);
    const bool split =
        MeasureLine(QStringLiteral("latency.split_8_16."),
                    {QStringLiteral("--wire-rate"), QStringLiteral("--split"), QStringLiteral("8:16")}, &met);
    // An exchange not decoded, or a message box, is the tool's failure: a missed goal.
    return bench::Taken(met && plain && split);
}
