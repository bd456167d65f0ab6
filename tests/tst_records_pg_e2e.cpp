// krt6080e-cli's records on a PostgreSQL 15 server the test starts itself: commission and records
// there; four benches at once into one database; the server stopped in the middle of a run and
// started again (records kept on the bench, then sent once); a wrong password, an unknown database
// and a password in the URL, each named; a store of the previous version upgraded in place.
#include "CliRun.h"
#include "PgServer.h"
#include "ServedLine.h"
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString PasswordVariable = QStringLiteral("PGPASSWORD=") + QString::fromLatin1(PgServer::Password);

// A commission as a process, fed serial numbers one at a time.
struct Bench {
    QProcess process;
    QString out;

    Bench(const QString& ports, const QStringList& args,
          const QStringList& environment = {PasswordVariable}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
        CliRun::apply(env, environment);
        process.setProcessEnvironment(env);
        process.start(CliRun::program(), QStringList{"--port", "COM1", "commission", "--serial", "-"} + args);
    }
    // Writes a serial number and waits for its result line.
    QString unit(const QString& serial) {
        process.write((serial + u'\n').toUtf8());
        while (!out.contains(serial + u'\t')) {
            if (!process.waitForReadyRead(30000)) return QStringLiteral("(no result line) ") + out;
            out += QString::fromUtf8(process.readAllStandardOutput());
        }
        return out.section(serial + u'\t', 1).section(u'\n', 0, 0);
    }
    int finish() {
        process.closeWriteChannel();
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
        out += QString::fromUtf8(process.readAllStandardOutput());
        return process.exitCode();
    }
};

} // namespace

class tst_records_pg_e2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty() || SimProcess::program().isEmpty())
            QSKIP("KRT6080E_CLI or KRT6080E_SIM is not set: run through ctest");
        if (PgServer::binDir().isEmpty()) QSKIP("PostgreSQL 15 is not installed (scripts/install-deps)");
        QString why;
        QVERIFY2(server_.setUp(&why), qPrintable(why));
        local_ = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/krt6080e/records.sqlite");
    }
    void init() {
        QVERIFY(server_.start());
        QFile::remove(local_);
        QFile::remove(qEnvironmentVariable("XDG_DATA_HOME") +
                      QStringLiteral("/krt6080e/records-spool.jsonl"));
    }

    void commissionAndRecords();
    void fourBenchesAtOnce();
    void serverAwayMidRun();
    void refusedNamed_data();
    void refusedNamed();
    void passwordInUrlRefused();
    void previousVersionUpgraded();

private:
    // A database of the test's own on the server.
    QString database(const char* name) {
        QString why;
        if (!server_.createDatabase(QString::fromLatin1(name), &why)) qWarning("%s", qPrintable(why));
        return server_.url(QString::fromLatin1(name));
    }
    QStringList rows(const QString& sql, const char* db) {
        return server_.psql(sql, QString::fromLatin1(db)).value_or(QStringList{"psql failed"});
    }

    PgServer server_;
    QString local_;
};

// A unit commissioned into the server: its record there whole (ids the server's), listed, filtered
// and shown by records as on SQLite; KRT6080E_DB names the server as --db does.
void tst_records_pg_e2e::commissionAndRecords() {
    const QString db = database("single");
    ServedLine line({SimSettings{.station = 3}});
    const CliRun run = CliRun::run({"--port", "COM1", "commission", "--serial", "PG-1", "--station", "5",
                                    "--operator", "anna", "--db", db},
                                   line.ports(), 60000, {PasswordVariable});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QStringLiteral("PG-1\tPASS\tID ")), qPrintable(run.out));
    QCOMPARE(rows("SELECT serial, result, operator, attempt, waiting FROM units", "single"),
             QStringList{"PG-1\tpass\tanna\t1\t0"});
    QCOMPARE(
        rows("SELECT name, outcome FROM steps ORDER BY seq", "single"),
        (QStringList{"find\tpass", "read\tpass", "settings\tpass", "calibrate\tskipped", "backup\tpass"}));
    QCOMPARE(rows("SELECT stage, value FROM unit_values WHERE name = 'station' ORDER BY stage", "single"),
             (QStringList{"found\t3", "left\t5"}));
    QCOMPARE(rows("SELECT version FROM schema_version", "single"), QStringList{"2"});
    QVERIFY(!QFile::exists(local_)); // nothing kept on the bench

    const QString id = QString::number(line.word(0x21));
    const CliRun again = CliRun::run({"--port", "COM1", "commission", "--serial", "PG-1"}, line.ports(),
                                     60000, {PasswordVariable, "KRT6080E_DB=" + db});
    QCOMPARE(again.exitCode, 0);
    QVERIFY2(again.out.contains(QStringLiteral("第 2 次")) || again.out.contains(QStringLiteral("attempt 2")),
             qPrintable(again.out));

    const auto records = [&](const QStringList& args) {
        return CliRun::run(QStringList{"records", "--db", db} + args, QString(), 60000, {PasswordVariable});
    };
    const CliRun list = records({});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out.count(QStringLiteral("\tPG-1\tPASS\tID ") + id), 2);
    QCOMPARE(records({"--id", id, "--limit", "1"}).out.count(u'\n'), 1);
    QCOMPARE(records({"--id", "1"}).out, QStringLiteral("没有符合条件的记录\n"));
    const QJsonObject json = QJsonDocument::fromJson(records({"--json"}).out.toUtf8()).object();
    QCOMPARE(json["records"].toArray().size(), 2);
    QCOMPARE(json["records"][0]["attempt"].toInt(), 2);
    QVERIFY(json["records"][0]["id"].toInteger() > json["records"][1]["id"].toInteger());
    const CliRun show = records({"show", "PG-1"});
    QCOMPARE(show.out.count(QStringLiteral("\tfind\tpass\t")), 2);
    QVERIFY(show.out.contains(QStringLiteral("station=5")));
}

// Four benches, each with its own simulated module, commission into one new database at once: the
// schema is made once, and every record is there once, whole.
void tst_records_pg_e2e::fourBenchesAtOnce() {
    const QString db = database("four");
    std::vector<std::unique_ptr<SimProcess>> sims;
    std::vector<std::unique_ptr<Bench>> benches;
    for (int b = 0; b < 4; ++b) {
        sims.push_back(std::make_unique<SimProcess>(QStringList{"--seed", QString::number(b + 1)}));
        QVERIFY(sims.back()->start());
    }
    // Three rounds of four commissions at once, one unit each (a run refuses its own module twice as
    // not swapped, so each round is a new run on the same module).
    for (int round = 1; round <= 3; ++round) {
        benches.clear();
        for (int b = 0; b < 4; ++b)
            benches.push_back(std::make_unique<Bench>(QStringLiteral("1=") + sims[size_t(b)]->devicePath(),
                                                      QStringList{"--db", db}));
        for (int b = 0; b < 4; ++b) // all four start at once
            benches[size_t(b)]->process.write(QStringLiteral("B%1-%2\n").arg(b).arg(round).toUtf8());
        for (auto& bench : benches) {
            QCOMPARE(bench->finish(), 0);
            QCOMPARE(bench->out.count(QStringLiteral("\tPASS\t")), 1);
            QVERIFY2(!QString::fromUtf8(bench->process.readAllStandardError())
                          .contains(QStringLiteral("already exists")),
                     "schema made twice");
        }
    }
    QCOMPARE(
        rows("SELECT COUNT(*), COUNT(DISTINCT uid), COUNT(DISTINCT serial), COUNT(DISTINCT id) FROM units",
             "four"),
        QStringList{"12\t12\t12\t12"});
    QCOMPARE(
        rows("SELECT COUNT(*) FROM units u WHERE (SELECT COUNT(*) FROM steps s WHERE s.unit_id = u.id) != 5",
             "four"),
        QStringList{"0"});
    QCOMPARE(rows("SELECT COUNT(*) FROM schema_version", "four"), QStringList{"1"});
}

// The server stopped while a bench runs: the next record is kept in the bench's own store, marked as
// waiting, and the run goes on; with that store unusable too it goes to the spool file and the run
// stops. records sync sends what waits once the server is back, each record once.
void tst_records_pg_e2e::serverAwayMidRun() {
    const QString db = database("away");
    // Two modules: the one on the bench answers at 9600, the one off it at 4800; they swap places.
    ServedLine line({SimSettings{}, SimSettings{.baudCode = 4}});
    const auto swap = [&line] {
        for (int m = 0; m < 2; ++m) {
            line.module(m).Write(0x1F, line.word(0x1F, m) == 4 ? 5 : 4);
            line.module(m).Restart();
        }
    };
    {
        Bench bench(line.ports(), {"--db", db, "--find-baud", "9600"});
        QVERIFY(bench.unit("A-1").startsWith(QStringLiteral("PASS")));
        swap();
        QVERIFY(server_.stop());
        const QString second = bench.unit("A-2");
        QVERIFY2(second.startsWith(QStringLiteral("PASS")) && second.contains(local_), qPrintable(second));
        QCOMPARE(bench.finish(), 0);
    }
    const auto sync = [&] {
        return CliRun::run({"records", "sync", "--db", db, "--json"}, QString(), 60000, {PasswordVariable});
    };
    const CliRun early = sync(); // the server still away: nothing sent, said so
    QCOMPARE(early.exitCode, 7);
    QVERIFY(server_.start());
    const CliRun sent = sync();
    QVERIFY2(sent.exitCode == 0, qPrintable(sent.err));
    QCOMPARE(QJsonDocument::fromJson(sent.out.toUtf8())["sent_from_local"].toInt(), 1);
    QCOMPARE(QJsonDocument::fromJson(sync().out.toUtf8())["sent_from_local"].toInt(), 0);
    QCOMPARE(rows("SELECT serial, waiting FROM units ORDER BY serial", "away"),
             (QStringList{"A-1\t0", "A-2\t0"}));

    // Now with the bench's own store unusable (a folder in its place).
    QVERIFY(QFile::remove(local_));
    QVERIFY(QDir().mkpath(local_));
    {
        Bench bench(line.ports(), {"--db", db, "--find-baud", "9600"});
        QVERIFY(bench.unit("A-3").startsWith(QStringLiteral("PASS")));
        swap();
        QVERIFY(server_.stop());
        const QString spooled = bench.unit("A-4");
        QVERIFY2(spooled.startsWith(QStringLiteral("SPOOLED")) &&
                     spooled.contains(QStringLiteral("records-spool")),
                 qPrintable(spooled));
        QCOMPARE(bench.finish(), 7); // the run stops: no store takes records
    }
    QVERIFY(server_.start());
    const CliRun fromSpool = sync();
    QVERIFY2(fromSpool.exitCode == 0, qPrintable(fromSpool.err));
    QCOMPARE(QJsonDocument::fromJson(fromSpool.out.toUtf8())["sent_from_spool"].toInt(), 1);
    QCOMPARE(QJsonDocument::fromJson(sync().out.toUtf8())["sent_from_spool"].toInt(), 0);
    QCOMPARE(rows("SELECT serial FROM units ORDER BY serial", "away"),
             (QStringList{"A-1", "A-2", "A-3", "A-4"}));
    QVERIFY(QDir(local_).removeRecursively());
}

// A password the server refuses, a database it does not have, TLS it does not offer: named, the run
// ends before the module is touched (exit 7), nothing kept on the bench in their place.
void tst_records_pg_e2e::refusedNamed_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("named");
    QTest::newRow("wrong password") << server_.url() << "wrong"
                                    << "password authentication failed";
    // sslmode goes to the driver as given: this server has no TLS. (The driver's own messages follow
    // the locale: the runs pin C.)
    QTest::newRow("TLS required") << server_.url() + "?sslmode=require" << PgServer::Password
                                  << "server does not support SSL";
    QTest::newRow("unknown database")
        << server_.url("nosuch") << PgServer::Password << "\"nosuch\" does not exist";
}

void tst_records_pg_e2e::refusedNamed() {
    QFETCH(QString, url);
    QFETCH(QString, password);
    QFETCH(QString, named);
    ServedLine line({SimSettings{}});
    const CliRun run =
        CliRun::run({"--port", "COM1", "commission", "--serial", "X-1", "--db", url}, line.ports(), 60000,
                    {"PGPASSWORD=" + password, "LC_ALL=C.UTF-8", "LANGUAGE"});
    QCOMPARE(run.exitCode, 7);
    QVERIFY2(run.err.contains(named) && run.err.contains(QStringLiteral("127.0.0.1")), qPrintable(run.err));
    QVERIFY(!run.err.contains(password == "wrong" ? password : QStringLiteral("\x01")));
    QCOMPARE(line.takeRequests().size(), 0);
    QVERIFY(!QFile::exists(local_));
    const CliRun records = CliRun::run({"records", "--db", url}, QString(), 60000,
                                       {"PGPASSWORD=" + password, "LC_ALL=C.UTF-8", "LANGUAGE"});
    QCOMPARE(records.exitCode, 7);
    QVERIFY2(records.err.contains(named), qPrintable(records.err));
}

// A password in the URL is refused before anything is tried, without being repeated, with the
// places a password goes.
void tst_records_pg_e2e::passwordInUrlRefused() {
    const QString url =
        QStringLiteral("postgresql://bench:%1@127.0.0.1:%2/krt").arg(PgServer::Password).arg(server_.port());
    for (const QStringList& args : {QStringList{"records", "--db", url},
                                    QStringList{"records", "--db", server_.url() + "?password=x"}}) {
        const CliRun run = CliRun::run(args, QString());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(!run.err.contains(QString::fromLatin1(PgServer::Password)) &&
                     run.err.contains(QStringLiteral(".pgpass")) &&
                     run.err.contains(QStringLiteral("PGPASSWORD")),
                 qPrintable(run.err));
    }
    const CliRun env = CliRun::run({"records"}, QString(), 60000, {"KRT6080E_DB=" + url});
    QCOMPARE(env.exitCode, 2);
    QVERIFY(!env.err.contains(QString::fromLatin1(PgServer::Password)));
}

// A server store of schema version 1 (tests/fixtures/records-v1.pgsql: the previous version's tables
// and rows) opens, is upgraded in place, and takes records.
void tst_records_pg_e2e::previousVersionUpgraded() {
    database("old");
    QFile fixture(QStringLiteral(KRT_FIXTURES "/records-v1.pgsql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QString why;
    QVERIFY2(server_.psql(QString::fromUtf8(fixture.readAll()), "old", &why), qPrintable(why));
    QVERIFY(server_.psql("ALTER TABLE units OWNER TO bench; ALTER TABLE steps OWNER TO bench;"
                         " ALTER TABLE unit_values OWNER TO bench; ALTER TABLE schema_version OWNER TO bench",
                         "old"));
    const CliRun list =
        CliRun::run({"records", "--db", server_.url("old"), "--json"}, QString(), 60000, {PasswordVariable});
    QVERIFY2(list.exitCode == 0, qPrintable(list.err));
    const QJsonArray records = QJsonDocument::fromJson(list.out.toUtf8())["records"].toArray();
    QCOMPARE(records.size(), 5);
    QCOMPARE(records[1]["serial"].toString(), QStringLiteral("KRT-0101"));
    QCOMPARE(records[1]["attempt"].toInt(), 2);
    QCOMPARE(rows("SELECT version FROM schema_version", "old"), QStringList{"2"});
    ServedLine line({SimSettings{}});
    const CliRun run =
        CliRun::run({"--port", "COM1", "commission", "--serial", "KRT-0101", "--db", server_.url("old")},
                    line.ports(), 60000, {PasswordVariable});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(rows("SELECT MAX(id), COUNT(*), MAX(attempt) FROM units", "old"), QStringList{"6\t6\t3"});
}

QTEST_GUILESS_MAIN(tst_records_pg_e2e)
#include "tst_records_pg_e2e.moc"
