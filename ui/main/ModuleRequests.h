// The requests of the command frames, built from the register map for the station in Slaveaddr. Each
// goes through the window's queue under the id written before it; nothing goes when there is no
// station to send to (the user has been told why, or said no to station 0).
#pragma once

#include "codec/RtuFrame.h"

#include <QList>
#include <QString>

class frmMain;

// The station byte of a station token (two hex digits), as StationPrefix and the window give it.
quint8 StationOfToken(const QString& token);

// Reads count registers from first.
void SendReadRegisters(frmMain& window, quint16 first, quint16 count);
// Writes one register (function 06), or the words from first (function 16). what names the write in the
// question asked before a write to station 0.
void SendWriteRegister(frmMain& window, const QString& what, quint16 address, quint16 value);
void SendWriteRegisters(frmMain& window, const QString& what, quint16 first, const QList<quint16>& words);
// A frame whose station is its own (the broadcast read-alls).
void SendFrame(frmMain& window, const RtuFrame& frame);
