// One serial line as both front ends use it: a local serial device through Qt Serial Port, or a serial
// server's tcp:// or rfc2217:// port. Opened, set up, written and read by this code alone, for the
// window's serial library (sio_ routines) and the command-line tool's RtuLink. Reads never block.
//
// A network port is only checked when it is opened and connects with its first line setting, so
// that listing ports neither waits on a server nor holds its one client place.
#pragma once

#include "serial/LineSettings.h"
#include "serial/PortMap.h"
#include "serial/PortProblem.h"

#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>

class QSerialPort;
class NetSerialDevice;

class SerialLine {
public:
    explicit SerialLine(SystemRoots roots = {});
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Opens the device by name (a device path, or a network port's address); why not, as the
    // window and the command-line tool tell it, when it will not.
    std::optional<PortProblem> open(const QString& device);
    // Rate, parity and stop bits, always 8 data bits. A network port connects with its first setting
    // (waitForCloseMs: how long a fresh raw connection is watched for a server that turns it away).
    std::optional<PortProblem> setLine(const LineSettings& line, int waitForCloseMs = 0);
    // Flow control as the serial library codes it: 0 none, 3 RTS/CTS, 12 XON/XOFF.
    bool setFlowControl(int mode);
    // DTR and RTS: applied on a real port, sent to an rfc2217:// server, nothing on a pseudo-terminal
    // (it has no modem lines) or a raw network port.
    bool setModemLines(bool dtr, bool rts);
    // How long a network port may take to connect, and its server to answer.
    void setConnectTimeoutMs(int ms) { connectTimeoutMs_ = ms; }

    // Writes every byte, waiting until they have left or timeoutMs has passed; false when they did not.
    bool writeAll(const QByteArray& bytes, int timeoutMs);
    // The open line's bytes; null while it is not open (or, a network port, not yet connected). A
    // device that went away stays, closed: it reads nothing.
    QIODevice* io() const;
    // Why the open line went away (a hung-up device, a server that closed), once it has.
    std::optional<PortProblem> lost();
    void close();

    // Open, set up and not gone away: its bytes can be read and written.
    bool isConnected() const { return io() != nullptr && !failed_; }
    bool isNetwork() const { return net_ != nullptr; }
    const QString& device() const { return device_; }
    const LineSettings& line() const { return line_; }
    // What the line may hold back before it delivers bytes: a USB adapter's latency timer and a
    // margin; 0 for a board's UART, a pseudo-terminal or a network port (whose segments are waited
    // out only where that protects something).
    int holdMs() const { return holdMs_; }

private:
    SystemRoots roots_;
    QString device_;
    bool pseudoTerminal_ = false;
    bool failed_ = false; // a local device closed after a read or resource error
    int connectTimeoutMs_;
    int holdMs_ = 0;
    LineSettings line_;
    std::unique_ptr<QSerialPort> serial_;
    std::unique_ptr<NetSerialDevice> net_;
    bool connected_ = false;
};
