#include "PtyPair.h"

#include <QElapsedTimer>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair() {
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slaveKeeper_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    closeSlaveKeeper();
    closeMaster();
}

bool PtyPair::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) done += n;
    }
    return true;
}

QByteArray PtyPair::read(int expected, int timeoutMs) {
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    while (master_ >= 0 && (expected == 0 || data.size() < expected)) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0) break;
        pollfd fd{master_, POLLIN, 0};
        if (::poll(&fd, 1, left) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) data.append(buffer, n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return data;
}

int PtyPair::slaveBaudRate() const {
    termios settings{};
    if (master_ < 0 || ::tcgetattr(master_, &settings) != 0) return -1;
    switch (cfgetospeed(&settings)) {
    case B300:
        return 300;
    case B600:
        return 600;
    case B1200:
        return 1200;
    case B2400:
        return 2400;
    case B4800:
        return 4800;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

void PtyPair::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyPair::closeSlaveKeeper() {
    if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
    slaveKeeper_ = -1;
}
