// The address of a network serial server's port, as the user writes it: tcp://HOST:PORT for raw
// bytes, rfc2217://HOST:PORT for Telnet with the Com Port Control option.
#pragma once

#include "serial/PortProblem.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

// The translation context of the network ports' texts.
struct NetText {
    Q_DECLARE_TR_FUNCTIONS(NetText)
};

struct NetAddress {
    enum Kind { Raw, Rfc2217 };
    Kind kind = Raw;
    QString host; // without the brackets of an IPv6 address
    quint16 port = 0;

    // The port name as the user writes it: tcp://HOST:PORT, rfc2217://[::1]:PORT.
    QString name() const;
};

// True for a name that asks for a network port (tcp:// or rfc2217://), well formed or not.
bool IsNetPortName(const QString& name);

// The address of a network port name; empty, with the reason in error, when it is not one.
std::optional<NetAddress> ParseNetAddress(const QString& name, QString* error = nullptr);
// The same, with the reason as the problem a port shows.
std::optional<NetAddress> NetAddressOf(const QString& name, PortProblem* problem);
