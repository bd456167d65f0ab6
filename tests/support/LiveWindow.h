// The main window in real time, on the Qt Serial Port backend: the port map is set for as long as the
// window lives (the window reads it at load and whenever a port opens), and message texts and
// questions are captured (every question answered yes).
#pragma once

#include "ui/main/frmMain.h"

#include <QString>
#include <QStringList>

// Sets KRT6080E_PORTS, the whole port map ("1=/dev/pts/3,3=/tmp/link").
void MapPorts(const QString& portMap);

class LiveWindow {
    struct MappedPorts {
        explicit MappedPorts(const QString& portMap) { MapPorts(portMap); }
        ~MappedPorts() { MapPorts(QString()); }
    } mappedPorts_; // first: the window lists the ports when it loads

public:
    explicit LiveWindow(const QString& portMap);

    QStringList messages;
    QStringList questions; // each answered yes
    frmMain w;

    // Opens COM<port> at rate through the port panel and sets station 1; true when the port opened.
    bool open(const QString& rate = QStringLiteral("9600"), int port = 1);
};
