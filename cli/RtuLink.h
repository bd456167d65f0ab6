// One Modbus RTU master on one line, for the command-line tool: a request goes out as a frame and the
// reply is gathered by RtuExchange until it has its length, or a silence ends it. Nothing left on
// the line is ever taken for a reply (LineGuard's rules): input is drained before a request, the
// line must have been quiet for as long as it may hold bytes back before one goes out (a reply sent
// twice: 3.5 characters on a UART, an adapter's latency on top), and after a try that failed, quiet
// for the response time-out before the next request (a reply that came too late), in this run or,
// through LineMemory, the next one on the same port. A reply that began after the time-out raises
// it for the rest of the run.
// Blocking, with no event loop: each exchange waits on the device itself, so a reply is taken as
// soon as its last byte is in. Opening the device is kept apart from the exchange, which works on
// any QIODevice.
#pragma once

#include "cli/LineMemory.h"
#include "codec/LineGuard.h"
#include "codec/RtuExchange.h"
#include "serial/LineSettings.h"
#include "serial/PortProblem.h"
#include "serial/SerialLine.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What became of one exchange.
struct Exchange {
    enum class Outcome { Reply, Exception, NoAnswer, BadReply };
    Outcome outcome = Outcome::NoAnswer;
    QByteArray reply; // the whole frame, CRC included (Reply, Exception)
    int exceptionCode = 0;
    QString problem;      // why the last try failed (NoAnswer, BadReply)
    QStringList problems; // why each try failed, in order
    int tries = 0;

    // Why the exchange failed: every try's reason, each once, in the order they came.
    QString problemText() const;

    bool ok() const { return outcome == Outcome::Reply; }
    // Register word i of a read reply (data from byte 3, high byte first).
    quint16 word(int i) const { return quint16(quint8(reply[3 + 2 * i]) << 8 | quint8(reply[4 + 2 * i])); }
};

class RtuLink {
public:
    // trace: every frame in hex with its time, or null.
    explicit RtuLink(std::FILE* trace = nullptr);
    ~RtuLink();

    // Opens the device (a serial device, or tcp://HOST:PORT or rfc2217://HOST:PORT of a serial
    // server) with 8 data bits and the settings; why not, as the window tells it, when it will not.
    std::optional<PortProblem> open(const QString& device, const LineSettings& line);
    // Open and set up, and not gone away.
    bool isOpen() const { return port_.isConnected(); }
    // A new speed on the open port (a scan over rates).
    bool setBaud(int baud);
    // How long a network port may take to connect, and its server to answer.
    void setConnectTimeoutMs(int ms) { port_.setConnectTimeoutMs(ms); }
    // Why the connection to a serial server ended, once it has.
    std::optional<PortProblem> lost();
    const LineSettings& line() const { return line_; }

    void setTimeoutMs(int ms) { guard_.setResponseMs(ms); }
    // The silence that ends a reply cut off.
    void setByteTimeoutMs(int ms) { guard_.setByteMs(ms); }
    // Where the notice of a slow module goes (stderr unless set; null: nowhere).
    void setNotices(std::FILE* notices) { notices_ = notices; }
    void setRetries(int retries) { retries_ = retries; }

    // Sends station + pdu with its CRC and takes the reply, retrying a missing or broken one.
    // A reply to station 0 may come from any station.
    Exchange exchange(quint8 station, const QByteArray& pdu);

    // Wire time of bytes at the line's speed, in milliseconds.
    double wireMs(int bytes) const;
    // The gap Modbus puts between frames: 3.5 characters, at least 2 ms.
    int silenceMs() const;

private:
    QIODevice& io() const { return *port_.io(); }
    qint64 now() const { return clock_.elapsed(); }
    Exchange once(const QByteArray& frame);
    // Reads and drops what comes until the line owes no more quiet; false when it has not been
    // quiet by the time a reply could have come on top (a line that never goes quiet).
    bool waitQuiet();
    // Reads and drops what the line holds; true when it was a late reply that raised the wait.
    bool drain();
    void discard(const QByteArray& bytes);
    void updateHold();
    // A try had no answer: its reply may come late, in this run or the next.
    void unanswered(qint64 leftWireMs);
    void remember();
    void log(const QString& label, const QByteArray& bytes);

    // The open line: a serial port or a serial server's connection.
    SerialLine port_;
    LineSettings line_;
    LineGuard guard_;
    int retries_ = 2;
    std::optional<qint64> lateFrom_; // when the request of a try without an answer left the wire
    std::optional<LineMemory> memory_;
    LineFacts facts_; // what memory_ holds
    std::FILE* notices_ = stderr;
    // How long the line may hold bytes back: its adapter's or server's latency (more once it has
    // brought bytes after a whole reply), and the longest gap seen inside a reply.
    int holdMs_ = 0;
    int longestGapMs_ = 0;
    std::FILE* trace_;
    QElapsedTimer clock_;
    qint64 clockStartMs_ = 0; // clock_'s zero on LineMemory's clock
};

// Register reads and writes as PDUs.
QByteArray ReadPdu(quint16 first, quint16 count);
QByteArray WriteOnePdu(quint16 reg, quint16 value);
QByteArray WriteManyPdu(quint16 first, const QList<quint16>& values);
