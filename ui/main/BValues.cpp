// The frame "传感器B值设置": each channel's sensor B value, read and written one channel or all
// eight at once. Written as a signed word, read back unsigned. The read-all goes to the broadcast
// station 00.
#include "codec/ModuleMap.h"
#include "ui/main/CalibrationFrame.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

constexpr WordRow BValueRows[] = {
    {.box = &Ui::frmMain::Array_type_CH1,
     .readButton = &Ui::frmMain::Command27,
     .readId = CommandId::BValueRead[0],
     .readTail = " 03 02 58 00 01",
     .setButton = &Ui::frmMain::Command26,
     .writeTail = " 06 02 58 "},
    {.box = &Ui::frmMain::Array_type_CH2,
     .readButton = &Ui::frmMain::Command40,
     .readId = CommandId::BValueRead[1],
     .readTail = " 03 02 59 00 01",
     .setButton = &Ui::frmMain::Command41,
     .writeTail = " 06 02 59 "},
    {.box = &Ui::frmMain::Array_type_CH3,
     .readButton = &Ui::frmMain::Command42,
     .readId = CommandId::BValueRead[2],
     .readTail = " 03 02 5a 00 01",
     .setButton = &Ui::frmMain::Command43,
     .writeTail = " 06 02 5a "},
    {.box = &Ui::frmMain::Array_type_CH4,
     .readButton = &Ui::frmMain::Command44,
     .readId = CommandId::BValueRead[3],
     .readTail = " 03 02 5b 00 01",
     .setButton = &Ui::frmMain::Command45,
     .writeTail = " 06 02 5b "},
    {.box = &Ui::frmMain::Array_type_CH5,
     .readButton = &Ui::frmMain::Command46,
     .readId = CommandId::BValueRead[4],
     .readTail = " 03 02 5c 00 01",
     .setButton = &Ui::frmMain::Command47,
     .writeTail = " 06 02 5c "},
    {.box = &Ui::frmMain::Array_type_CH6,
     .readButton = &Ui::frmMain::Command48,
     .readId = CommandId::BValueRead[5],
     .readTail = " 03 02 5d 00 01",
     .setButton = &Ui::frmMain::Command49,
     .writeTail = " 06 02 5d "},
    {.box = &Ui::frmMain::Array_type_CH7,
     .readButton = &Ui::frmMain::Command50,
     .readId = CommandId::BValueRead[6],
     .readTail = " 03 02 5e 00 01",
     .setButton = &Ui::frmMain::Command51,
     .writeTail = " 06 02 5e "},
    {.box = &Ui::frmMain::Array_type_CH8,
     .readButton = &Ui::frmMain::Command52,
     .readId = CommandId::BValueRead[7],
     .readTail = " 03 02 5f 00 01",
     .setButton = &Ui::frmMain::Command53,
     .writeTail = " 06 02 5f "},
};

// Written as a signed word, read back unsigned.
std::optional<QString> ShownBValue(const frmMain& window, int highIndex) {
    const auto value = window.RecvWord(highIndex);
    if (!value) return std::nullopt;
    return BValueText(*value);
}

constexpr CalibrationFrame Frame{
    .title = QT_TRANSLATE_NOOP("frmMain", "传感器B值设置"),
    .rows = BValueRows,
    .readAllButton = &Ui::frmMain::Command54,
    .readAllId = CommandId::BValueReadAll,
    .readAllText = "00 03 02 58 00 08",
    .setAllButton = &Ui::frmMain::Command55,
    .setAllTail = " 10 02 58 00 08 10 ",
    .resetButton = &Ui::frmMain::Command56,
    .resetText = "3950",
    .clearedText = "",
    .scale = 1,
    .valueText = ShownBValue,
};

} // namespace

void SetupBValues(frmMain& window) {
    SetupCalibrationFrame(window, Frame);
}
