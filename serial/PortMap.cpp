#include "serial/PortMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace {

constexpr int HighestPort = 255;

QStringList NodesOf(const QDir& dev, const QString& prefix) {
    QStringList nodes;
    const QRegularExpression pattern(QStringLiteral("^%1(\\d+)$").arg(prefix));
    for (const QString& name : dev.entryList(QDir::System | QDir::Files)) {
        if (pattern.match(name).hasMatch()) nodes.append(dev.filePath(name));
    }
    std::sort(nodes.begin(), nodes.end(), [&](const QString& a, const QString& b) {
        return pattern.match(QFileInfo(a).fileName()).captured(1).toInt() <
               pattern.match(QFileInfo(b).fileName()).captured(1).toInt();
    });
    return nodes;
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
    QStringList nodes;
    const QDir dev(devDir);
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"})
        nodes += NodesOf(dev, QString::fromLatin1(prefix));
    int port = 1;
    for (const QString& node : nodes) {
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
