// The serial library over the line layer (SerialLine): local devices through Qt Serial Port and ports
// behind network serial servers (tcp://, rfc2217://) alike. Port numbers resolve through the COM-number
// map; a device that another process holds is not opened (pseudo-terminals excepted), and a flood is
// held to bounded buffers instead of being queued without limit.
#pragma once

#include "serial/PComm.h"
#include "serial/SerialLine.h"

#include <QMap>
#include <QObject>
#include <map>
#include <memory>

class QtSerialPComm : public QObject, public PComm {
    Q_OBJECT
public:
    explicit QtSerialPComm(QObject* parent = nullptr, SystemRoots roots = {});
    ~QtSerialPComm() override;

    int sio_open(int port) override;
    QString OpenDevice(int port) const override;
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

    // How long a network port may take to connect, and its server to answer.
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }
    // A fresh raw connection is watched this long for a server that turns the client away.
    static constexpr int RefusalWaitMs = 100;

    // Result codes.
    static constexpr int Ok = 0;
    static constexpr int BadPort = -1;  // no such port, or it is not open
    static constexpr int BadParam = -2; // a setting the port does not take
    static constexpr int Failed = -4;   // the device refused or failed
    static constexpr int WriteTimeout = -5;

private:
    struct Port {
        std::unique_ptr<SerialLine> line;
        bool dtr = true, rts = true; // both go to the line together
        int writeTimeout = 500;
    };
    Port* Find(int port);
    // The open port while its line's bytes can be read and written.
    Port* Usable(int port);
    QString Device(int port);
    int Refuse(int port, PortProblem problem, int code);
    int SetModemLine(int port, bool Port::*line, int mode);

    SystemRoots roots_;
    int connectTimeoutMs_;
    std::map<int, Port> ports_;
    std::map<int, PortProblem> problems_;
    QMap<int, QString> scannedPorts_; // the automatic map, for one turn of the event loop
    bool scanValid_ = false;
};
