// The frame "传感器B值设置": each channel's sensor B value, read and written one channel or all
// eight at once. Written as a signed word, read back unsigned. The read-all goes to the broadcast
// station 00.
#include "ui/main/ChannelWords.h"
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

constexpr int ReadAllId = 28;
constexpr const char* ReadAllText = "00 03 02 58 00 08";
constexpr const char* SetAllTail = " 10 02 58 00 08 10 ";
constexpr double Scale = 1; // B values are whole numbers without scaling
constexpr const char* ResetText = "3950";

} // namespace

void frmMain::SetupBValues() {
    const QString title = QStringLiteral("传感器B值设置");
    QList<WordBox> all;
    for (int n = 1; n <= 8; ++n) {
        const WordRow& row = BValueRows[n - 1];
        QLineEdit* box = ui->*row.box;
        all.append({n, box});
        connect(ui->*row.readButton, &QPushButton::clicked, this, [this, &row, box] {
            PendingCmd = row.readId;
            box->setText(QString());
            if (const auto station = StationOrWarn()) SendCommand(*station + QLatin1String(row.readTail));
        });
        connect(ui->*row.setButton, &QPushButton::clicked, this, [this, &row, box, n, title] {
            PendingCmd = ReplyOnlyLogged;
            SendWordWrite(*this, row.writeTail, {{n, box}}, Scale, title);
        });
        AddDecoder(row.readId, [this, box] {
            if (const auto value = RecvWord(3)) box->setText(QString::number(*value));
        });
    }

    connect(ui->Command54, &QPushButton::clicked, this, [this, all] {
        PendingCmd = ReadAllId;
        for (const WordBox& entry : all)
            entry.box->setText(QString());
        SendCommand(QLatin1String(ReadAllText));
    });
    connect(ui->Command55, &QPushButton::clicked, this, [this, all, title] {
        PendingCmd = ReplyOnlyLogged;
        SendWordWrite(*this, SetAllTail, all, Scale, title);
    });
    connect(ui->Command56, &QPushButton::clicked, this, [all] {
        for (const WordBox& entry : all)
            entry.box->setText(QLatin1String(ResetText));
    });
    AddDecoder(ReadAllId, [this, all] {
        for (const WordBox& entry : all)
            if (const auto value = RecvWord(2 * entry.channel + 1))
                entry.box->setText(QString::number(*value));
    });
}
