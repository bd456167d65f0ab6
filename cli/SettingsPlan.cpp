/*
 * Turns two sets of raw line-setting codes, those held and those wanted, into an ordered list of
 * register changes. A fixed table ties each code to its register, its names and its check, and the
 * plan walks the table from top to bottom, so the table's order is the write order. This code only
 * plans; it sends nothing itself.
 */
#include "cli/SettingsPlan.h"

#include "cli/Session.h"

namespace cli {

SettingCodes CodesOf(const ModuleBackup& b) {
    return {b.station, b.baudCode, b.parityCode, b.stopCode};
}

bool SettingChange::lowByte() const {
    return reg != ModuleReg::Station;
}

QList<SettingChange> PlanSettings(const SettingCodes& have, const SettingCodes& want) {
    struct Item {
        const char* key;
        const char* name;
        quint16 reg;
        std::optional<int> SettingCodes::*code;
        QString (*refused)(int);
    };
    static const Item items[] = {{"stop", QT_TRANSLATE_NOOP("CliText", "停止位代码"), ModuleReg::StopCode,
                                  &SettingCodes::stopCode, &ListCodeLeft},
                                 {"parity", QT_TRANSLATE_NOOP("CliText", "校验代码"), ModuleReg::ParityCode,
                                  &SettingCodes::parityCode, &ListCodeLeft},
                                 {"baud_code", QT_TRANSLATE_NOOP("CliText", "波特率代码"),
                                  ModuleReg::BaudCode, &SettingCodes::baudCode, &BaudCodeLeft},
                                 {"station", QT_TRANSLATE_NOOP("CliText", "站地址"), ModuleReg::Station,
                                  &SettingCodes::station, &StationLeft}};
    QList<SettingChange> plan;
    for (const Item& item : items) {
        const std::optional<int> wanted = want.*item.code;
        // An unknown held code counts as -1, so a wanted 0 still differs from it and is planned.
        const int held = (have.*item.code).value_or(-1);
        if (!wanted || *wanted == held) continue;
        // A refused change stays in the plan with its reason, so a caller must look at refused
        // before writing.
        plan.append({item.key, CliText::tr(item.name), item.reg, held, *wanted, item.refused(*wanted)});
    }
    return plan;
}

int CodeIn(const Settings& m, quint16 reg) {
    // A register other than the three named here yields the stop code.
    return reg == ModuleReg::Station      ? m.station
           : reg == ModuleReg::BaudCode   ? m.baudCode
           : reg == ModuleReg::ParityCode ? m.parityCode
                                          : m.stopCode;
}

} // namespace cli
