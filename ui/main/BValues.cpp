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
     .setButton = &Ui::frmMain::Command26},
    {.box = &Ui::frmMain::Array_type_CH2,
     .readButton = &Ui::frmMain::Command40,
     .readId = CommandId::BValueRead[1],
     .setButton = &Ui::frmMain::Command41},
    {.box = &Ui::frmMain::Array_type_CH3,
     .readButton = &Ui::frmMain::Command42,
     .readId = CommandId::BValueRead[2],
     .setButton = &Ui::frmMain::Command43},
    {.box = &Ui::frmMain::Array_type_CH4,
     .readButton = &Ui::frmMain::Command44,
     .readId = CommandId::BValueRead[3],
     .setButton = &Ui::frmMain::Command45},
    {.box = &Ui::frmMain::Array_type_CH5,
     .readButton = &Ui::frmMain::Command46,
     .readId = CommandId::BValueRead[4],
     .setButton = &Ui::frmMain::Command47},
    {.box = &Ui::frmMain::Array_type_CH6,
     .readButton = &Ui::frmMain::Command48,
     .readId = CommandId::BValueRead[5],
     .setButton = &Ui::frmMain::Command49},
    {.box = &Ui::frmMain::Array_type_CH7,
     .readButton = &Ui::frmMain::Command50,
     .readId = CommandId::BValueRead[6],
     .setButton = &Ui::frmMain::Command51},
    {.box = &Ui::frmMain::Array_type_CH8,
     .readButton = &Ui::frmMain::Command52,
     .readId = CommandId::BValueRead[7],
     .setButton = &Ui::frmMain::Command53},
};

constexpr CalibrationFrame Frame{
    .title = QT_TRANSLATE_NOOP("frmMain", "传感器B值设置"),
    .rows = BValueRows,
    .firstRegister = ModuleReg::BValue,
    .readAllButton = &Ui::frmMain::Command54,
    .readAllId = CommandId::BValueReadAll,
    .setAllButton = &Ui::frmMain::Command55,
    .resetButton = &Ui::frmMain::Command56,
    .resetText = "3950",
    .clearedText = "",
    .scale = 1,
    .wordText = BValueText, // written as a signed word, read back unsigned
};

} // namespace

void SetupBValues(frmMain& window) {
    SetupCalibrationFrame(window, Frame);
}
