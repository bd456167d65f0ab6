// The module's line settings to write, as restore and commission both plan them: what differs from
// the module, in the order it is written (stop bits, parity, rate, station: the station last, so
// every write before it still reaches the module at its old address), each checked for what the
// module would refuse or could not be reached at again.
#pragma once

#include "cli/BackupFile.h"

#include <QList>
#include <QString>
#include <optional>

namespace cli {

struct Settings;

// Settings as the module's raw codes; an empty one is not to be changed.
struct SettingCodes {
    std::optional<int> station, baudCode, parityCode, stopCode;
};
SettingCodes CodesOf(const ModuleBackup& backup);

struct SettingChange {
    const char* key; // its name in restore's output and JSON: stop, parity, baud_code, station
    QString name;    // in messages: 停止位代码, ...
    quint16 reg;
    int have, want;
    QString refused; // why it is not written (the module would refuse it); empty: write it

    bool lowByte() const; // a list code: the module keeps it in the low byte
};
QList<SettingChange> PlanSettings(const SettingCodes& have, const SettingCodes& want);
// The code a register holds in settings read back.
int CodeIn(const Settings& settings, quint16 reg);

} // namespace cli
