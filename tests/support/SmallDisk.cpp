#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {
QString Folder, WhyNot;

#ifdef Q_OS_LINUX
bool WriteProc(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

QString Errno(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

void RemoveFolder() {
    ::umount2(QFile::encodeName(Folder).constData(), MNT_DETACH);
    ::rmdir(QFile::encodeName(Folder).constData());
}
#endif
} // namespace

QString SmallDisk::Mount(int kib) {
#ifdef Q_OS_LINUX
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/krt-smalldisk-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        WhyNot = Errno("mkdtemp");
        return {};
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root may have a mount namespace of its own; anyone else (and root in a container without the
    // right to) a user namespace with one.
    const bool ownUser = uid != 0 || ::unshare(CLONE_NEWNS) != 0;
    if (ownUser && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        WhyNot = Errno("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
        ::rmdir(pattern.constData());
        return {};
    }
    // Root of the new user namespace, as the user it maps to.
    if (ownUser && (!WriteProc("/proc/self/setgroups", "deny") ||
                    !WriteProc("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
                    !WriteProc("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))) {
        WhyNot = Errno("user namespace map");
        return {};
    }
    // Mounts made here must not travel back to the machine's own namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        WhyNot = Errno("mount --make-rprivate /");
        return {};
    }
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (::mount("tmpfs", pattern.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        WhyNot = Errno("mount tmpfs");
        ::rmdir(pattern.constData());
        return {};
    }
    Folder = QFile::decodeName(pattern);
    std::atexit(RemoveFolder);
    return Folder;
#else
    Q_UNUSED(kib);
    WhyNot = QStringLiteral("only on Linux");
    return {};
#endif
}

QString SmallDisk::folder() {
    return Folder;
}

QString SmallDisk::whyNot() {
    return WhyNot;
}

bool SmallDisk::Fill() {
    QFile filler(QDir(Folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
    // The last bytes one at a time, until none fits.
    while (filler.write("f", 1) == 1) {
    }
    return true;
}
