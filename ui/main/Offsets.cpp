// The frame "偏移值设置": each channel's offset in hundredths of a degree, read and written one
// channel or all eight at once. The read-all goes to the broadcast station 00.
#include "codec/NumberText.h"
#include "ui/main/CalibrationFrame.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

constexpr WordRow OffsetRows[] = {
    {&Ui::frmMain::just1, &Ui::frmMain::Command2, 31, " 03 01 F4 00 01", &Ui::frmMain::Command3,
     " 06 01 F4 "},
    {&Ui::frmMain::just2, &Ui::frmMain::Command14, 32, " 03 01 F5 00 01", &Ui::frmMain::Command13,
     " 06 01 F5 "},
    {&Ui::frmMain::just3, &Ui::frmMain::Command16, 33, " 03 01 F6 00 01", &Ui::frmMain::Command15,
     " 06 01 F6 "},
    {&Ui::frmMain::just4, &Ui::frmMain::Command18, 34, " 03 01 F7 00 01", &Ui::frmMain::Command17,
     " 06 01 F7 "},
    {&Ui::frmMain::just5, &Ui::frmMain::Command39, 35, " 03 01 F8 00 01", &Ui::frmMain::Command38,
     " 06 01 F8 "},
    {&Ui::frmMain::just6, &Ui::frmMain::Command36, 36, " 03 01 F9 00 01", &Ui::frmMain::Command37,
     " 06 01 F9 "},
    {&Ui::frmMain::just7, &Ui::frmMain::Command34, 37, " 03 01 Fa 00 01", &Ui::frmMain::Command35,
     " 06 01 Fa "},
    {&Ui::frmMain::just8, &Ui::frmMain::Command32, 38, " 03 01 Fb 00 01", &Ui::frmMain::Command33,
     " 06 01 Fb "},
};

// The registers hold hundredths of a degree, signed.
std::optional<QString> OffsetText(const frmMain& window, int highIndex) {
    const auto value = window.RecvInt16(highIndex);
    if (!value) return std::nullopt;
    return FormatNumber(float(*value) / 100.0f);
}

constexpr CalibrationFrame Frame{
    "偏移值设置",
    OffsetRows,
    &Ui::frmMain::Command22,
    39,
    "00 03 01 F4 00 08",
    &Ui::frmMain::Command19,
    " 10 01 F4 00 08 10 ",
    &Ui::frmMain::Command24,
    "0",
    " ",
    100,
    OffsetText,
};

} // namespace

void frmMain::SetupOffsets() {
    SetupCalibrationFrame(*this, Frame);
}
