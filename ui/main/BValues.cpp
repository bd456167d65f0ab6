// The frame "传感器B值设置": each channel's sensor B value, read and written one channel or all
// eight at once. Written as a signed word, read back unsigned. The read-all goes to the broadcast
// station 00.
#include "ui/main/CalibrationFrame.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

constexpr WordRow BValueRows[] = {
    {&Ui::frmMain::Array_type_CH1, &Ui::frmMain::Command27, 20, " 03 02 58 00 01", &Ui::frmMain::Command26,
     " 06 02 58 "},
    {&Ui::frmMain::Array_type_CH2, &Ui::frmMain::Command40, 21, " 03 02 59 00 01", &Ui::frmMain::Command41,
     " 06 02 59 "},
    {&Ui::frmMain::Array_type_CH3, &Ui::frmMain::Command42, 22, " 03 02 5a 00 01", &Ui::frmMain::Command43,
     " 06 02 5a "},
    {&Ui::frmMain::Array_type_CH4, &Ui::frmMain::Command44, 23, " 03 02 5b 00 01", &Ui::frmMain::Command45,
     " 06 02 5b "},
    {&Ui::frmMain::Array_type_CH5, &Ui::frmMain::Command46, 24, " 03 02 5c 00 01", &Ui::frmMain::Command47,
     " 06 02 5c "},
    {&Ui::frmMain::Array_type_CH6, &Ui::frmMain::Command48, 25, " 03 02 5d 00 01", &Ui::frmMain::Command49,
     " 06 02 5d "},
    {&Ui::frmMain::Array_type_CH7, &Ui::frmMain::Command50, 26, " 03 02 5e 00 01", &Ui::frmMain::Command51,
     " 06 02 5e "},
    {&Ui::frmMain::Array_type_CH8, &Ui::frmMain::Command52, 27, " 03 02 5f 00 01", &Ui::frmMain::Command53,
     " 06 02 5f "},
};

// Written as a signed word, read back unsigned.
std::optional<QString> BValueText(const frmMain& window, int highIndex) {
    const auto value = window.RecvWord(highIndex);
    if (!value) return std::nullopt;
    return QString::number(*value);
}

constexpr CalibrationFrame Frame{
    "传感器B值设置",
    BValueRows,
    &Ui::frmMain::Command54,
    28,
    "00 03 02 58 00 08",
    &Ui::frmMain::Command55,
    " 10 02 58 00 08 10 ",
    &Ui::frmMain::Command56,
    "3950",
    "",
    1,
    BValueText,
};

} // namespace

void frmMain::SetupBValues() {
    SetupCalibrationFrame(*this, Frame);
}
