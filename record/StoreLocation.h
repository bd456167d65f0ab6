// Where the unit records are kept: an SQLite file, or a PostgreSQL server named by a URL
// (postgresql://[USER@]HOST[:PORT]/DBNAME[?sslmode=...]). A password never travels in the URL: the
// driver takes it from ~/.pgpass, PGPASSFILE, PGPASSWORD or a service file.
#pragma once

#include "record/Result.h"

#include <QString>

struct StoreLocation {
    bool server = false;
    QString path; // SQLite: the file
    QString user, host, database, sslmode;
    int port = 5432;

    // The location as messages and the spool name it: the file, or the URL (it holds no password).
    QString text() const;
};

// The --db value, else KRT6080E_DB, else <user's data folder>/records.sqlite.
QString ChosenStoreLocation(const QString& option);

// The location text names; a URL that cannot be used (one with a password among them) is refused.
Result<StoreLocation> ParseStoreLocation(const QString& text);
