/*
 * Writes a two-connection configuration into a temporary folder, runs ser2net on it as a child
 * process and reports success once both ports show as listening in the kernel's table. The
 * destructor goes through stop(), so the child is ended before the folder with its files is
 * removed.
 */
#include "Ser2netServer.h"

#include "ScriptedServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

QString Ser2netServer::program() {
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
}

bool ListensOnLoopback(quint16 port) {
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A") return true; // 0A: LISTEN
    }
    return false;
}

bool Ser2netServer::start(int timeoutMs) {
    if (program().isEmpty() || !dir_.isValid()) return false;
    rawPort_ = FreeTcpPort();
    // FreeTcpPort() has closed its socket again by the time it returns, so a second call may give
    // the same number; the two accepters need different ones.
    do
        rfc2217Port_ = FreeTcpPort();
    while (rfc2217Port_ == rawPort_);
    QFile config(dir_.filePath(QStringLiteral("ser2net.yaml")));
    if (!config.open(QIODevice::WriteOnly)) return false;
    const QByteArray connector = "  connector: serialdev," + device_.toUtf8() + ",9600n81,local\n";
    config.write("connection: &raw\n  accepter: tcp,127.0.0.1," + QByteArray::number(rawPort_) + "\n" +
                 connector + "connection: &rfc2217\n  accepter: telnet(rfc2217),tcp,127.0.0.1," +
                 QByteArray::number(rfc2217Port_) + "\n" + connector);
    // Closing flushes the buffered text, so ser2net finds the whole configuration.
    config.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // -u: no UUCP lock files (a test need not be allowed to write /run/lock).
    process_.start(program(),
                   {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-P"),
                    dir_.filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"), config.fileName()});
    if (!process_.waitForStarted(timeoutMs)) return false;
    const QDeadlineTimer deadline(timeoutMs);
    // A started process has not necessarily bound its ports yet, so the table is polled every 10
    // ms; an early exit of ser2net ends the wait at once.
    while (!(ListensOnLoopback(rawPort_) && ListensOnLoopback(rfc2217Port_))) {
        if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
        QThread::msleep(10);
    }
    return true;
}

void Ser2netServer::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}
