// The frame "NTC阻值(Ω)": the resistance at each channel's thermistor, in the normal range (one
// unsigned 16-bit register) or, with H_RES ticked, the high range (two registers, high word first).
// The range is part of the id, so a reply is decoded in the range it was asked for.
#include "ui/main/CommandFrames.h"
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
    {.box = &Ui::frmMain::RES0,
     .button = &Ui::frmMain::Command70,
     .normalId = CommandId::NtcNormalRead[0],
     .highId = CommandId::NtcHighRead[0],
     .normal = " 03 00 50 00 01",
     .high = " 03 03 20 00 02"},
    {.box = &Ui::frmMain::RES1,
     .button = &Ui::frmMain::Command69,
     .normalId = CommandId::NtcNormalRead[1],
     .highId = CommandId::NtcHighRead[1],
     .normal = " 03 00 51 00 01",
     .high = " 03 03 22 00 02"},
    {.box = &Ui::frmMain::RES2,
     .button = &Ui::frmMain::Command68,
     .normalId = CommandId::NtcNormalRead[2],
     .highId = CommandId::NtcHighRead[2],
     .normal = " 03 00 52 00 01",
     .high = " 03 03 24 00 02"},
    {.box = &Ui::frmMain::RES3,
     .button = &Ui::frmMain::Command67,
     .normalId = CommandId::NtcNormalRead[3],
     .highId = CommandId::NtcHighRead[3],
     .normal = " 03 00 53 00 01",
     .high = " 03 03 26 00 02"},
    {.box = &Ui::frmMain::RES4,
     .button = &Ui::frmMain::Command63,
     .normalId = CommandId::NtcNormalRead[4],
     .highId = CommandId::NtcHighRead[4],
     .normal = " 03 00 54 00 01",
     .high = " 03 03 28 00 02"},
    {.box = &Ui::frmMain::RES5,
     .button = &Ui::frmMain::Command62,
     .normalId = CommandId::NtcNormalRead[5],
     .highId = CommandId::NtcHighRead[5],
     .normal = " 03 00 55 00 01",
     .high = " 03 03 2A 00 02"},
    {.box = &Ui::frmMain::RES6,
     .button = &Ui::frmMain::Command61,
     .normalId = CommandId::NtcNormalRead[6],
     .highId = CommandId::NtcHighRead[6],
     .normal = " 03 00 56 00 01",
     .high = " 03 03 2C 00 02"},
    {.box = &Ui::frmMain::RES7,
     .button = &Ui::frmMain::Command59,
     .normalId = CommandId::NtcNormalRead[7],
     .highId = CommandId::NtcHighRead[7],
     .normal = " 03 00 57 00 01",
     .high = " 03 03 2E 00 02"},
};

constexpr NtcRow ReadAll = {.box = nullptr,
                            .button = &Ui::frmMain::Command66,
                            .normalId = CommandId::NtcNormalReadAll,
                            .highId = CommandId::NtcHighReadAll,
                            .normal = " 03 00 50 00 08",
                            .high = " 03 03 20 00 10"};

} // namespace

void SetupNtcResistances(frmMain& window) {
    Ui::frmMain& ui = window.form();
    const auto send = [&window, &ui](const NtcRow& row) {
        const bool high = ui.H_RES->isChecked();
        window.SetPendingCmd(high ? row.highId : row.normalId);
        if (const auto station = window.StationOrWarn())
            window.SendCommand(*station + QLatin1String(high ? row.high : row.normal));
    };
    // Four data bytes, most significant first, in signed 32-bit arithmetic: a first byte of 0x80 or
    // more would overflow, so such a value is not formed.
    const auto high = [&window](int first) -> std::optional<qint32> {
        qint32 value = 0;
        for (int i = 0; i < 4; ++i) {
            const auto byte = window.RecvByte(first + i);
            if (!byte || (i == 0 && *byte >= 0x80)) return std::nullopt;
            value = value * 256 + *byte;
        }
        return value;
    };
    const auto show = [](QLineEdit* box, auto value) {
        if (value) box->setText(QString::number(*value));
    };

    for (const NtcRow& row : NtcRows) {
        QLineEdit* box = ui.*row.box;
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&row, box, send] {
            box->setText(QString());
            send(row);
        });
        window.AddDecoder(row.normalId, [&window, box, show] { show(box, window.RecvWord(3)); });
        window.AddDecoder(row.highId, [box, show, high] { show(box, high(3)); });
    }

    QObject::connect(ui.*ReadAll.button, &QPushButton::clicked, &window, [&ui, send] {
        for (const NtcRow& row : NtcRows)
            (ui.*row.box)->setText(QString());
        send(ReadAll);
    });
    window.AddDecoder(ReadAll.normalId, [&window, &ui, show] {
        for (int n = 1; n <= 8; ++n)
            show(ui.*NtcRows[n - 1].box, window.RecvWord(2 * n + 1));
    });
    window.AddDecoder(ReadAll.highId, [&ui, show, high] {
        for (int n = 1; n <= 8; ++n)
            show(ui.*NtcRows[n - 1].box, high(4 * n - 1));
    });
}
