/*
 * Turns a network port's name into scheme, host and port number, and writes these back as a name.
 * ParseNetAddress stops at the first check that fails, with one message that quotes the whole
 * name. NetAddressOf runs the same parse for callers that report a PortProblem instead of a text.
 */
#include "serial/NetAddress.h"

#include <QHostAddress>
#include <QRegularExpression>

QString NetAddress::name() const {
    const QString scheme = kind == Rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp");
    // The parser takes the brackets off an IPv6 host; without them its last group and the port
    // would run together.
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
        // For [::1]:4001 the bracket closes at index 4, so the host is ::1, the colon is expected
        // at 5 and the port text starts at 6.
        address.host = rest.mid(1, close - 1);
        QHostAddress ip;
        if (!ip.setAddress(address.host) || ip.protocol() != QAbstractSocket::IPv6Protocol)
            return fail(NetText::tr("端口名 %1 中方括号内不是有效的 IPv6 地址"));
        if (rest.mid(close + 1, 1) != QLatin1String(":"))
            return fail(NetText::tr("端口名 %1 缺少端口号（应为 tcp://主机:端口 或 rfc2217://主机:端口）"));
        portText = rest.mid(close + 2);
    } else {
        // Split at the last colon, so that 2001:db8::20:4001 leaves colons in the host and gets
        // the message about brackets.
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
    // toInt gives 0 for what it cannot read but takes +80 as 80, so the pattern has to admit
    // digits only; 99999 fits the pattern and fails the range.
    const int port = portText.toInt();
    if (!digits.match(portText).hasMatch() || port < 1 || port > 65535)
        return fail(NetText::tr("端口名 %1 中的端口号须是 1 到 65535 之间的数"));
    address.port = quint16(port);
    return address;
}

// problem is written on failure only, and may be null.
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
