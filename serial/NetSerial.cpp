#include "serial/NetSerial.h"

#include "serial/SerialLog.h"
#include "serial/Telnet.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// What a server wrote before it closed, when it reads as a line of text.
QString ServerText(const QByteArray& bytes) {
    QString text;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!text.isEmpty()) break;
            continue;
        }
        if (quint8(c) < 0x20 || quint8(c) > 0x7E) return {};
        text.append(QLatin1Char(c));
    }
    return text.trimmed();
}

} // namespace

int NetSerialDevice::ConnectTimeoutMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KRT6080E_CONNECT_TIMEOUT", &ok);
    return ok && ms >= 1 && ms <= 600000 ? ms : 3000;
}

NetSerialDevice::NetSerialDevice(NetAddress address, QObject* parent)
    : QIODevice(parent), address_(std::move(address)), socket_(new QTcpSocket(this)) {
    socket_->setReadBufferSize(ReceiveLimit);
}

NetSerialDevice::~NetSerialDevice() {
    close();
}

PortProblem NetSerialDevice::problem(PortProblem::Kind kind) const {
    PortProblem p;
    p.kind = kind;
    p.device = address_.name();
    p.timeoutMs = answerTimeoutMs_;
    return p;
}

std::optional<PortProblem> NetSerialDevice::connectTo(const LineSettings& line, int timeoutMs,
                                                      int waitForClose) {
    close();
    lost_.reset();
    data_.clear();
    tail_.clear();
    heardBytes_ = 0;
    holding_ = false;
    held_.clear();
    telnet_.reset();
    comPortAccepted_ = comPortRefused_ = false;
    sentWill_.clear();
    sentDo_.clear();
    settings_.clear();
    answerTimeoutMs_ = timeoutMs;

    QElapsedTimer connecting;
    connecting.start();
    socket_->connectToHost(address_.host, address_.port);
    if (!socket_->waitForConnected(timeoutMs)) {
        PortProblem p;
        switch (socket_->error()) {
        case QAbstractSocket::HostNotFoundError:
            p = problem(PortProblem::HostNotFound);
            break;
        case QAbstractSocket::ConnectionRefusedError:
            p = problem(PortProblem::Refused);
            break;
        case QAbstractSocket::SocketTimeoutError:
            p = problem(PortProblem::ConnectTimeout);
            break;
        default:
            p = problem(PortProblem::Failed);
            p.detail = socket_->errorString();
        }
        qCInfo(lcSerial) << address_.name() << "no connection:" << socket_->errorString();
        socket_->abort();
        return p;
    }
    // Requests are single frames: send each at once rather than waiting to fill a segment.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket_->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);

    if (address_.kind == NetAddress::Raw) {
        line_ = line;
        if (waitForClose > 0) waitFor([] { return false; }, waitForClose); // ends early on a close
        if (lost_) {
            const PortProblem p = *lost_;
            close();
            return p;
        }
        return std::nullopt;
    }

    // Servers speak first (their own options, or why they turn the client away): hear them out
    // before saying anything, answers to their options included, since bytes sent to a server that
    // has closed make it reset the connection, and the reset throws away the reason it sent. The
    // reason may follow the options in a segment of its own, held back until this side's
    // acknowledgement has made a round trip: the server is heard out once it has been quiet for two
    // connection times (at least 5 ms, at most 50).
    holding_ = true;
    acknowledgeAtOnce();
    const int quietMs = int(std::clamp<qint64>(2 * connecting.elapsed(), 5, 50));
    waitFor([this] { return heardBytes_ > 0; }, ServerFirstWaitMs);
    const QDeadlineTimer heardOut(ServerFirstWaitMs);
    for (qint64 heard = -1; heardBytes_ > 0 && heardBytes_ != heard && !lost_ && !heardOut.hasExpired();) {
        heard = heardBytes_;
        waitFor([&] { return heardBytes_ != heard; }, quietMs);
    }
    holding_ = false;
    if (lost_) {
        const PortProblem p = *lost_;
        close();
        return p;
    }
    // Binary in both directions, so that the line's bytes pass unchanged; the Com Port option from us.
    QByteArray offer = std::exchange(held_, {}); // the answers to the server's options first
    for (const auto& [verb, opt] : {std::pair{Telnet::Will, Telnet::Binary},
                                    {Telnet::Do, Telnet::Binary},
                                    {Telnet::Will, Telnet::SuppressGoAhead},
                                    {Telnet::Do, Telnet::SuppressGoAhead},
                                    {Telnet::Will, Telnet::ComPort}}) {
        offer.append(char(Telnet::Iac)).append(char(verb)).append(char(opt));
        (verb == Telnet::Will ? sentWill_ : sentDo_).append(opt);
    }
    sendRaw(offer);
    const bool answered = waitFor([this] { return comPortAccepted_ || comPortRefused_; }, timeoutMs);
    if (lost_ || !answered || comPortRefused_) {
        const PortProblem p = lost_ ? *lost_ : problem(PortProblem::NotRfc2217);
        close();
        return p;
    }
    if (auto p = setLine(line)) {
        close();
        return p;
    }
    return std::nullopt;
}

std::optional<PortProblem> NetSerialDevice::setLine(const LineSettings& line) {
    if (lost()) return lost_;
    if (!isOpen()) return problem(PortProblem::Dropped);
    if (address_.kind == NetAddress::Raw) {
        line_ = line;
        return std::nullopt;
    }
    const quint32 baud = quint32(line.baud);
    const char parity = Rfc2217Parity(line.parity);
    const QString parityText = line.parity == Parity::Odd    ? NetText::tr("奇校验")
                               : line.parity == Parity::Even ? NetText::tr("偶校验")
                                                             : NetText::tr("无校验");
    settings_ = {
        Setting{Telnet::SetBaudRate,
                Telnet::Bytes({quint8(baud >> 24), quint8(baud >> 16), quint8(baud >> 8), quint8(baud)}),
                NetText::tr("波特率 %1").arg(line.baud)},
        Setting{Telnet::SetDataSize, QByteArray(1, char(8)), NetText::tr("数据位 8")},
        Setting{Telnet::SetParity, QByteArray(1, parity), parityText},
        Setting{Telnet::SetStopSize, QByteArray(1, Rfc2217StopSize(line.stopBits)),
                NetText::tr("停止位 %1").arg(line.stopBitCount())},
    };
    // One segment for all four: a server that answers each in a write of its own would otherwise
    // hold the later answers back until this side acknowledges the first (Nagle against delayed ACK).
    QByteArray commands;
    for (const Setting& setting : std::as_const(settings_))
        commands += Telnet::Command(setting.command, setting.value);
    sendRaw(commands);
    const auto allAnswered = [this] {
        for (const Setting& s : std::as_const(settings_))
            if (!s.confirmed) return false;
        return true;
    };
    waitFor(allAnswered, answerTimeoutMs_);
    if (lost_) return lost_;
    for (const Setting& s : std::as_const(settings_)) {
        if (s.confirmed && s.answer == s.value) continue;
        PortProblem p = problem(PortProblem::SettingRefused);
        p.setting = s.text;
        if (s.confirmed) p.detail = QString::fromLatin1(s.answer.toHex(' '));
        qCInfo(lcSerial) << address_.name() << "setting not confirmed:" << s.text << p.detail;
        return p;
    }
    line_ = line;
    return std::nullopt;
}

void NetSerialDevice::setModemLines(bool dtr, bool rts) {
    if (address_.kind != NetAddress::Rfc2217 || !isOpen()) return;
    sendRaw(Telnet::Command(Telnet::SetControl, QByteArray(1, char(dtr ? Telnet::DtrOn : Telnet::DtrOff))) +
            Telnet::Command(Telnet::SetControl, QByteArray(1, char(rts ? Telnet::RtsOn : Telnet::RtsOff))));
}

void NetSerialDevice::sendRaw(const QByteArray& bytes) {
    if (holding_) {
        held_ += bytes;
        return;
    }
    if (socket_->state() != QAbstractSocket::ConnectedState) return; // a server that has just closed
    socket_->write(bytes);
    socket_->flush();
}

bool NetSerialDevice::waitFor(const std::function<bool()>& done, int msecs) {
    const QDeadlineTimer deadline(msecs);
    pump();
    while (!done() && !lost_) {
        if (deadline.hasExpired()) return false;
        socket_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        pump();
    }
    return done();
}

std::optional<PortProblem> NetSerialDevice::lost() {
    pump();
    return lost_;
}

void NetSerialDevice::acknowledgeAtOnce() {
#ifdef Q_OS_LINUX
    // Whenever this side has nothing to send at once (while the server is heard out, while its
    // answers come, between the pieces of a reply), a delayed acknowledgement would hold the
    // server's next segment back for 40 ms (Nagle's rule on its side). The kernel forgets the
    // setting, so it is set again after every read.
    const int on = 1;
    ::setsockopt(int(socket_->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}

void NetSerialDevice::pump() {
    if (lost_) return;
    // Bytes not yet read stay in the socket, whose buffer is bounded too: a server that floods the
    // line is held back by TCP itself instead of growing this process.
    const qint64 room = ReceiveLimit - data_.size();
    const QByteArray bytes = socket_->isOpen() && room > 0 ? socket_->read(room) : QByteArray();
    heardBytes_ += bytes.size();
    if (!bytes.isEmpty()) acknowledgeAtOnce();
    const qsizetype before = data_.size();
    if (address_.kind == NetAddress::Raw) {
        data_ += bytes;
    } else {
        const TelnetParser::Parsed parsed = telnet_.feed(bytes);
        data_ += parsed.data;
        for (const TelnetParser::Option& o : parsed.options)
            option(o.verb, o.option);
        for (const QByteArray& sub : parsed.subnegotiations)
            subnegotiation(sub);
    }
    if (data_.size() > before) tail_ = (tail_ + data_.mid(before)).right(128);
    if (socket_->state() != QAbstractSocket::ConnectedState) loseConnection();
}

void NetSerialDevice::loseConnection() {
    PortProblem p = problem(PortProblem::Dropped);
    p.serverText = ServerText(tail_);
    qCInfo(lcSerial) << address_.name() << "connection ended:" << socket_->errorString() << p.serverText;
    lost_ = p;
    data_.clear(); // a reply cut by the close is no reply
}

void NetSerialDevice::option(quint8 verb, quint8 opt) {
    const bool ours = opt == Telnet::Binary || opt == Telnet::SuppressGoAhead || opt == Telnet::ComPort;
    const auto reply = [this](quint8 answer, quint8 o) { sendRaw(Telnet::Bytes({Telnet::Iac, answer, o})); };
    switch (verb) {
    case Telnet::Do: // the server asks us to use an option
        if (opt == Telnet::ComPort) comPortAccepted_ = true;
        if (!ours) {
            reply(Telnet::Wont, opt);
        } else if (!sentWill_.contains(opt)) {
            sentWill_.append(opt);
            reply(Telnet::Will, opt);
        }
        break;
    case Telnet::Dont:
        if (opt == Telnet::ComPort) comPortRefused_ = true;
        break;
    case Telnet::Will: // the server offers to use one
        if (!ours || opt == Telnet::ComPort) {
            reply(Telnet::Dont, opt); // echo among them: a serial line echoes nothing of ours
        } else if (!sentDo_.contains(opt)) {
            sentDo_.append(opt);
            reply(Telnet::Do, opt);
        }
        break;
    default: // Wont: nothing to agree to
        break;
    }
}

void NetSerialDevice::subnegotiation(const QByteArray& sub) {
    if (sub.size() < 2 || quint8(sub[0]) != Telnet::ComPort) return;
    const quint8 command = quint8(sub[1]);
    if (command <= Telnet::ServerOffset) return;
    for (Setting& s : settings_)
        if (s.command + Telnet::ServerOffset == command && !s.confirmed) {
            s.confirmed = true;
            s.answer = sub.mid(2);
            return;
        }
    // Line and modem state notices, and answers to modem-line commands: nothing waits on them.
}

qint64 NetSerialDevice::bytesAvailable() const {
    return data_.size() + QIODevice::bytesAvailable();
}

qint64 NetSerialDevice::bytesToWrite() const {
    return socket_->bytesToWrite();
}

bool NetSerialDevice::waitForReadyRead(int msecs) {
    return waitFor([this] { return !data_.isEmpty(); }, msecs);
}

bool NetSerialDevice::waitForBytesWritten(int msecs) {
    if (lost() || socket_->bytesToWrite() == 0) return false;
    const bool written = socket_->waitForBytesWritten(msecs);
    pump();
    return written && !lost_;
}

void NetSerialDevice::close() {
    if (socket_->state() != QAbstractSocket::UnconnectedState) {
        socket_->flush();
        socket_->abort();
    }
    data_.clear();
    if (isOpen()) QIODevice::close();
}

qint64 NetSerialDevice::readData(char* data, qint64 maxSize) {
    pump();
    if (lost_) return -1;
    const qint64 n = qMin(maxSize, qint64(data_.size()));
    std::memcpy(data, data_.constData(), size_t(n));
    data_.remove(0, n);
    return n;
}

qint64 NetSerialDevice::writeData(const char* data, qint64 size) {
    if (lost()) return -1;
    const QByteArray bytes =
        address_.kind == NetAddress::Rfc2217 ? Telnet::Escaped(data, size) : QByteArray(data, size);
    if (socket_->write(bytes) != bytes.size()) return -1;
    socket_->flush();
    return size;
}
