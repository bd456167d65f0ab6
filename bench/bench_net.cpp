// krt6080e-cli through a serial server: the simulator's pseudo-terminal behind Debian's ser2net 4 on
// 127.0.0.1, "read temps" as a whole process (start to exit) over ser2net's raw TCP port, against
// the same read over a socat pseudo-terminal bridged to that port (the way to reach a server before
// tcp:// ports), and against mbpoll through the same bridge; also over ser2net's RFC 2217 port.
// Alternated in blocks (ser2net takes one client, so the bridge holds the port only during its
// block, and each kind has a block of its own): the ratio of the medians, and every failed read counted.
// Goal: not slower than the bridge, no failed read. The two are as fast as each other within the
// noise, so the ratio is taken in ten repeats of 100 reads each and given as the median of the
// repeats with their spread.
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
    met =
        bench::Goal("cli.tcp_vs_socat_bridge_ratio.median_of_repeats", bench::Median(ratios), 1.0, "x", 3) &&
        met;
    bench::Figure("cli.tcp_vs_socat_bridge_ratio.spread_low", low, "x", 3);
    bench::Figure("cli.tcp_vs_socat_bridge_ratio.spread_high", high, "x", 3);
    bench::Note(QStringLiteral("%1 repeats of %2 reads: the goal of 1.000 x is %3")
                    .arg(ratios.size())
                    .arg(Reads / Repeats)
                    .arg(low <= 1.0 && 1.0 <= high ? QStringLiteral("inside the spread, decided by noise")
                                                   : QStringLiteral("outside the spread")));
    return bench::Taken(met);
}
