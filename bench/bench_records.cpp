// The records store at production sizes. A generated SQLite store of one million records in the
// tool's own schema (each about 2.2 KB: a unit row with its backup, five steps, eighteen values):
// `records --json` of all of them against sqlite3 printing the same rows as JSON (time, memory), the
// first line, and the filtered lists and `show` as a person runs them. On a PostgreSQL server the
// benchmark starts itself: 1000 commissions of the simulator in a row (time per record against the
// same into SQLite), and `records --json` of 100,000 records against psql printing the same rows.
#include "BenchReport.h"
#include "PgServer.h"
#include "ProcessStats.h"
#include "SimProcess.h"
#include "record/UnitRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

// MakeStore puts this number into its SQL and also checks a kept store against it, so a new value
// here makes the store be built again. A change to the generated columns alone does not: delete
// the old file by hand then.
constexpr int Records = 1000000;
constexpr int ServerRecords = 100000;

// Both reference queries, sqlite3's and psql's, select this list, so the two stay alike. The
// backup column is left out, and "end" is quoted because it is a keyword in SQL.
const char* const Columns =
    "id, uid, serial, attempt, module_id, operator, host, port, start, \"end\", duration_ms,"
    " reference, tolerance, result, reason, note";

// A backup document of the size a module's is.
const char* const Backup =
    "{\"bvalues\":[3950,3950,3950,3950,3950,3950,3950,3950],\"format\":\"krt6080e-backup\",\"id\":4711,"
    "\"offsets\":[1.81,2.05,0.55,0.81,2.99,2.16,1.43,-0.74],\"settings\":{\"baud\":19200,\"baud_code\":6,"
    "\"parity\":\"none\",\"parity_code\":0,\"station\":5,\"stop\":\"1.0\",\"stop_code\":0},"
    "\"time\":\"2026-03-02T08:00:02Z\",\"version\":2,\"notes\":\"";

// The times stay at -1 until they are known: ms is set only by a run that exits normally with code
// 0, while firstLineMs and peakMb can hold figures from a run that failed later.
struct Measured {
    double ms = -1;
    double firstLineMs = -1;
    double peakMb = 0;
    QByteArray out; // when kept
};

// A program run to its end, its output thrown away (or kept), its resident memory watched.
Measured Run(const QString& program, const QStringList& args, const QStringList& environment = {},
             bool keep = false) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each item is NAME=value, split at the first equals sign only: "A=b=c" sets A to "b=c".
    for (const QString& item : environment)
        env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    Measured m;
    QElapsedTimer clock;
    // Started before the process is, so the figures include the program's launch, as a person
    // would feel it.
    clock.start();
    process.start(program, args);
    if (!process.waitForStarted(10000)) return m;
    qint64 bytes = 0;
    // No event loop runs here: waitForReadyRead is what moves the pipe's bytes and notices the
    // exit. Its 5 ms limit keeps the memory samples coming while the child is silent.
    while (process.state() != QProcess::NotRunning) {
        // VmHWM is the kernel's own high-water mark, so a peak between two samples still shows in
        // the next one. Only growth after the last sample is missed.
        const qint64 hwm = bench::StatusKb(process.processId(), "VmHWM");
        if (hwm > 0) m.peakMb = std::max(m.peakMb, double(hwm) / 1024);
        process.waitForReadyRead(5);
        // Emptied on every turn, so that the output of a million records does not pile up in the
        // benchmark itself.
        const QByteArray chunk = process.readAllStandardOutput();
        // The newline is one byte, so looking at each chunk alone is enough even when the first
        // line spans several chunks.
        if (!chunk.isEmpty() && m.firstLineMs < 0 && chunk.contains('\n'))
            m.firstLineMs = double(clock.nsecsElapsed()) / 1e6;
        bytes += chunk.size();
        if (keep) m.out += chunk;
    }
    // The loop ends as soon as the process is gone, which can leave its last bytes in the buffer.
    const QByteArray rest = process.readAllStandardOutput();
    if (keep) m.out += rest;
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        m.ms = double(clock.nsecsElapsed()) / 1e6;
    return m;
}

// The median of five runs of a command a person types.
double Quick(const QStringList& args) {
    // Five whole processes one after the other. The median drops a slow first run: 90, 31, 30, 32
    // and 31 ms give 31.
    QList<double> times;
    for (int i = 0; i < 5; ++i)
        times.append(Run(QStringLiteral(KRT_CLI_PATH), args).ms);
    return bench::Median(times);
}

// One million records in the tool's schema, made once by sqlite3 and kept beside the build.
bool MakeStore(const QString& path) {
    if (QFileInfo::exists(path)) {
        // A kept store is used again only if it opens and holds exactly Records units; otherwise
        // it is removed and made anew. A failed open is turned into a Failure, so that the one
        // test below covers both cases.
        UnitRecordStore store;
        const auto count = store.open(path) ? store.count({}) : Result<qint64>(Failure{});
        if (count && *count == Records) return true;
        QFile::remove(path);
    }
    {
        // The SQL below only inserts, so the tables must exist first. The block destroys this
        // store before sqlite3 starts on the file.
        UnitRecordStore store; // the tool makes its schema
        if (const auto opened = store.open(path); !opened) return bench::Note(opened.why()), false;
    }
    // Every value follows from i, so each build gives the same rows. Serials repeat after 400,000:
    // KRT-123456 comes from i = 123456, 523456 and 923456, as attempts 1, 2 and 3. One unit in 50
    // fails. The joins have no condition on purpose: 5 steps per unit, and 2 stages by 9 names
    // make 18 values. The SQL closes the JSON that Backup leaves open, after 600 digits of notes.
    // The placeholders are $ names because arg() would take the digits in '%08x' for a place
    // marker.
    const QString sql =
        QStringLiteral(
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;\n"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $RECORDS)\n"
            "INSERT INTO units (id, uid, serial, attempt, module_id, operator, host, port, start, \"end\","
            " duration_ms, reference, tolerance, result, reason, note, backup, waiting)\n"
            "SELECT i, printf('%08x-%04x-4000-8000-%012x', i, i % 65536, i * 7919), printf('KRT-%06d', i % "
            "400000),"
            " 1 + (i - 1) / 400000, (i * 7919) % 65536, 'operator-' || (i % 12), 'bench-' || (i % 8), 'COM1',"
            " strftime('%Y-%m-%dT%H:%M:%fZ', 1704067200 + i * 60, 'unixepoch'),"
            " strftime('%Y-%m-%dT%H:%M:%fZ', 1704067202 + i * 60, 'unixepoch'), 1850, 25.0, 0.2,"
            " CASE WHEN i % 50 = 0 THEN 'fail' ELSE 'pass' END,"
            " CASE WHEN i % 50 = 0 THEN '校准后与参考温度 25.00 ℃ 之差超过 0.20 ℃: CH3 0.25' ELSE '' END, '',"
            " '$BACKUP' || printf('%0600d', i) || '\"}', 0 FROM n;\n"
            "WITH s(seq, name, detail) AS (VALUES (1, 'find', '站 1，9600 波特'), (2, 'read', 'ID 4711'),"
            " (3, 'settings', '站地址 1→5；重启后 19 ms 以新参数应答'), (4, 'calibrate', '最大误差 0.01 ℃'),"
            " (5, 'backup', ''))\n"
            "INSERT INTO steps SELECT u.id, s.seq, s.name, 'pass', u.start, 40 * s.seq, s.detail FROM units "
            "u, s;\n"
            "WITH v(name, value) AS (VALUES ('station', '5'), ('baud_code', '6'), ('parity_code', '0'),"
            " ('stop_code', '0'), ('id', '4711'), ('module_temperature', '31.5'),"
            " ('temperatures', '[25,25,25,25,25,25,25,25]'), ('offsets', "
            "'[1.81,2.05,0.55,0.81,2.99,2.16,1.43,-0.74]'),"
            " ('bvalues', '[3950,3950,3950,3950,3950,3950,3950,3950]')), st(stage) AS (VALUES ('found'), "
            "('left'))\n"
            "INSERT INTO unit_values SELECT u.id, st.stage, v.name, v.value FROM units u, st, v;\n"
            "COMMIT; ANALYZE;\n")
            .replace(QLatin1String("$RECORDS"), QString::number(Records))
            .replace(QLatin1String("$BACKUP"), QString::fromLatin1(Backup));
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path});
    sqlite.write(sql.toUtf8());
    // The end of input is what makes the sqlite3 shell exit; without it the wait below would run
    // to its limit of 30 minutes.
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(1800000) || sqlite.exitCode() != 0)
        return bench::Note("sqlite3: " + QString::fromUtf8(sqlite.readAllStandardError())), false;
    return true;
}

void OnSqlite(const QString& store) {
    QElapsedTimer made;
    made.start();
    if (!MakeStore(store)) return;
    bench::Note(QStringLiteral("store of %1 records, %2 MB (made or checked in %3 s)")
                    .arg(Records)
                    .arg(QFileInfo(store).size() / 1e6, 0, 'f', 0)
                    .arg(made.elapsed() / 1000.0, 0, 'f', 1));
    // Newest first, with the id to settle equal start times. The times are text of one fixed
    // width, so sorting them as text sorts them by time.
    const QString query =
        QStringLiteral("SELECT %1 FROM units ORDER BY start DESC, id DESC").arg(QLatin1String(Columns));
    Run(QStringLiteral("sqlite3"), {"-json", store, query}); // the file in the page cache for both
    const Measured sqlite = Run(QStringLiteral("sqlite3"), {"-json", store, query});
    const Measured tool = Run(QStringLiteral(KRT_CLI_PATH), {"records", "--json", "--db", store});
    bench::Figure("sqlite3 -json, all records", sqlite.ms / 1000, "s", 2);
    bench::Figure("records --json, all records", tool.ms / 1000, "s", 2);
    bench::Goal("records --json against sqlite3", tool.ms / sqlite.ms, 3, "x", 2);
    bench::Goal("records --json, first line", tool.firstLineMs, 100, "ms");
    // The store is about 2.2 GB, so this goal can be met only by printing records as they are
    // read, not by gathering them first.
    bench::Goal("records --json, peak resident memory", tool.peakMb, 100, "MB");
    const Measured csv = Run(QStringLiteral(KRT_CLI_PATH), {"records", "--csv", "--db", store});
    bench::Figure("records --csv, all records", csv.ms / 1000, "s", 2);
    bench::Goal("records --csv, peak resident memory", csv.peakMb, 100, "MB");
    bench::Goal("records (newest 50)", Quick({"records", "--db", store}), 50, "ms");
    bench::Goal("records --serial", Quick({"records", "--db", store, "--serial", "KRT-123456"}), 50, "ms");
    bench::Goal("records --id", Quick({"records", "--db", store, "--id", "4711"}), 50, "ms");
    // Starts are one minute apart from 2024-01-01 until late November 2025, so this day lies
    // inside the store and holds 1,440 records.
    bench::Goal("records --since --until (one day)",
                Quick({"records", "--db", store, "--since", "2025-02-01", "--until", "2025-02-01"}), 50,
                "ms");
    bench::Goal("records show", Quick({"records", "--db", store, "show", "KRT-123456"}), 50, "ms");
}

// Commissions of the simulator in a row into a store; the wall time per unit.
double PerUnit(const QString& db, int units, const QStringList& environment) {
    // Each call has a simulator of its own, so the SQLite and the PostgreSQL runs begin from the
    // same state of the module.
    SimProcess sim;
    if (!sim.start()) return -1;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Makes COM1 in the command below mean this simulator's device. The caller's items go in
    // afterwards and would win over an equal name.
    env.insert(QStringLiteral("KRT6080E_PORTS"), QStringLiteral("1=") + sim.devicePath());
    for (const QString& item : environment)
        env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(KRT_CLI_PATH),
                  {"--port", "COM1", "commission", "--serial", "-", "--db", db});
    QByteArray serials;
    // One process takes all the serials from its standard input, RUN-0 upwards, each different.
    for (int i = 0; i < units; ++i)
        serials += "RUN-" + QByteArray::number(i) + '\n';
    process.write(serials);
    process.closeWriteChannel();
    if (!process.waitForFinished(3600000) || process.exitCode() != 0) return -1;
    // The launch is spread over the units: 1000 units in 60,000 ms give 60 ms each.
    return double(clock.nsecsElapsed()) / 1e6 / units;
}

void OnServer(const QString& local) {
    if (PgServer::binDir().isEmpty())
        return bench::Note("PostgreSQL 15 is not installed: server figures skipped");
    PgServer server;
    QString why;
    if (!server.setUp(&why)) return bench::Note("server: " + why);
    // Handed over in the environment, where psql looks for it, so that it does not stop to ask.
    const QStringList password{QStringLiteral("PGPASSWORD=") + QString::fromLatin1(PgServer::Password)};
    // Unset, not a number, zero or negative all give 1000.
    const int units = qEnvironmentVariableIntValue("KRT_BENCH_COMMISSIONS") > 0
                          ? qEnvironmentVariableIntValue("KRT_BENCH_COMMISSIONS")
                          : 1000;
    const double sqlite = PerUnit(local, units, {});
    // Must come before the fill below, which inserts into the tables that these commissions leave
    // on the server.
    const double postgres = PerUnit(server.url(), units, password);
    bench::Figure(QStringLiteral("%1 commissions into SQLite, per unit").arg(units), sqlite, "ms");
    bench::Figure(QStringLiteral("%1 commissions into PostgreSQL, per unit").arg(units), postgres, "ms");
    bench::Figure("PostgreSQL against SQLite, per unit", postgres - sqlite, "ms");

    // 100,000 records on the server, in the tool's schema (made by the commissions above).
    const QString columns = QString::fromLatin1(Columns);
    // Tops the server up to ServerRecords: after 1000 commissions, 99,000 rows are generated. Only
    // units are filled, without steps or values, and the ids are left to the database.
    const QString fill =
        QStringLiteral(
            "INSERT INTO units (uid, serial, attempt, module_id, operator, host, port, start, \"end\", "
            "duration_ms,"
            " reference, tolerance, result, reason, note, backup, waiting)"
            " SELECT md5(i::text), 'KRT-' || lpad((i % 40000)::text, 6, '0'), 1, (i * 7919) % 65536,"
            " 'operator-' || (i % 12), 'bench-' || (i % 8), 'COM1',"
            " to_char(timestamp '2024-01-01' + i * interval '1 minute', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'),"
            " to_char(timestamp '2024-01-01' + i * interval '1 minute' + interval '2 s',"
            " 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), 1850, 25.0, 0.2, 'pass', '', '', repeat('x', 1100), 0"
            " FROM generate_series(1, $COUNT) AS i")
            .replace(QLatin1String("$COUNT"), QString::number(ServerRecords - units));
    // ANALYZE runs only after a good fill, and gives the planner statistics that count the new
    // rows before either query is timed.
    if (!server.psql(fill, "krt", &why) || !server.psql("ANALYZE", "krt", &why))
        return bench::Note("fill: " + why);
    // -X skips the user's psqlrc, and -q, -A and -t leave nothing but the rows, one JSON object to
    // a line.
    const Measured psql = Run(
        QStringLiteral("psql"),
        {"-X", "-q", "-A", "-t", "-h", "127.0.0.1", "-p", QString::number(server.port()), "-U", "bench", "-d",
         "krt", "-c",
         QStringLiteral("SELECT row_to_json(u) FROM (SELECT %1 FROM units ORDER BY start DESC, id DESC) u")
             .arg(columns)},
        password);
    const Measured tool =
        Run(QStringLiteral(KRT_CLI_PATH), {"records", "--json", "--db", server.url()}, password);
    bench::Figure(QStringLiteral("psql, %1 records as JSON").arg(ServerRecords), psql.ms, "ms", 0);
    bench::Figure(QStringLiteral("records --json from the server, %1 records").arg(ServerRecords), tool.ms,
                  "ms", 0);
    bench::Figure("records --json from the server against psql", tool.ms / psql.ms, "x", 2);
    bench::Goal("records --json from the server, peak resident memory", tool.peakMb, 100, "MB");
    bench::Figure("records --json from the server, first line", tool.firstLineMs, "ms");
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        return bench::Note("sqlite3 is not installed (scripts/install-deps)"), 0;
    const QString folder = QStringLiteral(KRT_BENCH_DIR);
    QDir().mkpath(folder);
    // Being set is enough, whatever the value: even 0 skips the SQLite part.
    if (!qEnvironmentVariableIsSet("KRT_BENCH_SERVER_ONLY"))
        OnSqlite(folder + QStringLiteral("/records-1m.sqlite"));
    // Unlike the large store, which stays in the folder for the next run, this one is new each
    // time, so the commissions start from an empty file. The directory must outlive the call.
    QTemporaryDir dir;
    OnServer(dir.filePath(QStringLiteral("commissions.sqlite")));
    return 0;
}
