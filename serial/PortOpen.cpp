#include "serial/PortOpen.h"

#include "serial/DeviceProbe.h"
#include "serial/NetSerial.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A lock file that a program killed while it was creating it leaves behind: empty and held by nobody
// once the few system calls between a creator's open and its flock are over (200 ms is ample; a file
// younger than that is waited for, so a program that opens the port right after such a kill is not
// refused). Qt never takes such a file for stale.
bool RemoveAbandonedLock(const QString& device) {
#ifdef Q_OS_LINUX
    constexpr qint64 creatorTimeMs = 200;
    bool removed = false;
    for (const QString& path : LockFilePaths(device)) {
        const QFileInfo info(path);
        if (!info.isFile() || info.size() != 0) continue;
        const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
        if (age < 0) continue; // from the future: the clock moved, leave the file alone
        if (age < creatorTimeMs) QThread::msleep(static_cast<unsigned long>(creatorTimeMs - age));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat now {};
        // A live creator holds its lock (flock) from the moment it has the file.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &now) == 0 && now.st_size == 0)
            removed = QFile::remove(path) || removed;
        ::close(fd);
    }
    return removed;
#else
    Q_UNUSED(device);
    return false;
#endif
}

} // namespace

bool OpenSerialPort(QSerialPort& serial) {
    if (serial.open(QIODevice::ReadWrite)) return true;
    return serial.error() == QSerialPort::PermissionError && RemoveAbandonedLock(serial.portName()) &&
           serial.open(QIODevice::ReadWrite);
}

PortProblem ProblemAfterFailedOpen(const QString& device, const QSerialPort& serial,
                                   const SystemRoots& roots) {
    if (auto problem = ProblemBeforeOpen(device, roots)) return *problem;
    if (serial.error() == QSerialPort::PermissionError)
        if (auto problem = ProblemOfRefusedOpen(device, roots)) return *problem;
    PortProblem problem;
    problem.kind =
        serial.error() == QSerialPort::DeviceNotFoundError ? PortProblem::Missing : PortProblem::Failed;
    problem.device = device;
    problem.detail = serial.errorString();
    return problem;
}

std::optional<PortProblem> CheckPort(const QString& device, const SystemRoots& roots) {
    if (IsNetPortName(device)) {
        PortProblem problem;
        const auto address = NetAddressOf(device, &problem);
        if (!address) return problem;
        return NetSerialDevice(*address).connectTo(LineSettings{});
    }
    if (auto problem = ProblemBeforeOpen(device, roots)) return problem;
    QSerialPort serial(device);
    if (!serial.open(QIODevice::ReadWrite)) return ProblemAfterFailedOpen(device, serial, roots);
    serial.close();
    return std::nullopt;
}

PortProblem UnsupportedRateProblem(const QString& device, int rate) {
    PortProblem problem;
    problem.kind = PortProblem::UnsupportedRate;
    problem.device = device;
    problem.rate = rate;
    return problem;
}
