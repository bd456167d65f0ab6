// Opening a serial device, and why an open failed.
#pragma once

#include "serial/PortMap.h"
#include "serial/PortProblem.h"

#include <QSerialPort>
#include <QString>
#include <optional>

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
