/*
 * Sees that a finished unit's record ends up somewhere, and later moves waiting records to the
 * store they were meant for. keep() tries the store, then the local database if the store is a
 * server, then a spool file of one JSON object per line, and reports where the record landed.
 * start() opens the store and calls sendOn(), which empties the local database through sendLocal()
 * and the spool through takeSpool(). serverMode_ is set by start() and sendOn() and read by
 * keep(), so one of them should run first.
 */
#include "record/RecordKeeper.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>

namespace {

// A spooled record is far smaller; a longer line is not one this tool wrote.
constexpr qint64 MaxSpoolLine = 4 << 20;

QString DataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// The spool file is read and rewritten by one run at a time, and written to by none meanwhile.
class SpoolLock {
public:
    explicit SpoolLock(const QString& spool) : lock_(spool + QStringLiteral(".lock")) {
        // The lock file lies beside the spool, so the folder has to exist before tryLock() can
        // create it.
        QDir().mkpath(QFileInfo(spool).absolutePath());
        lock_.setStaleLockTime(30000);
        // Waits up to 10 seconds for another holder; callers must test held(), as the constructor
        // does not report a failure. The lock is released with this object.
        held_ = lock_.tryLock(10000);
    }
    bool held() const { return held_; }

private:
    QLockFile lock_;
    bool held_ = false;
};

} // namespace

// The two file paths are made absolute, so a later change of working directory does not move them.
// The location is kept as given.
RecordKeeper::RecordKeeper(const QString& location, const QString& local, const QString& spool)
    : location_(location), localPath_(QFileInfo(local).absoluteFilePath()),
      spoolPath_(QFileInfo(spool).absoluteFilePath()) {}

QString RecordKeeper::DefaultLocalPath() {
    return DataFolder() + QStringLiteral("/records.sqlite");
}

QString RecordKeeper::DefaultSpoolPath() {
    return DataFolder() + QStringLiteral("/records-spool.jsonl");
}

namespace {
// Opened and tried for writing.
Result<> OpenWritable(UnitRecordStore& store, const QString& location) {
    if (auto opened = store.open(location); !opened) return opened;
    return store.checkWritable();
}
} // namespace

Result<> RecordKeeper::openLocal() {
    // Success is remembered but failure is not, so a later call tries again.
    if (localUp_) return {};
    auto up = OpenWritable(local_, localPath_);
    localUp_ = bool(up);
    return up;
}

Result<> RecordKeeper::start() {
    const auto up = OpenWritable(store_, location_);
    storeUp_ = bool(up);
    serverMode_ = store_.isServer();
    if (!storeUp_ && !(serverMode_ && store_.away()))
        return up; // refused, unknown, unwritable: not a server that is away
    if (!storeUp_) {
        // With the server away, the local database has to work before start() may succeed; if it
        // does not, both reasons are returned.
        if (const auto local = openLocal(); !local) return Failure{up.why() + u'\n' + local.why()};
        notices_.append(RecordText::tr("%1；记录先存入本机数据库 %2，待服务器可用时由 records sync 或下一次"
                                       " commission 发送")
                            .arg(up.why(), localPath_));
    }
    // Also run after the store failed to open: sendOn() tries once more, and if that fails the
    // counts stay 0 and neither notice below is added.
    const SentOn sent = sendOn();
    if (sent.fromLocal + sent.fromSpool > 0)
        notices_.append(RecordText::tr("已把等待的记录写入 %1：本机数据库 %2 条，暂存文件 %3 条")
                            .arg(store_.location())
                            .arg(sent.fromLocal)
                            .arg(sent.fromSpool));
    if (sent.left > 0)
        notices_.append(
            RecordText::tr("还有 %1 条记录等待写入 %2: %3").arg(sent.left).arg(location_, sent.why));
    // Records still waiting do not make start() fail; they are reported as a notice.
    return {};
}

KeptRecord RecordKeeper::keep(UnitRecord& r) {
    KeptRecord kept;
    QStringList why;
    const auto stored = store_.append(r);
    if (stored) {
        // The store may have been away at start(); a successful append marks it as up, so sendOn()
        // need not open it again.
        storeUp_ = true;
        return {KeptRecord::Store, store_.location(), {}};
    }
    why.append(stored.why());
    // A store that is not a server goes straight to the spool. Each failed step adds its reason to
    // why, so the caller sees the whole chain.
    if (serverMode_ && openLocal()) {
        const auto local = local_.append(r, true);
        if (local) return {KeptRecord::Local, localPath_, why.join(u'\n')};
        why.append(local.why());
    }
    QJsonObject line = UnitRecordJson(r);
    // Names the intended store, so that takeSpool() does not put the record into a different one
    // later.
    line.insert(QStringLiteral("store"), store_.location());
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // Declared before file, so that on return the file is closed first and the lock released after
    // it.
    SpoolLock lock(spoolPath_);
    QFile file(spoolPath_);
    // Cleared so that the failure text below does not pick up an error left by an earlier call.
    errno = 0;
    // Unbuffered and checked against the full length, so that a short write, such as on a full
    // disk, counts as a failure here.
    if (lock.held() && file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
        file.write(bytes) == bytes.size() && file.flush())
        return {KeptRecord::Spool, spoolPath_, why.join(u'\n')};
    why.append(QStringLiteral("%1: %2").arg(spoolPath_, lock.held() ? FileFailureText(file, errno)
                                                                    : RecordText::tr("被另一个程序锁定")));
    return {KeptRecord::Lost, QString(), why.join(u'\n')};
}

SentOn RecordKeeper::sendOn() {
    SentOn sent;
    const auto opened = storeUp_ || store_.isOpen() ? Result<>() : store_.open(location_);
    if (!opened) {
        sent.why = opened.why();
    } else {
        serverMode_ = store_.isServer();
        // Only a server has records waiting in the local database. The spool is tried afterwards
        // even if sendLocal() stopped early.
        if (serverMode_) sendLocal(sent);
        takeSpool(sent);
    }
    return sent;
}

bool RecordKeeper::sendLocal(SentOn& sent) {
    if (!QFileInfo::exists(localPath_) || !(localUp_ || local_.open(localPath_))) return true;
    localUp_ = true;
    // In batches, so that a long wait does not come back whole into memory.
    RecordFilter batch;
    batch.waitingOnly = true;
    for (;;) {
        // No offset is needed: records marked as sent drop out of the waiting list, so each round
        // sees the next ones. With 450 waiting, the rounds take 200, 200 and 50, and an empty list
        // ends the loop.
        batch.limit = 200;
        const auto waiting = local_.list(batch);
        if (!waiting || waiting->isEmpty()) return true;
        QStringList sentUids;
        Result<> stored;
        for (UnitRecord r : *waiting) {
            if (stored = store_.append(r); !stored) break;
            sentUids.append(r.uid);
        }
        sent.fromLocal += int(sentUids.size());
        // Marked even when an append failed midway, so that the records already stored are not
        // sent again. If the third of a batch fails, the first two are marked and the rest stay
        // waiting.
        const auto marked = local_.markSent(sentUids);
        if (!stored || !marked) {
            sent.why = stored ? marked.why() : stored.why();
            batch.limit = -1;
            if (const auto left = local_.count(batch)) sent.left += int(*left);
            return false;
        }
    }
}

bool RecordKeeper::takeSpool(SentOn& sent) {
    if (!QFileInfo::exists(spoolPath_)) return true;
    // Held from the first read to the rewrite at the end; otherwise a line that keep() appends in
    // between would be lost.
    SpoolLock lock(spoolPath_);
    QFile file(spoolPath_);
    if (!lock.held() || !file.open(QIODevice::ReadOnly)) {
        sent.why =
            lock.held() ? file.errorString() : RecordText::tr("暂存文件 %1 被另一个程序锁定").arg(spoolPath_);
        return false;
    }
    // Lines for another store, and lines the store did not take, stay for later.
    QByteArray keep;
    bool stopped = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(MaxSpoolLine);
        if (line.trimmed().isEmpty()) continue;
        // A line that is not valid JSON gives an empty object here. A line that yields no record
        // is kept in the file rather than dropped.
        const QJsonObject json = QJsonDocument::fromJson(line).object();
        const auto record = UnitRecordFromJson(json);
        if (!stopped && record && json["store"].toString() == store_.location()) {
            UnitRecord r = *record;
            const auto stored = store_.append(r);
            if (stored) {
                ++sent.fromSpool;
                continue;
            }
            // After the first refusal no further line is tried. With five lines for this store and
            // the third refused, fromSpool is 2, left is 3 and those three lines are written back.
            stopped = true;
            sent.why = stored.why();
        }
        if (record && json["store"].toString() == store_.location()) ++sent.left;
        // A last line without a line end gets one, so that it does not run into the next record
        // appended.
        keep += line.endsWith('\n') ? line : line + '\n';
    }
    // Closed before the file is removed or replaced, which Windows refuses while it is open.
    file.close();
    if (keep.isEmpty()) return QFile::remove(spoolPath_) || !stopped;
    if (sent.fromSpool == 0) return false; // nothing taken: the file stays as it is
    // Without this rewrite the records just stored would still be in the spool and be sent again
    // next time.
    if (const auto written = WriteWholeFile(spoolPath_, keep); !written) sent.why = written.why();
    return false;
}

// Builds one tab-separated line: serial, result, module ID, duration, then any remarks. A record
// in the store or the local database shows the unit's own outcome; for a spooled or lost one the
// result column says so instead, and the outcome moves into the remarks.
QString UnitResultLine(const UnitRecord& r, const KeptRecord& kept) {
    QString result = UnitOutcomeText(r.result).toUpper();
    if (kept.where == KeptRecord::Spool) result = QStringLiteral("SPOOLED");
    if (kept.where == KeptRecord::Lost) result = QStringLiteral("UNRECORDED");
    QStringList tail;
    if (!r.reason.isEmpty()) tail.append(r.reason);
    if (r.attempt > 1) tail.append(RecordText::tr("第 %1 次调试").arg(r.attempt));
    if (!r.note.isEmpty()) tail.append(r.note);
    switch (kept.where) {
    case KeptRecord::Store:
        break;
    case KeptRecord::Local:
        tail.append(RecordText::tr("记录已存入本机数据库 %1，待发送到服务器").arg(kept.place));
        break;
    case KeptRecord::Spool:
        tail.append(RecordText::tr("记录未能写入数据库，已存入暂存文件 %1（结果 %2），下次能写入数据库时收入")
                        .arg(kept.place, UnitOutcomeText(r.result).toUpper()));
        break;
    case KeptRecord::Lost:
        tail.append(RecordText::tr("记录未能保存（结果 %1）").arg(UnitOutcomeText(r.result).toUpper()));
        break;
    }
    // A unit without a module ID shows "ID -", which keeps the columns in place; 12340 ms is shown
    // as 12.3 s.
    QString line = QStringLiteral("%1\t%2\t%3\t%4 s")
                       .arg(r.serial, result,
                            r.moduleId ? QStringLiteral("ID %1").arg(*r.moduleId) : QStringLiteral("ID -"))
                       .arg(r.durationMs() / 1000.0, 0, 'f', 1);
    for (const QString& part : tail)
        line += u'\t' + part;
    return line;
}
