// The serial library over Qt Serial Port. Port numbers resolve through the COM-number map.
#pragma once

#include "serial/PComm.h"

#include <QObject>
#include <QSerialPort>
#include <map>
#include <memory>

class QtSerialPComm : public QObject, public PComm {
    Q_OBJECT
public:
    explicit QtSerialPComm(QObject* parent = nullptr);
    ~QtSerialPComm() override;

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

    // Result codes.
    static constexpr int Ok = 0;
    static constexpr int BadPort = -1;  // no such port, or it is not open
    static constexpr int BadParam = -2; // a setting the port does not take
    static constexpr int Failed = -4;   // the device refused or failed
    static constexpr int WriteTimeout = -5;

private:
    struct Port {
        std::unique_ptr<QSerialPort> serial;
        bool pseudoTerminal = false; // no modem lines and no parity there
        bool failed = false;         // closed after a read or resource error
        int writeTimeout = 500;
    };
    Port* OpenPort(int port);

    std::map<int, Port> ports_;
};

// True for the slave side of a pseudo-terminal.
bool IsPseudoTerminal(const QString& device);
