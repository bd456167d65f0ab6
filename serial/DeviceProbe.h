// What the system tells about a serial device without the serial library: whether it is a
// pseudo-terminal, its adapter's latency, who holds it or its lock file, and why an open is refused.
#pragma once

#include "serial/PortMap.h"
#include "serial/PortProblem.h"

#include <QString>
#include <QStringList>
#include <optional>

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

// Where a serial lock file of device may stand (LCK..ttyUSB0, LCK..pts_3), in the usual lock folders.
QStringList LockFilePaths(const QString& device);

// What can be told without opening the device: missing, not permitted, held by another process (a
// pseudo-terminal is exempt: the program that serves it holds its slave end by design).
std::optional<PortProblem> ProblemBeforeOpen(const QString& device, const SystemRoots& roots = {});

// Why an open the serial library reported as not permitted was refused, from one more open of the
// device: only a lock file in the way, exclusive mode (with the program holding it, when one is
// found), or the system's own error. Nothing where the system cannot be asked.
std::optional<PortProblem> ProblemOfRefusedOpen(const QString& device, const SystemRoots& roots = {});
