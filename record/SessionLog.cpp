/*
 * Gives a run a log file of its own and keeps the folder of such files within limits. open() has
 * to succeed before write() takes a line: it makes the folder, thins out the older session files,
 * then creates a new file named from the start time. A line that cannot be written closes the
 * file, so later writes fail at once until open() succeeds again.
 */
#include "record/SessionLog.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>

namespace {
// yyyyMMdd-HHmmss-zzz.log, with -n when two runs start in the same millisecond. Nothing else in the
// folder is ever removed.
const QRegularExpression SessionName(QStringLiteral("^\\d{8}-\\d{6}-\\d{3}(-\\d+)?\\.log$"));

// Takes names from the front of the sorted list until both limits hold. With limits.files at 200,
// up to 199 older files stay; at 1, none does.
void Prune(QDir dir, const SessionLimits& limits) {
    QStringList names = SessionLog::SessionFiles(dir.path());
    qint64 total = 0;
    for (const QString& name : names)
        total += QFileInfo(dir.filePath(name)).size();
    // The new file takes one place of the count.
    while (!names.isEmpty() && (names.size() > limits.files - 1 || total > limits.bytes)) {
        const QString oldest = names.takeFirst();
        // The size has to be read while the file still exists.
        total -= QFileInfo(dir.filePath(oldest)).size();
        dir.remove(oldest);
    }
}
} // namespace

QString SessionLog::DefaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/logs");
}

QStringList SessionLog::SessionFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    names.removeIf([](const QString& name) { return !SessionName.match(name).hasMatch(); });
    return names;
}

Result<> SessionLog::open(const QString& folder, const QDateTime& start, SessionLimits limits) {
    file_.close();
    QDir dir(folder);
    if (!QDir().mkpath(folder) || !dir.exists()) return Failure{RecordText::tr("无法创建文件夹")};
    Prune(dir, limits);
    const QString stem = start.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (int n = 0; n < 100; ++n) {
        // NewOnly refuses a name already taken, so the loop tries stem.log, then stem-1.log up to
        // stem-99.log, and never overwrites another run's file.
        file_.setFileName(dir.filePath(n == 0 ? stem + QStringLiteral(".log")
                                              : QStringLiteral("%1-%2.log").arg(stem).arg(n)));
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text)) return {};
        if (!file_.exists()) break; // refused for another reason than a name taken
    }
    return Failure{file_.errorString()};
}

Result<> SessionLog::write(const QString& line) {
    if (!file_.isOpen()) return Failure{RecordText::tr("文件未打开")};
    const QByteArray bytes = line.toUtf8() + '\n';
    // Cleared so that a value left by an earlier call is not taken as the reason for this failure.
    errno = 0;
    if (file_.write(bytes) != bytes.size() || !file_.flush()) {
        // Taken before close(), which resets the file's error.
        const QString why = FileFailureText(file_, errno);
        file_.close();
        return Failure{why};
    }
    return {};
}
