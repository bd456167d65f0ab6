/*
 * Stores what a run learned about its line as a small JSON file and reads it back later. The
 * constructor fixes the file's path from the device's identity, keep writes or removes the file,
 * and recall returns its facts while they are fresh. Age is judged by the monotonic clock, so
 * setting the wall clock does not disturb it. Failures are silent on both sides: recall returns
 * nothing and keep returns.
 */
#include "cli/LineMemory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user's runtime folder ($XDG_RUNTIME_DIR), or a folder of the user's own in the temporary one.
QString MemoryFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + QStringLiteral("/krt6080e");
    return QDir::tempPath() + QStringLiteral("/krt6080e-%1").arg(geteuid());
}

// A device node is named by its path and by the node itself: a pseudo-terminal number that is given
// out again is another line.
QByteArray Identity(const QString& device) {
    QByteArray id = device.toUtf8();
    // A name that stat cannot resolve, such as a network address, is identified by its text alone.
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) == 0)
        id += QByteArray("|") + QByteArray::number(qulonglong(info.st_ino)) + '|' +
              QByteArray::number(qlonglong(info.st_ctim.tv_sec)) + '.' +
              QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
    return id;
}

constexpr qint64 LargestFileBytes = 4096;

} // namespace

LineMemory::LineMemory(const QString& device) {
    // Hashing gives a fixed-length file name without the slashes of a device path; 16 hex digits
    // of the SHA-1 are used.
    const QByteArray hash = QCryptographicHash::hash(Identity(device), QCryptographicHash::Sha1).toHex();
    path_ = MemoryFolder() + QStringLiteral("/line-") + QString::fromLatin1(hash.left(16)) +
            QStringLiteral(".json");
}

qint64 LineMemory::NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // 5 s and 250000000 ns give 5250.
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::optional<LineFacts> LineMemory::recall() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file cut at the limit or damaged does not parse; the object is then empty, savedAt is
    // missing and the result is nullopt.
    const QJsonObject o = QJsonDocument::fromJson(file.read(LargestFileBytes)).object();
    const qint64 now = NowMs();
    LineFacts facts;
    const auto time = [&](const char* key) -> std::optional<qint64> {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isDouble()) return std::nullopt;
        const qint64 t = qint64(v.toDouble());
        // From another boot, or too old to matter.
        if (t > now || now - t > RecallMs) return std::nullopt;
        return t;
    };
    facts.unansweredAtMs = time("unansweredAt");
    facts.leftWireMs = time("leftWire");
    // Bounds the waits to ten minutes, whatever number the file holds.
    facts.waitMs = std::clamp(o.value(QLatin1String("waitMs")).toInt(), 0, 600000);
    facts.learnedMs = std::clamp(o.value(QLatin1String("learnedMs")).toInt(), 0, 600000);
    // savedAt vouches for the whole file: without a fresh one, learnedMs is dropped too, though it
    // has no time of its own.
    const auto seen = time("savedAt");
    if (!seen) return std::nullopt;
    if (!facts.unansweredAtMs && facts.learnedMs == 0) return std::nullopt;
    return facts;
}

void LineMemory::keep(const LineFacts& facts) {
    if (!facts.unansweredAtMs && facts.learnedMs == 0) {
        QFile::remove(path_);
        return;
    }
    const QString folder = QFileInfo(path_).path();
    // Private to the user: another user's file is never read as this user's.
    if (!QDir().mkpath(folder)) return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QJsonObject o;
    o.insert(QStringLiteral("savedAt"), double(NowMs()));
    if (facts.unansweredAtMs) o.insert(QStringLiteral("unansweredAt"), double(*facts.unansweredAtMs));
    if (facts.leftWireMs) o.insert(QStringLiteral("leftWire"), double(*facts.leftWireMs));
    o.insert(QStringLiteral("waitMs"), facts.waitMs);
    o.insert(QStringLiteral("learnedMs"), facts.learnedMs);
    // QSaveFile writes a temporary file and puts it in place at commit, so a reader meets the old
    // content or the new, not half of it.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (file.flush()) file.commit();
}
