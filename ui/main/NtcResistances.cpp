// The frame "NTC阻值(Ω)": the resistance at each channel's thermistor, in the normal range (one
// unsigned 16-bit register) or, with H_RES ticked, the high range (two registers, high word first).
// The range is part of the id, so a reply is decoded in the range it was asked for.
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

struct NtcRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*button;
    int normalId, highId;
    const char* normal; // request tail, normal range
    const char* high;   // request tail, high range
};

constexpr NtcRow NtcRows[] = {
    {&Ui::frmMain::RES0, &Ui::frmMain::Command70, 50, 60, " 03 00 50 00 01", " 03 03 20 00 02"},
    {&Ui::frmMain::RES1, &Ui::frmMain::Command69, 51, 61, " 03 00 51 00 01", " 03 03 22 00 02"},
    {&Ui::frmMain::RES2, &Ui::frmMain::Command68, 52, 62, " 03 00 52 00 01", " 03 03 24 00 02"},
    {&Ui::frmMain::RES3, &Ui::frmMain::Command67, 53, 63, " 03 00 53 00 01", " 03 03 26 00 02"},
    {&Ui::frmMain::RES4, &Ui::frmMain::Command63, 54, 64, " 03 00 54 00 01", " 03 03 28 00 02"},
    {&Ui::frmMain::RES5, &Ui::frmMain::Command62, 55, 65, " 03 00 55 00 01", " 03 03 2A 00 02"},
    {&Ui::frmMain::RES6, &Ui::frmMain::Command61, 56, 66, " 03 00 56 00 01", " 03 03 2C 00 02"},
    {&Ui::frmMain::RES7, &Ui::frmMain::Command59, 57, 67, " 03 00 57 00 01", " 03 03 2E 00 02"},
};

constexpr NtcRow ReadAll = {nullptr, &Ui::frmMain::Command66, 58, 68, " 03 00 50 00 08", " 03 03 20 00 10"};

} // namespace

void frmMain::SetupNtcResistances() {
    const auto send = [this](const NtcRow& row) {
        const bool high = ui->H_RES->isChecked();
        PendingCmd = high ? row.highId : row.normalId;
        if (const auto station = StationOrWarn())
            SendCommand(*station + QLatin1String(high ? row.high : row.normal));
    };
    // Four data bytes, most significant first, in signed 32-bit arithmetic: a first byte of 0x80 or
    // more would overflow, so such a value is not formed.
    const auto high = [this](int first) -> std::optional<qint32> {
        qint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = RecvByte(first + i);
            if (!byte || (i == 0 && *byte >= 0x80)) return std::nullopt;
            value = value * 256 + *byte;
        }
        return value;
    };
    const auto show = [](QLineEdit* box, auto value) {
        if (value) box->setText(QString::number(*value));
    };

    for (const NtcRow& row : NtcRows) {
        connect(ui.get()->*row.button, &QPushButton::clicked, this, [this, &row, send] {
            (ui.get()->*row.box)->setText(QString());
            send(row);
        });
        AddDecoder(row.normalId, [this, &row, show] { show(ui.get()->*row.box, RecvWord(3)); });
        AddDecoder(row.highId, [this, &row, show, high] { show(ui.get()->*row.box, high(3)); });
    }

    connect(ui.get()->*ReadAll.button, &QPushButton::clicked, this, [this, send] {
        for (const NtcRow& row : NtcRows)
            (ui.get()->*row.box)->setText(QString());
        send(ReadAll);
    });
    AddDecoder(ReadAll.normalId, [this, show] {
        for (int n = 1; n <= 8; ++n)
            show(ui.get()->*NtcRows[n - 1].box, RecvWord(2 * n + 1));
    });
    AddDecoder(ReadAll.highId, [this, show, high] {
        for (int n = 1; n <= 8; ++n)
            show(ui.get()->*NtcRows[n - 1].box, high(4 * n - 1));
    });
}
