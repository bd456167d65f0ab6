#include "record/SettingsStore.h"

#include "record/SettingsFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString UserSettingsPath() {
    return UserSettingsFile().fileName();
}

// The number of the first line on which a quote opens and is not closed: Qt's reader takes the
// rest of the file as that one value. 0 when every line is whole.
int LineWithStrayQuote(const QByteArray& content) {
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.startsWith(';') || line.startsWith('#') || line.startsWith('[')) continue;
        bool open = false;
        for (qsizetype k = 0; k < line.size(); ++k) {
            if (line[k] == '\\')
                ++k; // an escaped character, a quote among them
            else if (line[k] == '"')
                open = !open;
        }
        if (open) return int(i + 1);
    }
    return 0;
}

Result<> Check(const QString& path) {
    QFile file(path);
    if (!file.exists()) return {};
    if (!file.open(QIODevice::ReadOnly))
        return Failure{
            QCoreApplication::translate("SettingsStore",
                                        "无法读取设置文件 %1（%2）。本次运行使用默认设置，不会改写该文件。")
                .arg(QDir::toNativeSeparators(path), file.errorString())};
    if (const int line = LineWithStrayQuote(file.readAll()))
        return Failure{QCoreApplication::translate(
                           "SettingsStore", "设置文件 %1 第 %2 行的引号不成对，其后的内容无法读取。"
                                            "本次运行使用默认设置，不会改写该文件；请修正该行后重新启动。")
                           .arg(QDir::toNativeSeparators(path))
                           .arg(line)};
    return {};
}

} // namespace

Result<> CheckSettingsFile() {
    // Judged again only when the file changes (the user mended it): the tool itself never writes a
    // file it found broken.
    struct Judged {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        Result<> readable;
    };
    static Judged last;
    const QString path = UserSettingsPath();
    const QFileInfo info(path);
    const QDateTime modified = info.lastModified();
    const qint64 size = info.exists() ? info.size() : -1;
    if (path != last.path || modified != last.modified || size != last.size)
        last = {path, modified, size, Check(path)};
    return last.readable;
}

QSettings SettingsStore() {
    if (!CheckSettingsFile()) {
        static QTemporaryDir scratch;
        return QSettings(scratch.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat);
    }
    return UserSettingsFile();
}

namespace {
const QString SaveFolderKey = QStringLiteral("Files/LastFolder");
}

QString SaveProposal(const QString& stem, const QDateTime& time, const QString& suffix) {
    QString folder = SettingsStore().value(SaveFolderKey).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath(); // no documents folder on many servers
    return QDir(folder).filePath(stem + u'_' + time.toString(QStringLiteral("yyyyMMdd_HHmmss")) + suffix);
}

void RememberSaveFolder(const QString& path) {
    if (!path.isEmpty()) SettingsStore().setValue(SaveFolderKey, QFileInfo(path).absolutePath());
}
