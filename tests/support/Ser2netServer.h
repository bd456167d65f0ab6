// Debian's ser2net 4 serving one serial device on 127.0.0.1 for a test, on two ports picked free at
// run time: one raw (tcp://) and one Telnet RFC 2217 (rfc2217://).
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class Ser2netServer {
public:
    // The ser2net program; empty when it is not installed.
    static QString program();

    explicit Ser2netServer(QString device) : device_(std::move(device)) {}
    ~Ser2netServer() { stop(); }

    // Writes the configuration and starts ser2net; true once both ports listen.
    bool start(int timeoutMs = 10000);
    void stop(); // SIGTERM, then SIGKILL
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    QByteArray output() { return process_.readAll(); }

    QString rawUrl() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort_); }
    QString rfc2217Url() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(rfc2217Port_); }

private:
    QString device_;
    QTemporaryDir dir_;
    QProcess process_;
    quint16 rawPort_ = 0, rfc2217Port_ = 0;
};

// True while something listens on 127.0.0.1:port (the kernel's socket table, without connecting).
bool ListensOnLoopback(quint16 port);
