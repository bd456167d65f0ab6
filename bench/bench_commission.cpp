// krt6080e-cli commission of one module at 9600 baud without --reference, as a whole process against
// the simulator on a paced line (--wire-rate: each byte of a reply takes its wire time), against the
// floor it cannot go below: the wire time of every frame it sent and took (counted from its own
// --verbose trace, 10 bits a character at 8N1) plus the module's restart time (from its record: from
// the restart's echo to the first answer at the new settings). What is left over, per exchange, is
// the tool's own time between a reply and the next request.
#include "BenchReport.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Run {
    double wallMs = -1, wireMs = 0, restartMs = 0;
    int exchanges = 0;
};

Run Commission(const QString& ports, const QString& database, int targetStation) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KRT_CLI_PATH),
                  {"--port", "COM1", "commission", "--serial", QStringLiteral("BENCH-%1").arg(targetStation),
                   "--station", QString::number(targetStation), "--baud", "9600", "--db", database,
                   "--verbose", "--json"});
    Run run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return run;
    run.wallMs = double(clock.nsecsElapsed()) / 1e6;
    // "   12.345 发送: 01 03 ..." and "接收: ...": every byte on the wire, 10 bits each at 9600.
    static const QRegularExpression frame(QStringLiteral("(发送|接收): ([0-9A-F ]+)$"),
                                          QRegularExpression::MultilineOption);
    const QString trace = QString::fromUtf8(process.readAllStandardError());
    for (auto it = frame.globalMatch(trace); it.hasNext();) {
        const auto match = it.next();
        const qsizetype bytes = match.captured(2).split(u' ', Qt::SkipEmptyParts).size();
        run.wireMs += bytes * 10 * 1000.0 / 9600;
        if (match.captured(1) == QStringLiteral("发送")) ++run.exchanges;
    }
    const QJsonObject unit = QJsonDocument::fromJson(process.readAllStandardOutput())["units"][0].toObject();
    for (const QJsonValue& step : unit["steps"].toArray())
        if (step["name"].toString() == QLatin1String("settings")) {
            const auto restart =
                QRegularExpression(QStringLiteral("(\\d+) ms")).match(step["detail"].toString());
            run.restartMs = restart.hasMatch() ? restart.captured(1).toDouble() : 0;
        }
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!bench::SimulatorGiven(SimProcess::program())) return 1;
    SimProcess sim({"--seed", "5", "--wire-rate"});
    QTemporaryDir dir;
    if (!sim.start() || !dir.isValid()) return 1;
    const QString ports = QStringLiteral("1=") + sim.devicePath();
    QList<double> wall, wire, restart, ratio;
    Run last;
    for (int i = 0; i < 15; ++i) { // a new station each time: every run writes, restarts and reads back
        last = Commission(ports, dir.filePath(QStringLiteral("bench.sqlite")), 2 + i);
        if (last.wallMs < 0) {
            bench::Note(QStringLiteral("commission run %1 failed").arg(i + 1));
            return 1;
        }
        wall.append(last.wallMs);
        wire.append(last.wireMs);
        restart.append(last.restartMs);
        ratio.append(last.wallMs / (last.wireMs + last.restartMs));
    }
    bench::Figure(QStringLiteral("commission.exchanges"), last.exchanges, "", 0);
    bench::Figure(QStringLiteral("commission.wire_time_9600"), bench::Median(wire), "ms", 1);
    bench::Figure(QStringLiteral("commission.restart_time_median"), bench::Median(restart), "ms", 0);
    bench::Figure(QStringLiteral("commission.process_median"), bench::Median(wall), "ms", 1);
    bench::Figure(QStringLiteral("commission.process_p95"), bench::Percentile(wall, 95), "ms", 1);
    bench::Figure(QStringLiteral("commission.left_over_per_exchange"),
                  (bench::Median(wall) - bench::Median(wire) - bench::Median(restart)) / last.exchanges, "ms",
                  1);
    const bool nearFloor =
        bench::Goal(QStringLiteral("commission.vs_wire_and_restart"), bench::Median(ratio), 1.2, "x", 3);
    const bool quick = bench::Goal(QStringLiteral("commission.process_median_seconds"),
                                   bench::Median(wall) / 1000, 10, "s", 2);
    return bench::Taken(nearFloor && quick);
}
