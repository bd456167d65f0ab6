// A PostgreSQL 15 server of a test's own: a cluster made by initdb in a temporary folder, its socket
// in that folder and a free port on 127.0.0.1, run as the postgres account when the test runs as
// root (the server refuses root). Local connections are trusted; over TCP the superuser is trusted
// and every other role gives its password (the tool's role "bench", password Password). Stopped when
// the object goes, however the test ended.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class PgServer {
public:
    static constexpr const char* Password = "bench-secret";

    PgServer() = default;
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // Where initdb and pg_ctl are; empty when the server's package is not installed.
    static QString binDir();

    // Makes the cluster, starts it and creates the role bench with a database krt of its own.
    bool setUp(QString* why);
    bool start(QString* why = nullptr);
    bool stop();

    int port() const { return port_; }
    // postgresql://bench@127.0.0.1:PORT/DATABASE
    QString url(const QString& database = QStringLiteral("krt")) const;
    // One psql command (as the superuser, over the socket) on a database; its output, tab-separated
    // rows without headers; nothing with the error in why on failure.
    std::optional<QStringList> psql(const QString& sql, const QString& database = QStringLiteral("krt"),
                                    QString* why = nullptr) const;
    bool createDatabase(const QString& name, QString* why = nullptr) const;

private:
    // A server program, run as postgres when this process is root; false and its output in why.
    bool run(const QString& program, const QStringList& args, QString* why, QString* out = nullptr) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString folder_;
    int port_ = 0;
    bool running_ = false;
};
