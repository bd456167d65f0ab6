// krt6080e-cli through a serial server: the simulator's pseudo-terminal behind Debian's ser2net 4 on
// 127.0.0.1, "read temps" as a whole process (start to exit) over ser2net's raw TCP port, against
// the same read over a socat pseudo-terminal bridged to that port (the way to reach a server before
// tcp:// ports), and against mbpoll through the same bridge; also over ser2net's RFC 2217 port.
// Alternated in blocks (ser2net takes one client, so the bridge holds the port only during its
// block, and each kind has a block of its own): the ratio of the medians, and every failed read counted.
// Goal: not slower than the bridge, no failed read. The two are as fast as each other within the
// noise, so the ratio is taken in ten repeats of 100 reads each and given as the median of the
// repeats with their spread.
// Then "commission" of one module (find, settings, restart, read back) through the raw TCP port
// against the same through the socat bridge, in blocks the same way: goal at most 1.1 x, median of
// the repeats with their spread, no failed run.
#include "BenchReport.h"
#include "Ser2netServer.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int Reads = 1000; // of each kind
constexpr int Block = 10;   // reads of each kind in a row
constexpr int Repeats = 10; // of Reads / Repeats reads each, for the ratio's spread
// ser2net's two ports share the pseudo-terminal, and it releases the device a moment after a client
// has gone: a client of the other port before then is told "Port's device already in use".
constexpr int HandoverMs = 200;

// Wall time of one run to its exit in ms; -1 when it failed.
double TimedRun(const QString& program, const QStringList& args) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

// socat: a pseudo-terminal at link, its bytes to and from the TCP port.
class Bridge {
public:
    Bridge(const QString& link, const QString& url) : link_(link) {
        process_.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + link,
                                                 QStringLiteral("tcp:") + url.mid(int(qstrlen("tcp://")))});
    }
    ~Bridge() {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    // The link is there once socat has connected.
    bool ready() {
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(link_) && clock.elapsed() < 5000)
            QThread::msleep(2);
        return QFileInfo::exists(link_);
    }

private:
    QString link_;
    QProcess process_;
};

struct Series {
    QString name;
    QList<double> ms = {};
    QList<QList<double>> repeats = QList<QList<double>>(Repeats);
    int failed = 0;
    void add(double t, int repeat) {
        if (t < 0) {
            ++failed;
        } else {
            ms.append(t);
            repeats[repeat].append(t);
        }
    }
};

constexpr int CommissionRepeats = 5, CommissionBlock = 3;

// Commissions of the simulated module, alternately through the bridge and through tcp://, in blocks:
// a new serial number and station each run, so that every run writes, restarts and reads back.
bool CommissionThroughServer(const Ser2netServer& server, const QString& link) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.sqlite"));
    int run = 0;
    const auto commission = [&](const QString& port) {
        ++run;
        return TimedRun(QStringLiteral(KRT_CLI_PATH),
                        {"--port", port, "commission", "--serial", QStringLiteral("NET-%1").arg(run),
                         "--station", QString::number(2 + run % 200), "--baud", "9600", "--db", db});
    };
    Series tcp{"cli.commission.tcp"}, bridged{"cli.commission.socat_bridge"};
    tcp.repeats = bridged.repeats = QList<QList<double>>(CommissionRepeats);
    for (int repeat = 0; repeat < CommissionRepeats; ++repeat) {
        {
            Bridge bridge(link, server.rawUrl());
            if (!bridge.ready()) return false;
            for (int i = 0; i < CommissionBlock; ++i)
                bridged.add(commission(link), repeat);
        }
        QThread::msleep(HandoverMs);
        for (int i = 0; i < CommissionBlock; ++i)
            tcp.add(commission(server.rawUrl()), repeat);
        QThread::msleep(HandoverMs);
    }
    bench::Note(QStringLiteral("commission of one module, %1 runs of each kind, alternated in blocks of %2")
                    .arg(CommissionRepeats * CommissionBlock)
                    .arg(CommissionBlock));
    bool met = true;
    for (Series* s : {&tcp, &bridged}) {
        bench::Figure(s->name + QStringLiteral(".median"), bench::Median(s->ms), "ms", 1);
        met = bench::Goal(s->name + QStringLiteral(".failed"), s->failed, 0, "runs", 0) && met;
    }
    QList<double> ratios;
    for (int r = 0; r < CommissionRepeats; ++r)
        if (!tcp.repeats[r].isEmpty() && !bridged.repeats[r].isEmpty())
            ratios << bench::Median(tcp.repeats[r]) / bench::Median(bridged.repeats[r]);
    if (ratios.isEmpty()) {
        bench::Note(QStringLiteral("no commission went through: no ratio (goal MISSED)"));
        return false;
    }
    return bench::RepeatedRatioGoal(QStringLiteral("cli.commission.tcp_vs_socat_bridge"), ratios, 1.1,
                                    QStringLiteral("of the time through the socat bridge")) &&
           met;
}

// The ratio of the medians in each repeat.
QList<double> RepeatRatios(const Series& a, const Series& b) {
    QList<double> ratios;
    for (int r = 0; r < Repeats; ++r)
        if (!a.repeats[r].isEmpty() && !b.repeats[r].isEmpty())
            ratios << bench::Median(a.repeats[r]) / bench::Median(b.repeats[r]);
    return ratios;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (Ser2netServer::program().isEmpty() || QStandardPaths::findExecutable("socat").isEmpty() ||
        QStandardPaths::findExecutable("mbpoll").isEmpty()) {
        bench::Note("ser2net, socat or mbpoll is not installed: nothing measured");
        return 0;
    }
    SimProcess sim({"--seed", "1"});
    if (!sim.start()) return 1;
    Ser2netServer server(sim.devicePath());
    if (!server.start()) return 1;
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("bridge"));
    const QString cli = QStringLiteral(KRT_CLI_PATH);
    const QStringList read{"read", "temps"};
    const QStringList mbpoll{"-m", "rtu", "-a", "1",  "-b", "9600", "-P", "none", "-t",
                             "4",  "-r",  "41", "-c", "8",  "-1",   "-o", "1",    link};
    Series tcp{"cli.tcp"}, rfc2217{"cli.rfc2217"}, bridged{"cli.socat_bridge"}, mb{"mbpoll.socat_bridge"};

    for (int done = 0; done < Reads; done += Block) {
        const int repeat = done * Repeats / Reads;
        {
            Bridge bridge(link, server.rawUrl());
            if (!bridge.ready()) return 1;
            for (int i = 0; i < Block; ++i) {
                bridged.add(TimedRun(cli, QStringList{"--port", link} + read), repeat);
                mb.add(TimedRun(QStringLiteral("mbpoll"), mbpoll), repeat);
            }
        }
        QThread::msleep(HandoverMs);
        for (int i = 0; i < Block; ++i)
            tcp.add(TimedRun(cli, QStringList{"--port", server.rawUrl()} + read), repeat);
        QThread::msleep(HandoverMs);
        for (int i = 0; i < Block; ++i)
            rfc2217.add(TimedRun(cli, QStringList{"--port", server.rfc2217Url()} + read), repeat);
        QThread::msleep(HandoverMs);
    }
    bench::Note(QStringLiteral("%1 reads of each kind, alternated in blocks of %2; 9600 baud on a "
                               "pseudo-terminal (no wire time)")
                    .arg(Reads)
                    .arg(Block));
    bool met = true;
    for (Series* s : {&tcp, &rfc2217, &bridged, &mb}) {
        bench::Figure(s->name + QStringLiteral(".median"), bench::Median(s->ms), "ms", 2);
        bench::Figure(s->name + QStringLiteral(".p95"), bench::Percentile(s->ms, 95), "ms", 2);
        const bool ours = s != &mb;
        const auto figure = s->name + QStringLiteral(".failed");
        if (ours)
            met = bench::Goal(figure, s->failed, 0, "reads", 0) && met;
        else
            bench::Figure(figure, s->failed, "reads", 0);
    }
    const QList<double> ratios = RepeatRatios(tcp, bridged);
    const double low = bench::Percentile(ratios, 0), high = bench::Percentile(ratios, 100);
    met = bench::RepeatedRatioGoal(QStringLiteral("cli.tcp_vs_socat_bridge_ratio"), ratios, 1.0,
                                   QStringLiteral("of read temps through the socat bridge")) &&
          met;
    if (low <= 1.0 && 1.0 <= high) bench::Note(QStringLiteral("the goal of 1.000 x is decided by noise"));
    met = CommissionThroughServer(server, link) && met;
    return bench::Taken(met);
}
