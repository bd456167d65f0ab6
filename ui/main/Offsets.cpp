// The frame "偏移值设置": each channel's offset in hundredths of a degree, read and written one
// channel or all eight at once. The read-all goes to the broadcast station 00.
#include "codec/NumberText.h"
#include "ui/main/ChannelWords.h"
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

constexpr int ReadAllId = 39;
constexpr const char* ReadAllText = "00 03 01 F4 00 08";
constexpr const char* SetAllTail = " 10 01 F4 00 08 10 ";
constexpr double Scale = 100; // the registers hold hundredths
constexpr const char* ResetText = "0";

QString OffsetText(qint16 value) {
    return FormatNumber(float(value) / 100.0f);
}

} // namespace

void frmMain::SetupOffsets() {
    const QString title = QStringLiteral("偏移值设置");
    QList<WordBox> all;
    for (int n = 1; n <= 8; ++n) {
        const WordRow& row = OffsetRows[n - 1];
        QLineEdit* box = ui->*row.box;
        all.append({n, box});
        connect(ui->*row.readButton, &QPushButton::clicked, this, [this, &row, box] {
            box->setText(QStringLiteral(" "));
            PendingCmd = row.readId;
            if (const auto station = StationOrWarn()) SendCommand(*station + QLatin1String(row.readTail));
        });
        connect(ui->*row.setButton, &QPushButton::clicked, this, [this, &row, box, n, title] {
            PendingCmd = ReplyOnlyLogged;
            SendWordWrite(*this, row.writeTail, {{n, box}}, Scale, title);
        });
        AddDecoder(row.readId, [this, box] {
            if (const auto value = RecvInt16(3)) box->setText(OffsetText(*value));
        });
    }

    connect(ui->Command22, &QPushButton::clicked, this, [this, all] {
        for (const WordBox& entry : all)
            entry.box->setText(QStringLiteral(" "));
        PendingCmd = ReadAllId;
        SendCommand(QLatin1String(ReadAllText));
    });
    connect(ui->Command19, &QPushButton::clicked, this, [this, all, title] {
        PendingCmd = ReplyOnlyLogged;
        SendWordWrite(*this, SetAllTail, all, Scale, title);
    });
    connect(ui->Command24, &QPushButton::clicked, this, [all] {
        for (const WordBox& entry : all)
            entry.box->setText(QLatin1String(ResetText));
    });
    AddDecoder(ReadAllId, [this, all] {
        for (const WordBox& entry : all)
            if (const auto value = RecvInt16(2 * entry.channel + 1)) entry.box->setText(OffsetText(*value));
    });
}
