// A scripted serial library: ports that exist or not, settings that succeed or fail, every call
// logged, and bytes for the port object to read queued by the test (or by a responder that answers
// each written frame).
#pragma once

#include "serial/PComm.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>
#include <optional>

class FakePComm : public PComm {
public:
    struct Port {
        bool exists = true;
        bool open = false;
        bool failIoctl = false;
        bool failDTR = false;
        bool failWrite = false; // writes fail, as on a device that went away
        int baudCode = -1;
        std::optional<int> reportedRate; // what sio_getbaud says; empty: the rate of baudCode
        int mode = -1;
        int flowMode = -1;
        int dtr = -1, rts = -1;
        int writeTimeout = 500;
        QList<QByteArray> incoming; // one chunk per read
        QList<QByteArray> written;  // one frame per write
        QList<int> writeTimeoutsDuringWrite;
        std::optional<PortProblem> problem; // set: the port exists but does not open, for this reason
    };

    // Ports 1..n exist; the others do not.
    explicit FakePComm(QList<int> existing = {1});

    Port& port(int number) { return ports_[number]; }
    // The device KRT6080E_PORTS maps an open port to, as a library names the device it opened.
    QString OpenDevice(int number) const override;
    bool hasPort(int number) const { return ports_.contains(number) && ports_[number].exists; }
    void queue(int number, const QByteArray& chunk) { ports_[number].incoming.append(chunk); }

    // Called with every written frame and the port's current rate; what it returns is queued as
    // the answer (nothing when empty).
    std::function<QByteArray(int port, int rate, const QByteArray& frame)> responder;

    QStringList calls; // "open 1", "ioctl 1 12 3", ...

    int sio_open(int port) override;
    int sio_close(int port) override;
    int sio_ioctl(int port, int baud, int mode) override;
    int sio_flowctrl(int port, int mode) override;
    int sio_DTR(int port, int mode) override;
    int sio_RTS(int port, int mode) override;
    int sio_getbaud(int port) override;
    int sio_GetWriteTimeouts(int port, int& ms) override;
    int sio_SetWriteTimeouts(int port, int ms) override;
    int sio_write(int port, const char* buf, int len) override;
    int sio_read(int port, char* buf, int len) override;
    std::optional<PortProblem> OpenProblem(int port) const override;

private:
    Port* openPort(int number);
    QMap<int, Port> ports_;
};
