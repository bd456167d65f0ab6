// The serial library over Qt Serial Port. Port numbers resolve through the COM-number map; a device
// that another process holds is not opened (pseudo-terminals excepted), and a flood is held to a
// bounded read buffer instead of being queued without limit. A port whose name is a network address
// (tcp://, rfc2217://) goes to the network backend instead, chosen when it is opened.
#pragma once

#include "serial/NetPComm.h"
#include "serial/PComm.h"

#include <QObject>
#include <QSerialPort>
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

    // Bytes held for reading at most; while it is full the device is not read (the kernel then
    // holds or drops what comes).
    static constexpr qint64 ReadBufferLimit = 256 * 1024;

    // Result codes.
    static constexpr int Ok = 0;
    static constexpr int BadPort = -1;  // no such port, or it is not open
    static constexpr int BadParam = -2; // a setting the port does not take
    static constexpr int Failed = -4;   // the device refused or failed
    static constexpr int WriteTimeout = -5;

private:
    struct Port {
        std::unique_ptr<QSerialPort> serial;
        QString device;
        bool pseudoTerminal = false; // no modem lines and no parity there
        bool failed = false;         // closed after a read or resource error
        int writeTimeout = 500;
    };
    Port* OpenPort(int port);
    // Open through net_: it names every port it has open.
    bool IsNet(int port) const { return !net_.OpenDevice(port).isEmpty(); }
    QString Device(int port);
    int Refuse(int port, PortProblem problem, int code);

    SystemRoots roots_;
    std::map<int, Port> ports_;
    std::map<int, PortProblem> problems_;
    QMap<int, QString> scannedPorts_; // the automatic map, for one turn of the event loop
    bool scanValid_ = false;
    NetPComm net_;
};
