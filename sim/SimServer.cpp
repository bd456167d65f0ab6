/*
 * Puts the simulated modules on a line, either a pseudo-terminal or one TCP client after another,
 * and serves them from a single thread. ServeModules is the heart: it sleeps in poll until bytes
 * arrive, a frame's quiet time ends, a piece of a reply is due or stopFd becomes readable, and
 * gives every module the same bytes. ServeModulesOverTcp runs it once per client on the socket
 * ListenTcp opened. Module state outlives a client; half-received frames and unsent pieces do not.
 */
#include "sim/SimServer.h"

#include "sim/LineSpeed.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// A steady clock is not moved by changes to the time of day, which would otherwise stretch or cut
// the quiet gaps.
qint64 SimSteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SimPty::SimPty() {
    int master = -1, slave = -1;
    char name[256] = {};
    termios raw{};
    // Raw mode: without it the terminal would echo requests, gather input into lines and translate
    // carriage returns, all of which breaks binary frames.
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) return;
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    master_ = master;
    // Kept open for the life of the object: if the last slave descriptor closed, the master would
    // report a hang-up, and serving would end as soon as a tool closed the device.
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
        // The descriptors used here do not block, so a full buffer ends the write with EAGAIN;
        // only an interrupted call is repeated. What was written before a failure stays on the
        // line.
        if (n <= 0 && errno != EINTR) return false;
        if (n > 0) done += n;
    }
    return true;
}

} // namespace

// Returns true when asked to stop, false when the line has failed or its other end has closed.
bool ServeModules(const QList<SimModule*>& modules, int masterFd, int stopFd, const SimClock& clock,
                  const SimTrafficLog& log, const LineFaults& faults, quint32 seed) {
    // Filled once and not resized later, so the pointer kept in answering stays valid.
    std::vector<RtuSlave> slaves;
    for (SimModule* module : modules)
        slaves.emplace_back(*module);
    // The shortest wait of all modules, or empty when none holds any bytes. Modules at different
    // speeds can finish the same frame at different times.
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
        // Becomes the nearest of frame end, next piece and next noise byte. If it stays empty,
        // poll sleeps without a limit.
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
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return false;
            if (n > 0) {
                // One moment for every module: each must see the same frame end, or replies to
                // station 0 would go out one by one instead of colliding.
                const qint64 at = clock();
                for (RtuSlave& slave : slaves)
                    slave.Received(QByteArray(buffer, n), at);
                request.append(buffer, n);
            }
            // Back to poll first, so bytes that are already waiting are read before the silence
            // after them is measured.
            continue;
        }
        // Tested after the read branch, so bytes that arrive together with a hang-up are still
        // taken in.
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
        while (!output.empty() && output.front().atMs <= clock()) {
            if (!WriteAll(masterFd, output.front().bytes))
                output.clear();
            else
                output.pop_front();
        }
        // The next time is counted from the planned one, not from now: a byte due at 100 and sent
        // at 103 is followed by one due at 110 when noiseMs is 10.
        if (nextNoiseMs && *nextNoiseMs <= clock()) {
            WriteAll(masterFd, QByteArray(1, char(0x55)));
            *nextNoiseMs += faults.noiseMs;
        }
        const qint64 frameAt = clock();
        const auto left = nextFrame(frameAt);
        if (!left || *left > 0) continue;
        // The speed is read when the frame is complete: the tool may have changed it in between.
        const int lineRate = std::max(RtuSlave::AnyRate, ReadLineSpeed(masterFd));
        QList<QByteArray> replies;
        RtuSlave* answering = nullptr; // the module whose reply goes out when it is the only one
        for (RtuSlave& slave : slaves)
            if (const QByteArray reply = slave.TakeReply(frameAt, lineRate); !reply.isEmpty()) {
                replies.append(reply);
                answering = &slave;
            }
        // The first module to finish a frame has it logged. For a slower module that finishes
        // later, request is already empty and the log is not repeated.
        if (log && !request.isEmpty()) log("<-", request);
        request.clear();
        // Two or more replies at once, as when several modules hear station 0, are a collision:
        // they are logged together and none is sent.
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
        // The last piece still queued: the new reply is shaped to follow it, which keeps output in
        // time order.
        const qint64 busyUntil = output.empty() ? 0 : output.back().atMs;
        for (const LinePiece& piece :
             shaper.Shape(reply, clock(), answering->BaudRate(), answering->CharacterBits(), busyUntil))
            output.push_back(piece);
    }
}

// Returns the listening socket and puts the address to open in name, or returns -1 with the reason
// in error. Both pointers are written without a check, so neither may be null.
int ListenTcp(const QString& host, quint16 port, QString* name, QString* error) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (const int failed = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found)) {
        *error =
            QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(::gai_strerror(failed)));
        return -1;
    }
    int fd = -1;
    // A host can resolve to several addresses, IPv6 and IPv4 for instance; the first that can be
    // bound and listened on wins.
    for (const addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        // Allows listening on the same port again while old connections are still in TIME_WAIT.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (fd >= 0 && (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 4) != 0)) {
            *error = QStringLiteral("cannot listen on %1:%2: %3")
                         .arg(host)
                         .arg(port)
                         .arg(QString::fromLocal8Bit(::strerror(errno)));
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) return -1;
    // Asked of the socket itself, because with port 0 the system picks the port only at bind.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    char hostText[NI_MAXHOST] = {}, portText[NI_MAXSERV] = {};
    ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, hostText, sizeof hostText, portText,
                  sizeof portText, NI_NUMERICHOST | NI_NUMERICSERV);
    const QString shown = QString::fromLatin1(hostText);
    *name = QStringLiteral("tcp://%1:%2")
                .arg(shown.contains(u':') ? u'[' + shown + u']' : shown, QString::fromLatin1(portText));
    return fd;
}

// While one client is served, others wait in the listen queue. Settings one client has written are
// still there for the next.
bool ServeModulesOverTcp(const QList<SimModule*>& modules, int listenFd, int stopFd, const SimClock& clock,
                         const SimTrafficLog& log, const LineFaults& faults, quint32 seed) {
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (fds[1].revents) return true;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) {
            // A client that gave up before being accepted is no reason to stop serving.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return false;
        }
        // Otherwise small writes could be held back and joined, and the gaps between the pieces of
        // a reply would be lost.
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Each client gets its own run of faults that can still be replayed: with seed 7 the first
        // draws from 7, the second from 8.
        ServeModules(modules, client, stopFd, clock, log, faults,
                     seed++); // until the client goes, or the stop
        ::close(client);
        // The result above is not used. stopFd is not read in these loops, so a stop that ended
        // ServeModules still shows here; a timeout of 0 only looks and does not wait.
        pollfd stop{stopFd, POLLIN, 0};
        if (::poll(&stop, 1, 0) > 0) return true;
    }
}
