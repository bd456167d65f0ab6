// COM numbers name serial ports everywhere. On Windows COMn is the port itself; elsewhere a map
// resolves a number to a device node.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The whole map: KRT6080E_PORTS ("1=/dev/pts/3,5=/dev/ttyUSB0") when it is set, else the settings
// section "Ports" (key COM5, value /dev/ttyUSB0) first and the numbers left over, in ascending order,
// for the existing ttyS*, ttyUSB* and ttyACM* nodes of devDir.
QMap<int, QString> PortMap(const QString& devDir = QStringLiteral("/dev"));

// "1=/dev/pts/3,5=/dev/ttyUSB0" to a map; pieces that are not number=path are skipped.
QMap<int, QString> ParsePortList(const QString& text);

// The device that port number port names, empty when there is none.
QString DeviceForPort(int port);
