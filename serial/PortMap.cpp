/*
 * Decides which device stands behind each COM number and notes the entries it had to leave out.
 * KRT6080E_PORTS, when set, is the whole answer; otherwise ScanPorts fills one map from
 * ports.conf, then the Ports group of the settings, then the serial nodes in the device folder,
 * and a number once given is not given again. The parsers go on after a bad entry and collect it
 * for the caller to show. Nothing is cached: each scan reads its sources anew.
 */
#include "serial/PortMap.h"

#include "record/SettingsFile.h"
#include "serial/NetAddress.h"
#include "serial/PortText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <algorithm>
#include <tuple>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

constexpr int HighestPort = 255;

bool ValidPort(int port) {
    return port >= 1 && port <= HighestPort;
}

// The UART type the kernel reports through an ioctl; used only where sysfs says nothing.
bool KernelKnowsUartType(const QString& device) {
#ifdef Q_OS_LINUX
    // O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the port from
    // becoming the program's controlling terminal.
    const int fd =
        ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
#else
    Q_UNUSED(device);
    return true;
#endif
}

// The serial nodes of a folder in the order Wine numbers them: ttyS*, then ttyUSB*, then ttyACM*, each
// family by number. One listing of the folder serves all three.
void SerialNodes(const SystemRoots& roots, QStringList& present, QStringList& phantoms) {
    static const QStringList families{QStringLiteral("ttyS"), QStringLiteral("ttyUSB"),
                                      QStringLiteral("ttyACM")};
    static const QRegularExpression pattern(QStringLiteral("^(ttyS|ttyUSB|ttyACM)(\\d+)$"));
    struct Node {
        qsizetype family;
        int number;
        QString name;
    };
    QList<Node> nodes;
    for (const QString& name : QDir(roots.dev).entryList(QDir::System | QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            nodes.append({families.indexOf(match.captured(1)), match.captured(2).toInt(), name});
    }
    // Compared as numbers, so ttyS2 comes before ttyS10; by name they would be the other way
    // round.
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) {
        return std::tie(a.family, a.number) < std::tie(b.family, b.number);
    });
    for (const Node& node : nodes)
        (IsPresentSerialNode(node.name, roots) ? present : phantoms)
            .append(QDir(roots.dev).filePath(node.name));
}

// Resolves links, so that two paths to one device compare equal. A path that does not exist has no
// canonical form and stands for itself, as an unplugged device does.
QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

} // namespace

bool IsPresentSerialNode(const QString& name, const SystemRoots& roots) {
    if (!name.startsWith(QLatin1String("ttyS"))) return true;
    // The kernel makes a ttyS node for every legacy UART slot; a slot without hardware has type 0.
    const QString sysDir = roots.sys + QStringLiteral("/class/tty/") + name;
    // A type that can be read decides ahead of the driver: a UART of type 4 on serial8250 is
    // present. Text that is no number reads as 0, so absent.
    QFile type(sysDir + QStringLiteral("/type"));
    if (type.open(QIODevice::ReadOnly)) return type.readAll().trimmed().toInt() != 0;
    // Without a type, a driver other than the generic serial8250 means that real hardware claimed
    // the port.
    const QFileInfo driver(sysDir + QStringLiteral("/device/driver"));
    if (driver.isSymLink())
        return QFileInfo(driver.symLinkTarget()).fileName() != QLatin1String("serial8250");
    // sysfs knows the node but names no driver, so it counts as empty; the ioctl is left for
    // systems where sysfs has no entry at all.
    if (QFileInfo::exists(sysDir)) return false;
    return KernelKnowsUartType(QDir(roots.dev).filePath(name));
}

// The checks on a line run in a fixed order and only the first that fails is reported, so
// COM300=foo is told about its number and not about its path.
PortsFile ParsePortsFile(const QByteArray& content) {
    static const QRegularExpression entry(QStringLiteral("^COM(\\d+)\\s*=\\s*(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    PortsFile file;
    QHash<int, int> lineOfPort;
    const QList<QByteArray> lines = content.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i + 1);
        const QString text = QString::fromUtf8(lines[i]).trimmed();
        if (text.isEmpty() || text.startsWith(u'#') ||
            text.compare(QLatin1String("[Ports]"), Qt::CaseInsensitive) == 0)
            continue;
        const auto reject = [&](const QString& problem) {
            file.problems.append({lineNumber, text, problem});
        };
        const QRegularExpressionMatch match = entry.match(text);
        if (!match.hasMatch()) {
            reject(PortText::tr("不是“COM编号=设备路径”的形式"));
            continue;
        }
        bool ok = false;
        const int port = match.captured(1).toInt(&ok);
        QString device = match.captured(2);
        // One pair of quotes around the path is taken off. It takes two characters at least, or a
        // lone quote would count as both ends; a quote still left is rejected below.
        if (device.size() >= 2 && device.startsWith(u'"') && device.endsWith(u'"'))
            device = device.mid(1, device.size() - 2);
        if (!ok || !ValidPort(port)) {
            reject(PortText::tr("COM编号须在 1 到 %1 之间").arg(HighestPort));
        } else if (device.contains(u'"')) {
            reject(PortText::tr("设备路径中有多余的引号"));
        } else if (QString netError; IsNetPortName(device) && !ParseNetAddress(device, &netError)) {
            reject(netError);
        } else if (!IsNetPortName(device) && !device.startsWith(u'/')) {
            reject(PortText::tr("设备路径须以 / 开头"));
        } else if (lineOfPort.contains(port)) {
            reject(PortText::tr("COM%1 已在第 %2 行给出").arg(port).arg(lineOfPort.value(port)));
        } else {
            // Only an accepted line claims its number: after a rejected COM3=foo, a later
            // COM3=/dev/ttyUSB0 still counts.
            lineOfPort.insert(port, lineNumber);
            file.ports.insert(port, device);
        }
    }
    return file;
}

QString UserPortsFilePath() {
    const QSettings settings = UserSettingsFile();
    return QFileInfo(settings.fileName()).absolutePath() + QStringLiteral("/ports.conf");
}

// Numbers stand bare here, as in 3=/dev/ttyUSB0,4=/dev/ttyS0; COM3=/dev/ttyUSB0 is rejected, since
// toInt reads no letters.
QMap<int, QString> ParsePortList(const QString& text, QStringList* rejects) {
    QMap<int, QString> map;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts)) {
        // The first equals sign splits, so a device may contain more of them. A piece without one
        // leaves ok false and is rejected whole, unless it is blank.
        const qsizetype equals = piece.indexOf(u'=');
        bool ok = false;
        const int port = equals > 0 ? piece.left(equals).trimmed().toInt(&ok) : 0;
        const QString device = piece.mid(equals + 1).trimmed();
        if (ok && ValidPort(port) && !device.isEmpty() && map.contains(port)) {
            // The first stays, as in ports.conf; the later one is named, not silently taken.
            if (rejects)
                rejects->append(
                    PortText::tr("%1（COM%2 已在前面给出）").arg(piece.trimmed(), QString::number(port)));
        } else if (ok && ValidPort(port) && !device.isEmpty())
            map.insert(port, device);
        else if (rejects && !piece.trimmed().isEmpty())
            rejects->append(piece.trimmed());
    }
    return map;
}

// A missing file is no failure: exists stays false and failure is not set. Whatever is there but
// cannot be used comes back with exists true and the reason in failure.
PortsFileRead ReadPortsFile(const QString& path) {
    PortsFileRead read;
    const auto fail = [&](const QString& why) {
        read.failure = why;
        return read;
    };
#ifdef Q_OS_UNIX
    // stat() follows links: what is judged is what an open would reach.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // Saved first, as the Qt calls that follow may change errno.
        const int error = errno;
        // A link that leads nowhere fails stat() yet is there itself, so it is reported rather
        // than taken for a missing file.
        read.exists = QFileInfo(path).isSymLink();
        if (!read.exists) return read;
        return fail(error == ELOOP ? QCoreApplication::translate("PortMap", "是循环的链接")
                                   : QCoreApplication::translate("PortMap", "是链接，所指的 %1 不存在")
                                         .arg(QFileInfo(path).symLinkTarget()));
    }
    read.exists = true;
    if (S_ISDIR(info.st_mode)) return fail(QCoreApplication::translate("PortMap", "是文件夹，不是文件"));
    // Found before the open, which would wait on a pipe until a writer came.
    if (S_ISFIFO(info.st_mode))
        return fail(QCoreApplication::translate("PortMap", "是命名管道（FIFO），不是文件"));
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return fail(QCoreApplication::translate("PortMap", "是设备 %1，不是文件")
                        .arg(QFileInfo(path).canonicalFilePath()));
    if (!S_ISREG(info.st_mode)) return fail(QCoreApplication::translate("PortMap", "不是普通文件"));
    const qint64 size = info.st_size;
#else
    const QFileInfo info(path);
    read.exists = info.exists() || info.isSymLink();
    if (!read.exists) return read;
    if (info.isDir()) return fail(QCoreApplication::translate("PortMap", "是文件夹，不是文件"));
    if (!info.isFile()) return fail(QCoreApplication::translate("PortMap", "不是普通文件"));
    const qint64 size = info.size();
#endif
    if (size > MaxPortsFileBytes)
        return fail(QCoreApplication::translate("PortMap", "有 %1 字节，超过 %2 KiB 的上限")
                        .arg(size)
                        .arg(MaxPortsFileBytes / 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QCoreApplication::translate("PortMap", "无法读取（%1）").arg(file.errorString()));
    // Read to the cap only, should the file have grown since.
    read.content = file.read(MaxPortsFileBytes + 1);
    // The one byte asked for beyond the cap tells a file of exactly the cap, which is accepted,
    // from a longer one.
    if (read.content.size() > MaxPortsFileBytes)
        return fail(
            QCoreApplication::translate("PortMap", "超过 %1 KiB 的上限").arg(MaxPortsFileBytes / 1024));
    return read;
}

std::optional<QString> PortListFromEnvironment() {
    // A variable that is set but empty still counts, and the scan then has no ports at all.
    if (!qEnvironmentVariableIsSet("KRT6080E_PORTS")) return std::nullopt;
    return qEnvironmentVariable("KRT6080E_PORTS");
}

PortScan ScanPorts(const SystemRoots& roots) {
    PortScan scan;
    if (const auto list = PortListFromEnvironment()) {
        scan.ports = ParsePortList(*list, &scan.portListRejects);
        return scan;
    }

    const QString userFile = UserPortsFilePath();
    if (const PortsFileRead read = ReadPortsFile(userFile); read.exists) {
        scan.portsFile = userFile;
        scan.portsFileFailure = read.failure;
        PortsFile parsed = ParsePortsFile(read.content);
        scan.ports = parsed.ports;
        scan.portsFileProblems = parsed.problems;
    }

    QSettings settings = UserSettingsFile();
    settings.beginGroup(QStringLiteral("Ports"));
    for (const QString& key : settings.childKeys()) {
        bool ok = false;
        const int port =
            key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive) ? key.mid(3).toInt(&ok) : 0;
        const QString device = settings.value(key).toString().trimmed();
        if (ok && ValidPort(port) && !device.isEmpty() && !scan.ports.contains(port))
            scan.ports.insert(port, device);
    }
    settings.endGroup();

    // Compared by canonical path: if COM5 is given as a link to /dev/ttyUSB0, that node does not
    // get a second number.
    QSet<QString> taken;
    for (const QString& device : std::as_const(scan.ports))
        taken.insert(Canonical(device));
    QStringList present;
    SerialNodes(roots, present, scan.phantoms);
    int port = 1;
    for (const QString& node : std::as_const(present)) {
        if (taken.contains(Canonical(node))) continue;
        // port only moves up: with 1 and 3 already given, the first two nodes not yet taken become
        // COM2 and COM4.
        while (scan.ports.contains(port))
            ++port;
        if (port > HighestPort) break;
        scan.ports.insert(port, node);
    }
    return scan;
}

QMap<int, QString> PortMap(const SystemRoots& roots) {
    return ScanPorts(roots).ports;
}

QString DeviceForPort(int port, const PortScan& scan) {
#ifdef Q_OS_WIN
    Q_UNUSED(scan);
    // Windows names the device by its number, so no scan is needed and HighestPort does not apply.
    return port >= 1 ? QStringLiteral("COM%1").arg(port) : QString();
#else
    return scan.ports.value(port);
#endif
}

QString DeviceForPort(int port, const SystemRoots& roots) {
#ifdef Q_OS_WIN
    return DeviceForPort(port, PortScan{});
#else
    // Scans on each call; to look up several ports, scan once and use the overload that takes a
    // PortScan.
    return DeviceForPort(port, ScanPorts(roots));
#endif
}
