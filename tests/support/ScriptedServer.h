// A TCP server on 127.0.0.1 (a port the system picks) whose one client is served by a script the test
// gives, on a thread of its own, so that the client's blocking calls can run on the test's thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <thread>

class ScriptedServer {
public:
    // The script talks to the accepted client through the connection.
    struct Connection {
        int fd = -1;
        bool write(const QByteArray& bytes) const;
        // Reads until the bytes read so far end with (or contain) until, or timeoutMs has passed.
        QByteArray readUntil(const QByteArray& until, int timeoutMs = 3000) const;
        QByteArray readFor(int timeoutMs) const; // everything within timeoutMs
    };

    explicit ScriptedServer(std::function<void(const Connection&)> script);
    ~ScriptedServer(); // waits for the script to end, then closes the client

    quint16 port() const { return port_; }
    QString url(const char* scheme) const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port_);
    }

private:
    int listen_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on at the moment it is picked.
quint16 FreeTcpPort();
