// Where a commission keeps its records, as one chain: the store (an SQLite file or a server); for a
// server that cannot take a record, the bench's own SQLite store, the record marked as not yet sent;
// and should that fail too, the spool file (JSON lines in the user's data folder, appended and
// flushed). What waits is sent on by the next run that can write the store (and by `records sync`),
// each record once: its uid, made on the bench, tells a resend from a new record.
#pragma once

#include "record/UnitRecords.h"

#include <QStringList>

struct KeptRecord {
    enum Where { Store, Local, Spool, Lost } where = Lost;
    QString place; // the store, the local store or the spool file it went to
    QString why;   // why it is not in the store
    bool inStore() const { return where == Store; }
};

// What was sent on from where it waited.
struct SentOn {
    int fromLocal = 0, fromSpool = 0;
    int left = 0; // still waiting
    QString why;  // why some still wait
};

class RecordKeeper {
public:
    // location: an SQLite path or a postgresql:// URL. local and spool: the bench's own store and
    // spool file, by default in the user's data folder.
    explicit RecordKeeper(const QString& location, const QString& local = DefaultLocalPath(),
                          const QString& spool = DefaultSpoolPath());

    static QString DefaultLocalPath();
    static QString DefaultSpoolPath();

    // Before the first unit: the store opened and tried for writing (a server that is away: the local
    // store instead, told in notices()), then what waits sent on. Failed when no record could be
    // kept: the run must not start.
    Result<> start();
    // Kept as far along the chain as it goes; attempt and note set by the store that took it.
    KeptRecord keep(UnitRecord& record);
    // What waits in the local store and the spool, sent to the store.
    SentOn sendOn();

    QStringList notices() const { return notices_; }

private:
    bool takeSpool(SentOn& sent);
    bool sendLocal(SentOn& sent);
    Result<> openLocal();

    QString location_, localPath_, spoolPath_;
    UnitRecordStore store_, local_;
    bool serverMode_ = false, storeUp_ = false, localUp_ = false;
    QStringList notices_;
};

// The result line of a unit: serial, result, ID, time, reason, and where the record went when not
// in the store. A record that is not in a store is never shown as PASS.
QString UnitResultLine(const UnitRecord& record, const KeptRecord& kept);
