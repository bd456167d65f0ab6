// The serial library for ports behind network serial servers (tcp://, rfc2217://), for the window's
// port object. sio_open only checks the name, so that listing the ports neither waits on a server
// nor holds its one client place; the connection is made by the first line setting, which the port
// object sends right after every open. Reads never block: the event loop brings the bytes in.
#pragma once

#include "serial/NetSerial.h"
#include "serial/PComm.h"

#include <functional>
#include <map>
#include <memory>

class NetPComm : public PComm {
public:
    // deviceOf: the port name of a COM number.
    explicit NetPComm(std::function<QString(int)> deviceOf);
    ~NetPComm() override;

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
    QString OpenDevice(int port) const override;
    std::optional<PortProblem> OpenProblem(int port) const override;

    // How long a connection may take to come up, and a server to answer.
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    static constexpr int Ok = 0, BadPort = -1, BadParam = -2, Failed = -4, WriteTimeout = -5;
    // A fresh raw connection is watched this long for a server that turns the client away.
    static constexpr int RefusalWaitMs = 100;

private:
    struct Port {
        std::unique_ptr<NetSerialDevice> device;
        QString name; // the URL it was opened as, for the lost-port line
        bool connected = false;
        bool dtr = true, rts = true;
        int writeTimeout = 500;
    };
    Port* Find(int port);
    // DTR or RTS: both go to the server together.
    int SetModemLine(int port, bool Port::*line, int mode);
    int Refuse(int port, PortProblem problem);

    std::function<QString(int)> deviceOf_;
    int connectTimeoutMs_ = NetSerialDevice::ConnectTimeoutMs();
    std::map<int, Port> ports_;
    std::map<int, PortProblem> problems_;
};
