// A serial line behind a network serial server (a device server, ser2net): tcp://HOST:PORT carries
// the line's bytes as they are; rfc2217://HOST:PORT is Telnet with the Com Port Control option, which
// also carries the line settings to the server. One device for the window and the command-line tool:
// blocking calls work without an event loop, and reads never block, for polling.
#pragma once

#include "serial/LineSettings.h"
#include "serial/NetAddress.h"
#include "serial/PortProblem.h"
#include "serial/Telnet.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <optional>

class QTcpSocket;

class NetSerialDevice : public QIODevice {
    Q_OBJECT
public:
    // How long a connection may take to come up, and a server to answer: KRT6080E_CONNECT_TIMEOUT
    // (milliseconds, 1 to 600000) when it is set, otherwise 3 s.
    static int ConnectTimeoutMs();
    // Line bytes held for reading at most; the socket holds as many again before TCP stops the server.
    static constexpr qint64 ReceiveLimit = 64 * 1024;

    explicit NetSerialDevice(NetAddress address, QObject* parent = nullptr);
    ~NetSerialDevice() override;

    const NetAddress& address() const { return address_; }

    // Connects, and on an rfc2217:// port negotiates the option and sets the line; blocking, at most
    // timeoutMs for the connection and as long again for the server's answers. waitForClose: how long
    // to watch a fresh raw connection for a server that turns the client away at once (ser2net tells
    // a second client "Port already in use" and closes).
    std::optional<PortProblem> connectTo(const LineSettings& line, int timeoutMs = ConnectTimeoutMs(),
                                         int waitForClose = 0);
    // New line settings: sent to an rfc2217:// server and confirmed by it; nothing to do on a raw port.
    std::optional<PortProblem> setLine(const LineSettings& line);
    const LineSettings& line() const { return line_; }
    // DTR and RTS on an rfc2217:// port: sent, never awaited (ser2net does not confirm them on a
    // pseudo-terminal).
    void setModemLines(bool dtr, bool rts);

    // Why the connection ended, once it has; from then on reads fail and nothing received is kept.
    std::optional<PortProblem> lost();

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override;
    bool waitForReadyRead(int msecs) override;
    bool waitForBytesWritten(int msecs) override;
    void close() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    struct Setting {
        quint8 command;
        QByteArray value;
        QString text; // names the setting in a message
        bool confirmed = false;
        QByteArray answer = {};
    };

    void pump();
    void acknowledgeAtOnce();
    void option(quint8 verb, quint8 option);
    void subnegotiation(const QByteArray& sub);
    void sendRaw(const QByteArray& bytes);
    bool waitFor(const std::function<bool()>& done, int msecs);
    PortProblem problem(PortProblem::Kind kind) const;
    void loseConnection();

    NetAddress address_;
    QTcpSocket* socket_;
    LineSettings line_;
    int answerTimeoutMs_ = 0;
    QByteArray data_;       // received line bytes, Telnet removed
    QByteArray tail_;       // the last line bytes received, for what a closing server said
    qint64 heardBytes_ = 0; // since the connection came up
    bool holding_ = false;  // while the server is heard out: what this side would send waits in held_
    QByteArray held_;
    static constexpr int ServerFirstWaitMs = 100;
    std::optional<PortProblem> lost_;

    // Telnet: the parser and what each side has agreed to.
    TelnetParser telnet_;
    bool comPortAccepted_ = false, comPortRefused_ = false;
    QList<quint8> sentWill_, sentDo_;
    QList<Setting> settings_;
};
