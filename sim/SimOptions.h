// The command line of krt6080e-sim.
#pragma once

#include "sim/LineFaults.h"
#include "sim/SimModule.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct SimOptions {
    QString link;    // a symbolic link to make to the device, when not empty
    QString tcpHost; // --tcp: serve over TCP on tcpHost:tcpPort instead of a pseudo-terminal
    quint16 tcpPort = 0;
    SimSettings settings;        // speed at power-up, and the station of a single module
    QList<int> stations;         // every module's station, in the order given (at least one)
    QList<int> faults;           // channels with an open sensor
    std::optional<quint32> seed; // none: a new one every run
    LineFaults line;             // how the line misbehaves
    bool verbose = false;        // log every frame on standard error
    bool help = false;
    bool version = false;
};

// The arguments after the program name. Empty, with the reason in error, when one is not understood.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error);
QString SimUsage();
// "krt6080e-sim 1.0": the version text the tool and the command-line tool print as well.
QString SimVersion();
