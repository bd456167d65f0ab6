#include "serial/DeviceProbe.h"

#include "serial/PortText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
QString UserName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString GroupName(gid_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

bool ActiveGroup(gid_t gid) {
    QList<gid_t> active(::getgroups(0, nullptr));
    active.resize(::getgroups(int(active.size()), active.data()));
    return ::getegid() == gid || active.contains(gid);
}

// True when the user's account lists the group (as its own or as a member), in this login or not.
bool AccountHasGroup(gid_t gid) {
    const passwd* me = ::getpwuid(::geteuid());
    const group* entry = ::getgrgid(gid);
    if (!me || !entry) return false;
    if (me->pw_gid == gid) return true;
    for (char** member = entry->gr_mem; *member; ++member)
        if (qstrcmp(*member, me->pw_name) == 0) return true;
    return false;
}

// True when the user's account lists the group but this process does not have it: the user was
// added and has not logged in again.
bool JoinedButNotActive(gid_t gid) {
    return !ActiveGroup(gid) && AccountHasGroup(gid);
}

PortProblem PermissionProblem(const QString& device, const struct stat& info) {
    PortProblem problem;
    problem.kind = PortProblem::Permission;
    problem.device = device;
    problem.detail = QString::fromLocal8Bit(::strerror(EACCES));
    problem.owner = UserName(info.st_uid);
    problem.group = GroupName(info.st_gid);
    problem.groupMayReadWrite = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    problem.joinedNotActive = JoinedButNotActive(info.st_gid);
    problem.user = UserName(::geteuid());
    const group* dialout = ::getgrnam("dialout");
    problem.inDialout = dialout && (ActiveGroup(dialout->gr_gid) || AccountHasGroup(dialout->gr_gid));
    return problem;
}
#endif

QString ProcessName(const SystemRoots& roots, const QString& pid) {
    QFile comm(roots.proc + u'/' + pid + QStringLiteral("/comm"));
    QString name =
        comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
    if (name.isEmpty()) name = PortText::tr("未知程序");
    return PortText::tr("%1（进程 %2）").arg(name, pid);
}

// The pid on a lock file's first line, when that program still runs; empty when it does not, or when
// the file cannot be read.
QString LivePidOf(const QString& lockPath, const SystemRoots& roots) {
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly)) return {};
    const QString pid = QString::fromLatin1(lock.readLine()).trimmed();
    bool ok = false;
    pid.toLongLong(&ok);
    return ok && QFileInfo::exists(roots.proc + u'/' + pid) ? pid : QString();
}

// The program named in a serial lock file of device, if it still runs.
QString LockHolder(const QString& device, const SystemRoots& roots) {
    for (const QString& path : LockFilePaths(device))
        if (const QString pid = LivePidOf(path, roots); !pid.isEmpty()) return ProcessName(roots, pid);
    return {};
}

// A lock file of device with no running program named in it (or one this user may not read).
QString LockFileInTheWay(const QString& device, const SystemRoots& roots) {
    for (const QString& path : LockFilePaths(device))
        if (QFileInfo(path).isFile() && LivePidOf(path, roots).isEmpty()) return path;
    return {};
}

PortProblem BusyProblem(const QString& device, QString holder) {
    PortProblem problem;
    problem.kind = PortProblem::Busy;
    problem.device = device;
    problem.holder = std::move(holder);
    return problem;
}

} // namespace

// Where a serial lock file of device may stand (LCK..ttyUSB0, LCK..pts_3), in the usual lock folders.
QStringList LockFilePaths(const QString& device) {
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    QStringList paths;
    for (const char* folder : {"/run/lock", "/var/lock", "/tmp", "/var/tmp"})
        paths << QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
    return paths;
}

bool IsPseudoTerminal(const QString& device) {
#ifdef Q_OS_LINUX
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int majorNumber = major(info.st_rdev);
    return majorNumber >= 136 && majorNumber <= 143; // Unix98 pty slaves
#else
    Q_UNUSED(device);
    return false;
#endif
}

int AdapterLatencyMs(const QString& device, const SystemRoots& roots) {
    constexpr int UsualUsbLatencyMs = 16;
    if (IsPseudoTerminal(device)) return 0;
    const QString sysDevice = roots.sys + QStringLiteral("/class/tty/") +
                              QFileInfo(device).canonicalFilePath().section(u'/', -1) +
                              QStringLiteral("/device");
    const QFileInfo subsystem(sysDevice + QStringLiteral("/subsystem"));
    if (!subsystem.isSymLink()) return UsualUsbLatencyMs;
    const QString bus = QFileInfo(subsystem.symLinkTarget()).fileName();
    if (bus != QLatin1String("usb") && bus != QLatin1String("usb-serial")) return 0;
    QFile timer(sysDevice + QStringLiteral("/latency_timer"));
    bool ok = false;
    const int ms = timer.open(QIODevice::ReadOnly) ? timer.readAll().trimmed().toInt(&ok) : 0;
    return ok && ms >= 0 && ms <= 255 ? ms : UsualUsbLatencyMs;
}

QString DeviceHolder(const QString& device, const SystemRoots& roots, bool skipPtyServers) {
#ifdef Q_OS_LINUX
    const QByteArray target = QFile::encodeName(QFileInfo(device).canonicalFilePath());
    if (target.isEmpty()) return {};
    const QByteArray procRoot = QFile::encodeName(roots.proc);
    const long self = long(QCoreApplication::applicationPid());
    // Plain directory reads: this runs at every open, over every process of the machine.
    DIR* processes = ::opendir(procRoot.constData());
    if (!processes) return {};
    QString holder;
    while (const dirent* process = ::readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        const QByteArray fdDir = procRoot + '/' + process->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.constData());
        if (!fds) continue; // another user's process
        bool holds = false, servesPty = false;
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            char link[PATH_MAX];
            const ssize_t n = ::readlink((fdDir + '/' + fd->d_name).constData(), link, sizeof link);
            if (n <= 0) continue;
            const QByteArray opened = QByteArray::fromRawData(link, n);
            holds = holds || opened == target;
            servesPty = servesPty || opened == "/dev/ptmx" || opened == "/dev/pts/ptmx";
        }
        ::closedir(fds);
        if (holds && !(skipPtyServers && servesPty)) {
            holder = ProcessName(roots, QString::fromLatin1(process->d_name));
            break;
        }
    }
    ::closedir(processes);
    return holder;
#else
    Q_UNUSED(device);
    Q_UNUSED(roots);
    return {};
#endif
}

std::optional<PortProblem> ProblemBeforeOpen(const QString& device, const SystemRoots& roots) {
#ifdef Q_OS_LINUX
    const QByteArray path = QFile::encodeName(device);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        PortProblem problem;
        problem.kind = PortProblem::Missing;
        problem.device = device;
        problem.detail = QString::fromLocal8Bit(::strerror(errno));
        return problem;
    }
    if (::access(path.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM))
        return PermissionProblem(device, info);
    if (!IsPseudoTerminal(device)) {
        QString holder = DeviceHolder(device, roots);
        if (!holder.isEmpty()) return BusyProblem(device, std::move(holder));
    }
    return std::nullopt;
#else
    Q_UNUSED(device);
    Q_UNUSED(roots);
    return std::nullopt;
#endif
}

std::optional<PortProblem> ProblemOfRefusedOpen(const QString& device, const SystemRoots& roots) {
#ifdef Q_OS_LINUX
    // The library reports a refused exclusive open, a lock file and a denied open alike: look again.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        // Only the lock file stood in the way.
        PortProblem busy = BusyProblem(device, LockHolder(device, roots));
        if (busy.holder.isEmpty()) {
            busy.lockFile = LockFileInTheWay(device, roots);
            busy.owner = QFileInfo(busy.lockFile).owner();
        }
        return busy;
    }
    if (error == EBUSY) {
        // Refused for exclusive mode: a live program holding it is named; with none found, the
        // mode may be left from a program that was killed (a pseudo-terminal keeps it while its
        // server runs).
        QString holder = LockHolder(device, roots);
        if (holder.isEmpty() && IsPseudoTerminal(device)) holder = DeviceHolder(device, roots, true);
        if (!holder.isEmpty()) return BusyProblem(device, std::move(holder));
        PortProblem exclusive = BusyProblem(device, {});
        exclusive.kind = PortProblem::Exclusive;
        return exclusive;
    }
    PortProblem failed;
    failed.kind = PortProblem::Failed;
    failed.device = device;
    failed.detail = QString::fromLocal8Bit(::strerror(error));
    return failed;
#else
    Q_UNUSED(device);
    Q_UNUSED(roots);
    return std::nullopt;
#endif
}
