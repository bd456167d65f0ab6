// A made-up system tree in a temporary folder: device nodes (plain files) under dev/, the kernel's
// view of serial ports under sys/, processes and their open files under proc/.
#pragma once

#include "serial/PortMap.h"

#include <QString>
#include <QTemporaryDir>

class FakeSystem {
public:
    FakeSystem();
    bool isValid() const { return dir_.isValid(); }
    SystemRoots roots() const;
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    // dev/name; returns its path.
    QString addNode(const QString& name);
    // sys/class/tty/name/type with the UART type (0: no UART).
    void setUartType(const QString& name, int type);
    // sys/class/tty/name/device/driver as a link to a driver folder called driver.
    void setDriver(const QString& name, const QString& driver);
    // sys/class/tty/name/device/subsystem as a link to the bus folder called bus, with the
    // driver's latency_timer file when latency is given.
    void setSubsystem(const QString& name, const QString& bus, const QString& latency = {});
    // A link in dev/ (relative "serial/by-id/usb-...") to target; returns the link's path.
    QString addLink(const QString& relative, const QString& target);
    // proc/pid with the program name and an open file descriptor on target.
    void addProcess(int pid, const QString& name, const QString& target);

private:
    QTemporaryDir dir_;
};
