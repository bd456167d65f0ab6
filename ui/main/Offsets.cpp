// The frame "偏移值设置": each channel's offset in hundredths of a degree, read and written one
// channel or all eight at once. The read-all goes to the broadcast station 00.
#include "codec/ModuleMap.h"
#include "ui/main/CalibrationFrame.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

// Rows stand in channel order: row i holds the box and buttons of channel i + 1 with the id
// OffsetRead[i]. No row names a register and Frame gives just the first, so a row's place ties it
// to its channel. The button numbers follow no pattern: channel 1 reads with Command2 and sets
// with Command3, channel 2 reads with Command14 and sets with Command13.
constexpr WordRow OffsetRows[] = {
    {.box = &Ui::frmMain::just1,
     .readButton = &Ui::frmMain::Command2,
     .readId = CommandId::OffsetRead[0],
     .setButton = &Ui::frmMain::Command3},
    {.box = &Ui::frmMain::just2,
     .readButton = &Ui::frmMain::Command14,
     .readId = CommandId::OffsetRead[1],
     .setButton = &Ui::frmMain::Command13},
    {.box = &Ui::frmMain::just3,
     .readButton = &Ui::frmMain::Command16,
     .readId = CommandId::OffsetRead[2],
     .setButton = &Ui::frmMain::Command15},
    {.box = &Ui::frmMain::just4,
     .readButton = &Ui::frmMain::Command18,
     .readId = CommandId::OffsetRead[3],
     .setButton = &Ui::frmMain::Command17},
    {.box = &Ui::frmMain::just5,
     .readButton = &Ui::frmMain::Command39,
     .readId = CommandId::OffsetRead[4],
     .setButton = &Ui::frmMain::Command38},
    {.box = &Ui::frmMain::just6,
     .readButton = &Ui::frmMain::Command36,
     .readId = CommandId::OffsetRead[5],
     .setButton = &Ui::frmMain::Command37},
    {.box = &Ui::frmMain::just7,
     .readButton = &Ui::frmMain::Command34,
     .readId = CommandId::OffsetRead[6],
     .setButton = &Ui::frmMain::Command35},
    {.box = &Ui::frmMain::just8,
     .readButton = &Ui::frmMain::Command32,
     .readId = CommandId::OffsetRead[7],
     .setButton = &Ui::frmMain::Command33},
};

// The word is cast to qint16 because an offset may be negative: 0xFF9C is 65436 unsigned but -100
// signed, that is -1.00 degree. Uncast, it would stand for 654.36 degrees.
constexpr CalibrationFrame Frame{
    .title = QT_TRANSLATE_NOOP("frmMain", "偏移值设置"),
    .rows = OffsetRows,
    .firstRegister = ModuleReg::Offset,
    .readAllButton = &Ui::frmMain::Command22,
    .readAllId = CommandId::OffsetReadAll,
    .setAllButton = &Ui::frmMain::Command19,
    .resetButton = &Ui::frmMain::Command24,
    .resetText = "0",
    .clearedText = " ",
    .scale = 100,
    // Hundredths of a degree, signed.
    .wordText = [](quint16 word) { return OffsetText(qint16(word)); },
};

} // namespace

// Frame has static storage, so a reference kept to it stays valid after this call returns.
void SetupOffsets(frmMain& window) {
    SetupCalibrationFrame(window, Frame);
}
