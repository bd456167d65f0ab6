/*
 * Moves bytes over the master side of a pseudo-terminal: write carries on after partial writes
 * until the whole array is out, and read gathers chunks until it has enough or the time is up.
 */
#include "PtyPair.h"

#include "sim/LineSpeed.h"

#include <QElapsedTimer>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

bool PtyPair::write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(masterFd(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (n > 0) done += n;
    }
    return true;
}

QByteArray PtyPair::read(int expected, int timeoutMs) {
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    // The time limit covers the whole call, not each chunk. The result can be longer than
    // expected, since a chunk is kept whole.
    while (masterFd() >= 0 && (expected == 0 || data.size() < expected)) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0) break;
        pollfd fd{masterFd(), POLLIN, 0};
        if (::poll(&fd, 1, left) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(masterFd(), buffer, sizeof buffer);
        if (n > 0) data.append(buffer, n);
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    }
    return data;
}

int PtyPair::slaveBaudRate() const {
    return ReadLineSpeed(masterFd());
}
