#include "record/WholeFile.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

QString FileFailureText(const QFileDevice& file, int error) {
    if (error == ENOSPC
#ifdef EDQUOT
        || error == EDQUOT
#endif
    )
        return QCoreApplication::translate("WholeFile", "磁盘已满");
    if (file.error() != QFileDevice::NoError) return file.errorString();
    if (error != 0) return QString::fromLocal8Bit(std::strerror(error));
    return file.errorString();
}

Result<> WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered: every write reaches the system at once, so a short one is seen where it happens.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Failure{FileFailureText(file, errno)};
    for (qsizetype done = 0; done < bytes.size();) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            // A full disk shows as a short write and then as a failing one.
            const QString reason = FileFailureText(file, errno);
            file.cancelWriting();
            return Failure{reason};
        }
        done += n;
    }
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = FileFailureText(file, errno);
        file.cancelWriting();
        return Failure{reason};
    }
    errno = 0;
    if (!file.commit()) return Failure{FileFailureText(file, errno)};
    return {};
}
