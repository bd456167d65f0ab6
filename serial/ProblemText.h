// The texts that name a port's problem to the user: the device, the reason and the fix.
#pragma once

#include "serial/PortMap.h"
#include "serial/PortProblem.h"

#include <QString>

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
