#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>
#include <tuple>

namespace {

constexpr int HighestPort = 255;

// The serial nodes of a folder in the order Wine numbers them: ttyS*, then ttyUSB*, then ttyACM*, each
// family by number. One listing of the folder serves all three.
QStringList SerialNodes(const QDir& dev) {
    static const QStringList families{QStringLiteral("ttyS"), QStringLiteral("ttyUSB"),
                                      QStringLiteral("ttyACM")};
    static const QRegularExpression pattern(QStringLiteral("^(ttyS|ttyUSB|ttyACM)(\\d+)$"));
    struct Node {
        qsizetype family;
        int number;
        QString path;
    };
    QList<Node> nodes;
    for (const QString& name : dev.entryList(QDir::System | QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            nodes.append(
                {families.indexOf(match.captured(1)), match.captured(2).toInt(), dev.filePath(name)});
    }
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return std::tie(a.family, a.number) < std::tie(b.family, b.number);
    });
    QStringList paths;
    for (const Node& node : nodes)
        paths.append(node.path);
    return paths;
}

QString ApplicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("krt6080e") : name;
}

} // namespace

QMap<int, QString> ParsePortList(const QString& text) {
    QMap<int, QString> map;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals <= 0) continue;
        bool ok = false;
        const int port = piece.left(equals).trimmed().toInt(&ok);
        const QString device = piece.mid(equals + 1).trimmed();
        if (ok && port >= 1 && port <= HighestPort && !device.isEmpty()) map.insert(port, device);
    }
    return map;
}

QMap<int, QString> PortMap(const QString& devDir) {
    if (qEnvironmentVariableIsSet("KRT6080E_PORTS"))
        return ParsePortList(qEnvironmentVariable("KRT6080E_PORTS"));

    QMap<int, QString> map;
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, ApplicationName(), ApplicationName());
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        bool ok = false;
        const int port =
            key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) ? key.mid(3).toInt(&ok) : 0;
        const QString device = settings.value(key).toString().trimmed();
        if (ok && port >= 1 && port <= HighestPort && !device.isEmpty()) map.insert(port, device);
    }
    settings.endGroup();

    const QList<QString> taken = map.values();
    int port = 1;
    for (const QString& node : SerialNodes(QDir(devDir))) {
        if (taken.contains(node)) continue;
        while (map.contains(port))
            ++port;
        if (port > HighestPort) break;
        map.insert(port, node);
    }
    return map;
}

QString DeviceForPort(int port) {
#ifdef Q_OS_WIN
    return port >= 1 ? QStringLiteral("COM%1").arg(port) : QString();
#else
    return PortMap().value(port);
#endif
}
