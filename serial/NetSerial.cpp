#include "serial/NetSerial.h"

#include "serial/SerialLog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// Telnet (RFC 854) and its Com Port Control option (RFC 2217).
namespace Telnet {
constexpr quint8 Se = 240, Sb = 250, Will = 251, Wont = 252, Do = 253, Dont = 254, Iac = 255;
constexpr quint8 Binary = 0, SuppressGoAhead = 3, ComPort = 44;
constexpr quint8 SetBaudRate = 1, SetDataSize = 2, SetParity = 3, SetStopSize = 4, SetControl = 5;
constexpr quint8 ServerOffset = 100; // a server's answer to a command
constexpr quint8 DtrOn = 8, DtrOff = 9, RtsOn = 11, RtsOff = 12;
} // namespace Telnet

struct NetText {
    Q_DECLARE_TR_FUNCTIONS(NetText)
};

QByteArray Bytes(std::initializer_list<quint8> bytes) {
    QByteArray out;
    for (quint8 b : bytes)
        out.append(char(b));
    return out;
}

QByteArray Escaped(const char* data, qint64 size) {
    QByteArray out;
    out.reserve(size + 2);
    for (qint64 i = 0; i < size; ++i) {
        out.append(data[i]);
        if (quint8(data[i]) == Telnet::Iac) out.append(char(Telnet::Iac));
    }
    return out;
}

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

// A Com Port Control command: IAC SB COM-PORT-OPTION command value IAC SE.
QByteArray Command(quint8 command, const QByteArray& value) {
    QByteArray bytes = Bytes({Telnet::Iac, Telnet::Sb, Telnet::ComPort, command});
    bytes += Escaped(value.constData(), value.size());
    bytes.append(char(Telnet::Iac)).append(char(Telnet::Se));
    return bytes;
}

} // namespace

QString NetAddress::name() const {
    const QString scheme = kind == Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    const QString shownHost = host.contains(u':') ? u'[' + host + u']' : host;
    return QStringLiteral("%1://%2:%3").arg(scheme, shownHost).arg(port);
}

bool IsNetPortName(const QString& name) {
    return name.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive);
}

std::optional<NetAddress> ParseNetAddress(const QString& name, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<NetAddress> {
        if (error) *error = why.arg(name);
        return std::nullopt;
    };
    if (!IsNetPortName(name))
        return fail(NetText::tr("端口名 %1 不是网络端口（应为 tcp://主机:端口 或 rfc2217://主机:端口）"));
    NetAddress address;
    address.kind = name.startsWith(QLatin1String("rfc2217://"), Qt::CaseInsensitive) ? NetAddress::Rfc2217
                                                                                     : NetAddress::Raw;
    const QString rest = name.mid(name.indexOf(QLatin1String("://")) + 3);
    QString portText;
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0) return fail(NetText::tr("端口名 %1 中的 IPv6 地址缺少右方括号"));
        address.host = rest.mid(1, close - 1);
        QHostAddress ip;
        if (!ip.setAddress(address.host) || ip.protocol() != QAbstractSocket::IPv6Protocol)
            return fail(NetText::tr("端口名 %1 中方括号内不是有效的 IPv6 地址"));
        if (rest.mid(close + 1, 1) != QLatin1String(":"))
            return fail(NetText::tr("端口名 %1 缺少端口号（应为 tcp://主机:端口 或 rfc2217://主机:端口）"));
        portText = rest.mid(close + 2);
    } else {
        const qsizetype colon = rest.lastIndexOf(u':');
        if (colon < 0)
            return fail(NetText::tr("端口名 %1 缺少端口号（应为 tcp://主机:端口 或 rfc2217://主机:端口）"));
        address.host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (address.host.contains(u':'))
            return fail(NetText::tr("端口名 %1 中的 IPv6 地址须写在方括号中，如 tcp://[2001:db8::20]:4001"));
        static const QRegularExpression hostName(
            QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*\\.?$"));
        if (address.host.isEmpty()) return fail(NetText::tr("端口名 %1 缺少主机名或地址"));
        if (!hostName.match(address.host).hasMatch()) return fail(NetText::tr("端口名 %1 中的主机名无效"));
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        return fail(NetText::tr("端口名 %1 中的端口号须是 1 到 65535 之间的数"));
    address.port = quint16(port);
    return address;
}

std::optional<NetAddress> NetAddressOf(const QString& name, PortProblem* problem) {
    QString error;
    auto address = ParseNetAddress(name, &error);
    if (!address && problem) {
        problem->kind = PortProblem::BadAddress;
        problem->device = name;
        problem->detail = error;
    }
    return address;
}

int NetSerialDevice::ConnectTimeoutMs() {
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KRT6080E_CONNECT_TIMEOUT", &ok);
    return ok && ms >= 1 && ms <= 600000 ? ms : 3000;
}

NetSerialDevice::NetSerialDevice(NetAddress address, QObject* parent)
    : QIODevice(parent), address_(std::move(address)), socket_(new QTcpSocket(this)) {}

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
    parse_ = Parse::Data;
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
    const char parity = char(line.parity == 1 ? 2 : line.parity == 2 ? 3 : 1);
    const QString parityText = line.parity == 1   ? NetText::tr("奇校验")
                               : line.parity == 2 ? NetText::tr("偶校验")
                                                  : NetText::tr("无校验");
    settings_ = {
        Setting{Telnet::SetBaudRate,
                Bytes({quint8(baud >> 24), quint8(baud >> 16), quint8(baud >> 8), quint8(baud)}),
                NetText::tr("波特率 %1").arg(line.baud)},
        Setting{Telnet::SetDataSize, QByteArray(1, char(8)), NetText::tr("数据位 8")},
        Setting{Telnet::SetParity, QByteArray(1, parity), parityText},
        Setting{Telnet::SetStopSize, QByteArray(1, char(line.stopBits == 2 ? 2 : 1)),
                NetText::tr("停止位 %1").arg(line.stopBits)},
    };
    // One segment for all four: a server that answers each in a write of its own would otherwise
    // hold the later answers back until this side acknowledges the first (Nagle against delayed ACK).
    QByteArray commands;
    for (const Setting& setting : std::as_const(settings_))
        commands += Command(setting.command, setting.value);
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
    sendRaw(Command(Telnet::SetControl, QByteArray(1, char(dtr ? Telnet::DtrOn : Telnet::DtrOff))) +
            Command(Telnet::SetControl, QByteArray(1, char(rts ? Telnet::RtsOn : Telnet::RtsOff))));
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
    const QByteArray bytes = socket_->isOpen() ? socket_->readAll() : QByteArray();
    heardBytes_ += bytes.size();
    acknowledgeAtOnce();
    const qsizetype before = data_.size();
    if (address_.kind == NetAddress::Raw)
        data_ += bytes;
    else
        for (char byte : bytes)
            take(byte);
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

void NetSerialDevice::take(char byte) {
    const quint8 b = quint8(byte);
    switch (parse_) {
    case Parse::Data:
        if (b == Telnet::Iac)
            parse_ = Parse::Iac;
        else
            data_.append(byte);
        break;
    case Parse::Iac:
        if (b == Telnet::Iac) {
            data_.append(byte);
            parse_ = Parse::Data;
        } else if (b >= Telnet::Will) {
            verb_ = b;
            parse_ = Parse::Option;
        } else if (b == Telnet::Sb) {
            sub_.clear();
            parse_ = Parse::Sub;
        } else {
            parse_ = Parse::Data; // NOP, go-ahead and the other two-byte commands
        }
        break;
    case Parse::Option:
        option(verb_, b);
        parse_ = Parse::Data;
        break;
    case Parse::Sub:
        if (b == Telnet::Iac)
            parse_ = Parse::SubIac;
        else
            sub_.append(byte);
        break;
    case Parse::SubIac:
        if (b == Telnet::Iac) {
            sub_.append(byte);
            parse_ = Parse::Sub;
        } else {
            if (b == Telnet::Se) subnegotiation();
            parse_ = Parse::Data;
        }
        break;
    }
}

void NetSerialDevice::option(quint8 verb, quint8 opt) {
    const bool ours = opt == Telnet::Binary || opt == Telnet::SuppressGoAhead || opt == Telnet::ComPort;
    const auto reply = [this](quint8 answer, quint8 o) { sendRaw(Bytes({Telnet::Iac, answer, o})); };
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

void NetSerialDevice::subnegotiation() {
    if (sub_.size() < 2 || quint8(sub_[0]) != Telnet::ComPort) return;
    const quint8 command = quint8(sub_[1]);
    if (command <= Telnet::ServerOffset) return;
    for (Setting& s : settings_)
        if (s.command + Telnet::ServerOffset == command && !s.confirmed) {
            s.confirmed = true;
            s.answer = sub_.mid(2);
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
        address_.kind == NetAddress::Rfc2217 ? Escaped(data, size) : QByteArray(data, size);
    if (socket_->write(bytes) != bytes.size()) return -1;
    socket_->flush();
    return size;
}
