/*
 * Listens on a loopback port, accepts one client on a worker thread and hands its descriptor to
 * the script, closing it when the script returns. The listening socket is opened before the thread
 * starts, so port() is settled once the constructor returns. The destructor joins the thread
 * before it closes that socket.
 */
#include "ScriptedServer.h"

#include <QDeadlineTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The zeroed address asks for port 0, which lets the kernel choose; getsockname then reads the
// chosen number back.
int ListenLoopback(quint16* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

} // namespace

quint16 FreeTcpPort() {
    quint16 port = 0;
    const int fd = ListenLoopback(&port);
    if (fd >= 0) ::close(fd);
    return port;
}

bool ScriptedServer::Connection::write(const QByteArray& bytes) const {
    return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

QByteArray ScriptedServer::Connection::readUntil(const QByteArray& until, int timeoutMs) const {
    QByteArray got;
    const QDeadlineTimer deadline(timeoutMs);
    // An empty until never ends the loop, so readFor() collects until the deadline, a closed
    // connection or an error.
    while (until.isEmpty() || !got.contains(until)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime()))) <= 0) break;
        char buffer[1024];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        got.append(buffer, n);
    }
    return got;
}

QByteArray ScriptedServer::Connection::readFor(int timeoutMs) const {
    return readUntil(QByteArray(), timeoutMs);
}

ScriptedServer::ScriptedServer(std::function<void(const Connection&)> script) {
    listen_ = ListenLoopback(&port_);
    thread_ = std::thread([this, script = std::move(script)] {
        pollfd p{listen_, POLLIN, 0};
        // A client that does not connect within 10 seconds ends the thread without running the
        // script, so the destructor's join does not wait forever for it.
        if (listen_ < 0 || ::poll(&p, 1, 10000) <= 0) return;
        Connection connection{::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC)};
        if (connection.fd < 0) return;
        script(connection);
        ::close(connection.fd);
    });
}

ScriptedServer::~ScriptedServer() {
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
}
