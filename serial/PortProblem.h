// Why a serial device does not open, in a form the window and the command-line tool both show: the
// kind of failure and what was found about it (the owning group, the program that holds it).
#pragma once

#include <QString>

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
