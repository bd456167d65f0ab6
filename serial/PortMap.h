// COM numbers name serial ports everywhere. On Windows COMn is the port itself; elsewhere a map
// resolves a number to a device node.
#pragma once

#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Where the system's device, sysfs and process trees are; tests give made-up trees.
struct SystemRoots {
    QString dev = QStringLiteral("/dev");
    QString sys = QStringLiteral("/sys");
    QString proc = QStringLiteral("/proc");
};

// A line of the user's port file that was not taken.
struct PortsFileProblem {
    int line = 0;    // from 1
    QString text;    // the line as written
    QString problem; // why it was not taken
};

struct PortsFile {
    QMap<int, QString> ports;
    QList<PortsFileProblem> problems;
};

// The user's port file: "COM3=/dev/serial/by-id/..." lines, "#" comment lines and blank lines. A line
// that is not one of these is named in problems and skipped; the rest is kept.
PortsFile ParsePortsFile(const QByteArray& content);

// The user's port file, beside the settings file: ports.conf in the settings folder. The tool reads
// it and never writes it.
QString UserPortsFilePath();

// The user's port file as read: its bytes, or why it was not read. Only a regular file of at most
// MaxPortsFileBytes is read: a FIFO would block the reader, a device node would never end.
inline constexpr qint64 MaxPortsFileBytes = 256 * 1024;
struct PortsFileRead {
    bool exists = false; // false: there is no file, which is no problem
    QByteArray content;
    QString failure; // why an existing file was not read, empty when it was
};
PortsFileRead ReadPortsFile(const QString& path);

struct PortScan {
    QMap<int, QString> ports;
    QStringList phantoms;     // ttyS nodes without a UART behind them: not numbered
    QString portsFile;        // the user's port file, empty when there is none
    QString portsFileFailure; // why the port file was not read at all
    QList<PortsFileProblem> portsFileProblems;
    QStringList portListRejects; // pieces of KRT6080E_PORTS that are not number=path
};

// KRT6080E_PORTS when it is set (even empty): then it is the whole map and no other port exists.
std::optional<QString> PortListFromEnvironment();

// The whole map: KRT6080E_PORTS ("1=/dev/pts/3,5=/dev/ttyUSB0") when it is set. Otherwise the user's
// port file, then the settings section "Ports" (key COM5, value /dev/ttyUSB0) for numbers the file
// leaves free, and the numbers left over, in ascending order, for the present ttyS*, ttyUSB* and
// ttyACM* nodes (in that family order). A node some entry already names, directly or through a
// link such as /dev/serial/by-id/..., takes no second number.
PortScan ScanPorts(const SystemRoots& roots = {});
QMap<int, QString> PortMap(const SystemRoots& roots = {});

// "1=/dev/pts/3,5=/dev/ttyUSB0" to a map; pieces that are not number=path are skipped, and named in
// rejects when it is given.
QMap<int, QString> ParsePortList(const QString& text, QStringList* rejects = nullptr);

// True when the serial node name of the device folder has hardware behind it: ttyUSB and ttyACM
// always; ttyS when the kernel knows a UART type for it.
bool IsPresentSerialNode(const QString& name, const SystemRoots& roots = {});

// The device that port number port names, empty when there is none.
QString DeviceForPort(int port, const SystemRoots& roots = {});
// The same from a scan already made.
QString DeviceForPort(int port, const PortScan& scan);
