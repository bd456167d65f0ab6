// One Modbus RTU master on one serial line, for the command-line tool: a request goes out as a
// frame and the reply is read until it is complete by its function code, the line has been quiet
// for 3.5 characters, or the time-out has passed. Blocking, with no event loop: each exchange waits
// on the port itself, so a reply is taken as soon as its last byte is in.
#pragma once

#include "serial/PortCheck.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QString>
#include <memory>
#include <optional>

struct LineSettings {
    int baud = 9600;
    int parity = 0;   // 0 none, 1 odd, 2 even
    int stopBits = 1; // 1 or 2
};

// What became of one exchange.
struct Exchange {
    enum class Outcome { Reply, Exception, NoAnswer, BadReply };
    Outcome outcome = Outcome::NoAnswer;
    QByteArray reply; // the whole frame, CRC included (Reply, Exception)
    int exceptionCode = 0;
    QString problem; // why the last try failed (NoAnswer, BadReply)
    int tries = 0;

    bool ok() const { return outcome == Outcome::Reply; }
    // Register word i of a read reply (data from byte 3, high byte first).
    quint16 word(int i) const { return quint16(quint8(reply[3 + 2 * i]) << 8 | quint8(reply[4 + 2 * i])); }
};

class RtuLink {
public:
    // trace: every frame in hex with its time, or null.
    explicit RtuLink(std::FILE* trace = nullptr);
    ~RtuLink();

    // Opens the device with 8 data bits and the settings; why not, as the window tells it, when it
    // will not.
    std::optional<PortProblem> open(const QString& device, const LineSettings& line);
    // A new speed on the open port (a scan over rates).
    bool setBaud(int baud);
    const LineSettings& line() const { return line_; }

    void setTimeoutMs(int ms) { timeoutMs_ = ms; }
    void setRetries(int retries) { retries_ = retries; }

    // Sends station + pdu with its CRC and takes the reply, retrying a missing or broken one.
    // A reply to station 0 may come from any station.
    Exchange exchange(quint8 station, const QByteArray& pdu);

    // Wire time of bytes at the line's speed, in milliseconds.
    double wireMs(int bytes) const;
    // The quiet time that ends a frame: 3.5 characters, at least 2 ms.
    int silenceMs() const;

private:
    Exchange once(quint8 station, const QByteArray& frame, quint8 function);
    void log(const QString& label, const QByteArray& bytes);

    std::unique_ptr<QSerialPort> serial_;
    LineSettings line_;
    int timeoutMs_ = 300, retries_ = 2;
    std::FILE* trace_;
    QElapsedTimer clock_;
};

// Register reads and writes as PDUs.
QByteArray ReadPdu(quint16 first, quint16 count);
QByteArray WriteOnePdu(quint16 reg, quint16 value);
QByteArray WriteManyPdu(quint16 first, const QList<quint16>& values);
