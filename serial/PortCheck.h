// Why a serial device does not open, in a form the window and the command-line tool both show: the
// kind of failure, what was found about it (the owning group, the program that holds it), and the
// texts that name the device, the reason and the fix.
#pragma once

#include "serial/PortMap.h"

#include <QSerialPort>
#include <QString>
#include <optional>

struct PortProblem {
    enum Kind {
        Missing,    // no such device
        Permission, // this user may not open it
        Busy,       // another program holds it open, or has it locked
        Exclusive,  // in exclusive mode with no program found holding it (one killed may have left it so)
        Failed,     // the device exists and refused: an I/O error, not a serial device, ...
        UnsupportedRate, // the rate has no code in the baud-rate table, or the device refuses it
        // A port behind a network serial server (tcp://, rfc2217://):
        BadAddress,     // the port name does not parse (detail says why)
        HostNotFound,   // the host name does not resolve
        Refused,        // nothing listens at that address
        ConnectTimeout, // no connection within timeoutMs
        Dropped,        // the server closed the connection, at once or later
        NotRfc2217,     // an rfc2217:// port whose server does not take the Com Port option
        SettingRefused, // the server refused a line setting or did not confirm it
    };
    Kind kind = Failed;
    QString device;
    QString detail; // the system's own error text, when there is one

    // Permission: who owns the device, and what this user lacks.
    QString owner, group;
    bool groupMayReadWrite = false; // joining the group would be enough
    bool joinedNotActive = false;   // the user is in the group, but not in this login session
    bool inDialout = false;         // the user's account has the group dialout already
    QString user;

    QString holder; // Busy: "ModemManager (进程 812)", empty when it cannot be found
    // Busy with no holder: the lock file in the way (its owner in owner), which this user cannot
    // take over, as after a program run by another user (often with sudo) was killed.
    QString lockFile;
    int rate = 0; // UnsupportedRate

    int timeoutMs = 0;  // ConnectTimeout
    QString serverText; // Dropped: what the server wrote before it closed, when it was text
    QString setting;    // SettingRefused: the setting asked for
};

// True for the slave side of a pseudo-terminal.
bool IsPseudoTerminal(const QString& device);

// How long the device's adapter may hold bytes it has received before handing them on: a USB
// adapter's latency timer (its own setting where the driver shows one, else the usual 16 ms), 0 for
// a pseudo-terminal or a UART on the board. A device the system says nothing about counts as an
// adapter.
int AdapterLatencyMs(const QString& device, const SystemRoots& roots = {});

// Another process that has the device open, found through the process tree: "name (进程 pid)", empty
// when none can be seen. Processes of other users are hidden from an ordinary user. With
// skipPtyServers, a process that also holds a pseudo-terminal master (/dev/ptmx) is passed over: it is
// the simulator, socat or a terminal that serves the pseudo-terminal, not another reader of it.
QString DeviceHolder(const QString& device, const SystemRoots& roots = {}, bool skipPtyServers = false);

// What can be told without opening the device: missing, not permitted, held by another process (a
// pseudo-terminal is exempt: the program that serves it holds its slave end by design).
std::optional<PortProblem> ProblemBeforeOpen(const QString& device, const SystemRoots& roots = {});

// Opens serial for reading and writing; a lock file abandoned empty by a killed program (which would
// refuse every later open) is removed and the open tried once more.
bool OpenSerialPort(QSerialPort& serial);

// Why the open of serial on device failed, from its error and one more look at the device.
PortProblem ProblemAfterFailedOpen(const QString& device, const QSerialPort& serial,
                                   const SystemRoots& roots = {});

// Whether device opens as a serial port, and why not: tries it and closes it again (a serial server's
// address: connects to it).
std::optional<PortProblem> CheckPort(const QString& device, const SystemRoots& roots = {});

PortProblem UnsupportedRateProblem(const QString& device, int rate);

// One line for a tooltip: the device and the reason.
QString ProblemSummary(const PortProblem& problem);
// The message: the port, the device, the reason and what to do.
QString ProblemMessage(const QString& portName, const PortProblem& problem);
// The same for a port that was open and has gone away.
QString LostMessage(const QString& portName, const PortProblem& problem);

// When no port can be listed: what was found and why it could not be used (phantom ttyS slots, mapped
// devices that do not exist), in one line; empty when nothing was found at all.
QString NothingUsableFound(const PortScan& scan);

// What of the user's port file or of KRT6080E_PORTS was not taken, for a message: the file that was
// not read, and at most a screenful of the lines and entries that were not; empty when all were.
QString PortsFileMessage(const PortScan& scan);
