/*
 * Builds the register requests of the command frames and passes them to the window as text. Each
 * request first gets its station from the window, and without one nothing is sent. Reads use
 * StationOrWarn; writes use StationForWriteOrAsk, which also receives the name of what is written.
 */
#include "ui/main/ModuleRequests.h"

#include "ui/main/frmMain.h"

#include <optional>

// The token is read as hexadecimal: "10" is station 16.
quint8 StationOfToken(const QString& token) {
    return quint8(token.toUInt(nullptr, 16));
}

namespace {
std::optional<quint8> StationOf(const std::optional<QString>& token) {
    if (!token) return std::nullopt;
    return StationOfToken(*token);
}
} // namespace

void SendFrame(frmMain& window, const RtuFrame& frame) {
    window.SendCommand(frame.text());
}

void SendReadRegisters(frmMain& window, quint16 first, quint16 count) {
    if (const auto station = StationOf(window.StationOrWarn()))
        SendFrame(window, RtuFrame::readRegisters(*station, first, count));
}

void SendWriteRegister(frmMain& window, const QString& what, quint16 address, quint16 value) {
    if (const auto station = StationOf(window.StationForWriteOrAsk(what)))
        SendFrame(window, RtuFrame::writeRegister(*station, address, value));
}

void SendWriteRegisters(frmMain& window, const QString& what, quint16 first, const QList<quint16>& words) {
    if (const auto station = StationOf(window.StationForWriteOrAsk(what)))
        SendFrame(window, RtuFrame::writeRegisters(*station, first, words));
}
