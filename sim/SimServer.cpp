#include "sim/SimServer.h"

#include "sim/LineSpeed.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

qint64 SimSteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SimPty::SimPty() {
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    master_ = master;
    slave_ = slave;
    devicePath_ = QString::fromLocal8Bit(name);
}

SimPty::~SimPty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

namespace {

// Writes all of bytes; false when nobody reads the other side (the bytes are lost, as on a wire).
bool WriteAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0 && errno != EINTR) return false;
        if (n > 0) done += n;
    }
    return true;
}

} // namespace

bool ServeModules(const QList<SimModule*>& modules, int masterFd, int stopFd, const SimClock& clock,
                  const SimTrafficLog& log, const LineFaults& faults, quint32 seed) {
    std::vector<RtuSlave> slaves;
    for (SimModule* module : modules)
        slaves.emplace_back(*module);
    const auto nextFrame = [&](qint64 now) {
        std::optional<qint64> soonest;
        for (const RtuSlave& slave : slaves)
            if (const auto wait = slave.MsUntilFrame(now)) soonest = std::min(soonest.value_or(*wait), *wait);
        return soonest;
    };
    LineShaper shaper(faults, seed);
    std::deque<LinePiece> output; // what is still to go on the line, in time order
    std::optional<qint64> nextNoiseMs;
    if (faults.noiseMs > 0) nextNoiseMs = clock();
    QByteArray request; // only for the log
    for (;;) {
        const qint64 now = clock();
        std::optional<qint64> wait = nextFrame(now);
        const auto soonest = [&](qint64 atMs) {
            const qint64 ms = std::max<qint64>(0, atMs - now);
            wait = std::min(wait.value_or(ms), ms);
        };
        if (!output.empty()) soonest(output.front().atMs);
        if (nextNoiseMs) soonest(*nextNoiseMs);
        pollfd fds[2] = {{masterFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, wait ? int(std::min<qint64>(*wait, INT_MAX)) : -1);
        if (ready < 0 && errno != EINTR) return false;
        if (fds[1].revents) return true;
        if (fds[0].revents & POLLIN) {
            char buffer[512];
            const ssize_t n = ::read(masterFd, buffer, sizeof buffer);
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (n > 0) {
                for (RtuSlave& slave : slaves)
                    slave.Received(QByteArray(buffer, n), clock());
                request.append(buffer, n);
            }
            continue;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        while (!output.empty() && output.front().atMs <= clock()) {
            if (!WriteAll(masterFd, output.front().bytes))
                output.clear();
            else
                output.pop_front();
        }
        if (nextNoiseMs && *nextNoiseMs <= clock()) {
            WriteAll(masterFd, QByteArray(1, char(0x55)));
            *nextNoiseMs += faults.noiseMs;
        }
        const auto left = nextFrame(clock());
        if (!left || *left > 0) continue;
        // The speed is read when the frame is complete: the tool may have changed it in between.
        const int lineRate = ReadLineSpeed(masterFd);
        QList<QByteArray> replies;
        QList<RtuSlave*> answering;
        for (RtuSlave& slave : slaves)
            if (const QByteArray reply = slave.TakeReply(clock(), lineRate); !reply.isEmpty()) {
                replies.append(reply);
                answering.append(&slave);
            }
        if (log && !request.isEmpty()) log("<-", request);
        request.clear();
        if (replies.size() != 1) {
            if (log && replies.size() > 1) log("x", replies.join());
            continue;
        }
        const QByteArray& reply = replies.front();
        if (log) log("->", reply);
        if (!faults.any()) {
            WriteAll(masterFd, reply);
            continue;
        }
        const qint64 busyUntil = output.empty() ? 0 : output.back().atMs;
        for (const LinePiece& piece : shaper.Shape(reply, clock(), answering.front()->BaudRate(),
                                                   answering.front()->CharacterBits(), busyUntil))
            output.push_back(piece);
    }
}
