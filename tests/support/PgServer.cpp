/*
 * Runs a private PostgreSQL cluster by calling its command-line programs. setUp makes the folder,
 * the cluster and its access rules, then start, and last psql for the role and the database;
 * start, stop and psql rely on the folder and port set on that way. Program calls go through run,
 * which switches to the postgres account when the process is root.
 */
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <pwd.h>
#include <unistd.h>

namespace {

bool AsRoot() {
    return geteuid() == 0;
}

// The socket's path must stay within the 107 bytes of a Unix socket address, whatever the temporary
// folder's length; and as root the folder must be one the postgres account can reach.
QString SocketBase() {
    const QString temp = QDir::tempPath();
    // With 60 characters of temporary folder, 13 for the cluster's folder and up to 15 for
    // "/.s.PGSQL.65535", the path has 88.
    return AsRoot() || temp.size() > 60 ? QStringLiteral("/tmp") : temp;
}

int FreePort() {
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

} // namespace

QString PgServer::binDir() {
    const QString dir = QStringLiteral("/usr/lib/postgresql/15/bin");
    return QFileInfo::exists(dir + "/initdb") && QFileInfo::exists(dir + "/pg_ctl") &&
                   QFileInfo::exists(dir + "/psql")
               ? dir
               : QString();
}

// This body runs before dir_ is destroyed, so the server is told to stop while its folder still
// exists.
PgServer::~PgServer() {
    stop();
}

QString PgServer::url(const QString& database) const {
    return QStringLiteral("postgresql://bench@127.0.0.1:%1/%2").arg(port_).arg(database);
}

bool PgServer::run(const QString& program, const QStringList& args, QString* why, QString* out) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C"); // the server's messages as the tests read them
    env.remove("PGPASSWORD");
    process.setProcessEnvironment(env);
    // The cluster's folder is one that the postgres account can enter; the test's own directory
    // may not be.
    process.setWorkingDirectory(folder_);
    QStringList command = QStringList{binDir() + u'/' + program} + args;
    if (AsRoot()) command = QStringList{"-u", "postgres", "--"} + command;
    // start takes the list by reference, so takeFirst has removed the program before the arguments
    // are read.
    process.start(AsRoot() ? QStringLiteral("runuser") : command.takeFirst(), command);
    const bool ended = process.waitForFinished(60000);
    if (out) *out = QString::fromUtf8(process.readAllStandardOutput());
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return true;
    if (!ended) process.kill(), process.waitForFinished(5000);
    if (why)
        *why = QStringLiteral("%1 %2: %3%4")
                   .arg(program, args.join(u' '), QString::fromUtf8(process.readAllStandardError()),
                        process.errorString());
    return false;
}

bool PgServer::setUp(QString* why) {
    dir_ = std::make_unique<QTemporaryDir>(SocketBase() + QStringLiteral("/krtpg-XXXXXX"));
    if (!dir_->isValid()) return *why = QStringLiteral("no temporary folder"), false;
    folder_ = dir_->path();
    if (AsRoot()) {
        const passwd* postgres = getpwnam("postgres");
        if (!postgres) return *why = QStringLiteral("no postgres account to run the server as"), false;
        // initdb runs as postgres and writes here, so the folder must change hands first.
        if (::chown(QFile::encodeName(folder_).constData(), postgres->pw_uid, postgres->pw_gid) != 0)
            return *why = QStringLiteral("cannot give %1 to postgres").arg(folder_), false;
    }
    if (!run("initdb",
             {"-D", folder_ + "/data", "-U", "postgres", "-A", "trust", "-E", "UTF8", "--locale=C",
              "--no-sync"},
             why))
        return false;
    // Over TCP the tool's role gives its password; the superuser (the test's own psql) does not.
    QFile hba(folder_ + "/data/pg_hba.conf");
    // PostgreSQL uses the first line that matches, so the superuser's line must come before the
    // general TCP line.
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write("local all all trust\n"
                  "host all postgres 127.0.0.1/32 trust\n"
                  "host all all 127.0.0.1/32 scram-sha-256\n") < 0)
        return *why = hba.errorString(), false;
    // Closing flushes the rules to disk, where the server reads them as it starts.
    hba.close();
    if (!start(why)) return false;
    // The role comes first because the database names it as owner. Each statement gets its own
    // psql call, as CREATE DATABASE cannot run inside a transaction block.
    for (const QString& sql : {QStringLiteral("CREATE ROLE bench LOGIN PASSWORD '%1'").arg(Password),
                               QStringLiteral("CREATE DATABASE krt OWNER bench")})
        if (!psql(sql, "postgres", why)) return false;
    return true;
}

bool PgServer::start(QString* why) {
    if (running_) return true;
    // The port is chosen once and kept, so a URL handed out earlier still holds after a stop and a
    // start.
    if (port_ == 0) port_ = FreePort();
    QString none;
    running_ =
        run("pg_ctl",
            {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-t", "60", "-o",
             QStringLiteral("-k %1 -p %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(folder_).arg(port_),
             "start"},
            why ? why : &none);
    return running_;
}

bool PgServer::stop() {
    if (!running_) return true;
    // When pg_ctl fails, running_ stays true and a later stop tries again.
    running_ = !run("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "stop"}, nullptr);
    return !running_;
}

std::optional<QStringList> PgServer::psql(const QString& sql, const QString& database, QString* why) const {
    QString out;
    if (!run("psql",
             {"-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-h", folder_, "-p",
              QString::number(port_), "-U", "postgres", "-d", database, "-c", sql},
             why, &out))
        return std::nullopt;
    // An empty list means success without rows, unlike nullopt. A row whose only column is empty
    // is dropped too.
    return out.split(u'\n', Qt::SkipEmptyParts);
}

// The name goes in unquoted, so PostgreSQL folds it to lower case.
bool PgServer::createDatabase(const QString& name, QString* why) const {
    return psql(QStringLiteral("CREATE DATABASE %1 OWNER bench").arg(name), "postgres", why).has_value();
}
