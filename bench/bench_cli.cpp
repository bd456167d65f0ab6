// krt6080e-cli against the simulator over a pseudo-terminal, measured in one run:
// - "read temps" as a whole process (start to exit) against mbpoll -1 reading the same eight
//   registers, alternately, at 9600 and 115200 baud: the ratio of the medians (goal: at most 0.55 x);
// - the same on a paced line that splits every reply after 8 bytes by 16 ms (a common USB adapter's
//   latency timer) at 9600 baud: how many runs of each read the eight values right, and the ratio of
//   the medians (goal: at most 1.0 x, every run right);
// - inside one process, 100 read-alls back to back over the tool's link: the median per exchange
//   against its floor on a pseudo-terminal, Modbus RTU's silence of 3.5 characters twice: the tool's
//   before each request, the simulator's before it answers (a pseudo-terminal does not pace: there is
//   no wire time); goal: within 5 ms of it;
// - scan --stations 1-247 at one rate with one module present, against the sum of its designed waits
//   (246 silent stations, each the request's wire time, which the tool waits out before its time-out
//   starts, and the 50 ms time-out; after each but the last, the quiet the line owes after a request
//   that went unanswered, the time-out again, before the next request); goal: at most 1.1 x.
#include "BenchReport.h"
#include "SimProcess.h"
#include "cli/RtuLink.h"
#include "codec/ModuleMap.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cmath>

namespace {

constexpr double PtyGoal = 0.55, SplitGoal = 1.0; // of mbpoll's time for the same read

// Wall time of one run of a program to its exit, in ms, with what it printed; -1 when it failed.
double TimedRunOutput(const QString& program, const QStringList& args, const QString& ports,
                      QByteArray& out) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
    env.insert(QStringLiteral("KRT6080E_LANG"), QStringLiteral("zh"));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    const bool ended = process.waitForFinished(60000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    out = process.readAllStandardOutput();
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? ms : -1;
}

double TimedRun(const QString& program, const QStringList& args, const QString& ports) {
    QByteArray out;
    return TimedRunOutput(program, args, ports, out);
}

// mbpoll reading the eight temperature registers once (holding registers from 41, 1-based).
QStringList MbpollReadTemps(int baud, const QString& device) {
    return {"-m", "rtu", "-a", "1", "-b",  QString::number(baud), "-P", "none", "-t", "4", "-r", "41", "-c",
            "8",  "-1",  "-o", "1", device};
}

bool CompareWithMbpoll(int baud, bool& met) {
    SimProcess sim({"--baud", QString::number(baud), "--seed", "1"});
    if (!sim.start()) return false;
    const QString ports = QStringLiteral("1=") + sim.devicePath();
    const QStringList cli{"--port", "COM1", "--baud", QString::number(baud), "read", "temps"};
    const QStringList mbpoll = MbpollReadTemps(baud, sim.devicePath());
    // Alternately, so that the machine's noise falls on both; a process's start moves with the
    // machine's load, so the ratio is taken in repeats.
    constexpr int Repeats = 5, RunsPerRepeat = 10;
    QList<double> ours, theirs, ratios;
    for (int r = 0; r < Repeats; ++r) {
        QList<double> a, b;
        for (int i = 0; i < RunsPerRepeat; ++i) {
            a.append(TimedRun(QStringLiteral(KRT_CLI_PATH), cli, ports));
            b.append(TimedRun(QStringLiteral("mbpoll"), mbpoll, ports));
            if (a.back() < 0 || b.back() < 0) return false;
        }
        ratios << bench::Median(a) / bench::Median(b);
        ours << a;
        theirs << b;
    }
    bench::Figure(QStringLiteral("cli.read_temps_process.%1").arg(baud), bench::Median(ours), "ms", 2);
    bench::Figure(QStringLiteral("mbpoll.read_8_registers_process.%1").arg(baud), bench::Median(theirs), "ms",
                  2);
    met = bench::RepeatedRatioGoal(QStringLiteral("cli.vs_mbpoll_ratio.%1").arg(baud), ratios, PtyGoal,
                                   QStringLiteral("of mbpoll's time")) &&
          met;
    return true;
}

// The eight values a run printed, one a line ("CH1\t25.3", mbpoll's "[41]: \t253"); empty when
// there are not eight.
QList<double> EightValues(const QByteArray& out) {
    QList<double> values;
    for (const QByteArray& line : out.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (!text.startsWith(u'[') && !text.startsWith(QLatin1String("CH"))) continue;
        bool ok = false;
        const double value = text.section(QRegularExpression(QStringLiteral("\\s+")), -1).toDouble(&ok);
        if (ok) values << value;
    }
    return values.size() == 8 ? values : QList<double>{};
}

// On the paced, split line the simulator logs every reply: a run read right when its eight values
// are those of the last read-all reply logged before it ended.
bool CompareOnSplitLine(bool& met) {
    constexpr int Runs = 30;
    SimProcess sim({"--seed", "4", "--wire-rate", "--split", "8:16", "--verbose"});
    if (!sim.start()) return false;
    const QString ports = QStringLiteral("1=") + sim.devicePath();
    const QStringList cli{"--port", "COM1", "read", "temps"};
    const QStringList mbpoll = MbpollReadTemps(9600, sim.devicePath());
    const auto lastReadAll = [&sim] {
        // The log comes through the event loop; the simulator has written it before the run ended.
        QByteArray log;
        for (int wait = 0; wait < 10 && !log.endsWith('\n'); ++wait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            log += sim.standardError();
        }
        QList<double> raw;
        for (const QByteArray& line : log.split('\n')) {
            const QByteArray bytes = QByteArray::fromHex(line.mid(3));
            if (!line.startsWith("-> ") || bytes.size() != 21 || bytes[2] != 16) continue;
            raw.clear();
            for (int c = 0; c < 8; ++c)
                raw << double(qint16(quint8(bytes[3 + 2 * c]) << 8 | quint8(bytes[4 + 2 * c])));
        }
        return raw;
    };
    QList<double> ours, theirs;
    int oursRight = 0, theirsRight = 0;
    for (int i = 0; i < Runs; ++i) {
        QByteArray out;
        double ms = TimedRunOutput(QStringLiteral(KRT_CLI_PATH), cli, ports, out);
        QList<double> values = EightValues(out), raw = lastReadAll();
        for (double& v : raw)
            v /= 10;
        if (ms >= 0 && !values.isEmpty() && values == raw) {
            ++oursRight;
            ours << ms;
        }
        ms = TimedRunOutput(QStringLiteral("mbpoll"), mbpoll, ports, out);
        values = EightValues(out);
        raw = lastReadAll();
        // The words, however mbpoll signs them.
        for (double& v : raw)
            v = quint16(qint32(v));
        for (double& v : values)
            v = quint16(qint32(v));
        if (ms >= 0 && !values.isEmpty() && values == raw) {
            ++theirsRight;
            theirs << ms;
        }
    }
    bench::Figure(QStringLiteral("cli.split_8_16.read_temps_right"), 100.0 * oursRight / Runs, "%", 0);
    bench::Figure(QStringLiteral("mbpoll.split_8_16.read_8_registers_right"), 100.0 * theirsRight / Runs, "%",
                  0);
    met = oursRight == Runs && met;
    if (ours.isEmpty() || theirs.isEmpty()) return true;
    const double a = bench::Median(ours), b = bench::Median(theirs);
    bench::Figure(QStringLiteral("cli.split_8_16.read_temps_process"), a, "ms", 2);
    bench::Figure(QStringLiteral("mbpoll.split_8_16.read_8_registers_process"), b, "ms", 2);
    met = bench::RatioGoal(QStringLiteral("cli.split_8_16.vs_mbpoll_ratio"), a / b, SplitGoal,
                           QStringLiteral("of mbpoll's time")) &&
          met;
    return true;
}

bool ReadAlls(int baud, bool& met) {
    SimProcess sim({"--baud", QString::number(baud), "--seed", "2"});
    if (!sim.start()) return false;
    RtuLink link;
    if (link.open(sim.devicePath(), LineSettings{.baud = baud})) return false;
    link.setTimeoutMs(1000);
    link.setRetries(0);
    QList<double> times;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!link.exchange(1, ReadPdu(ModuleReg::Temperature, ModuleChannels)).ok()) return false;
        times.append(double(clock.nsecsElapsed()) / 1e6);
    }
    const double median = bench::Median(times);
    // A frame follows the one before after 3.5 characters of silence (at least 2 ms), on either side.
    const double silence = std::max(2.0, std::ceil(3.5 * 10 * 1000 / baud)), floor = 2 * silence;
    bench::Figure(QStringLiteral("cli.read_all_exchange_median.%1").arg(baud), median, "ms", 3);
    bench::Figure(QStringLiteral("cli.read_all_exchange_p95.%1").arg(baud), bench::Percentile(times, 95),
                  "ms", 3);
    bench::Figure(QStringLiteral("cli.read_all_floor.%1").arg(baud), floor, "ms", 0);
    met = bench::RatioGoal(QStringLiteral("cli.read_all_vs_floor.%1").arg(baud), median / floor,
                           (floor + 5) / floor,
                           QStringLiteral("of the two silences (the goal is 5 ms above them)")) &&
          met;
    return true;
}

bool Scan(bool& met) {
    SimProcess sim({"--baud", "115200", "--station", "124", "--seed", "3"});
    if (!sim.start()) return false;
    constexpr int TimeoutMs = 50;
    const double requestWireMs = std::ceil(8 * 10 * 1000.0 / 115200); // whole ms, as the tool waits it
    const double designMs = 246.0 * (TimeoutMs + requestWireMs) + 245.0 * TimeoutMs;
    const double ms = TimedRun(
        QStringLiteral(KRT_CLI_PATH),
        {"scan", "--bauds", "115200", "--stations", "1-247", "--timeout", QString::number(TimeoutMs)},
        QStringLiteral("1=") + sim.devicePath());
    if (ms < 0) return false;
    bench::Figure(QStringLiteral("cli.scan_1_247.duration"), ms, "ms");
    bench::Figure(QStringLiteral("cli.scan_1_247.design_sum_of_waits"), designMs, "ms");
    met = bench::RatioGoal(QStringLiteral("cli.scan_1_247.vs_design"), ms / designMs, 1.1,
                           QStringLiteral("of the designed waits")) &&
          met;
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!bench::SimulatorGiven(SimProcess::program())) return 1;
    bool met = true;
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        bench::Note(QStringLiteral("mbpoll is not installed: no process comparison"));
    else {
        for (int baud : {9600, 115200})
            if (!CompareWithMbpoll(baud, met)) {
                bench::Note(QStringLiteral("a run at %1 baud failed").arg(baud));
                return 1;
            }
        if (!CompareOnSplitLine(met)) {
            bench::Note(QStringLiteral("the simulator on the split line did not start"));
            return 1;
        }
    }
    for (int baud : {9600, 115200})
        if (!ReadAlls(baud, met)) {
            bench::Note(QStringLiteral("the read-alls at %1 baud failed").arg(baud));
            return 1;
        }
    if (!Scan(met)) {
        bench::Note(QStringLiteral("the scan failed"));
        return 1;
    }
    return bench::Taken(met);
}
