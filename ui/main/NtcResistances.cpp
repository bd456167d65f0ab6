// The frame "NTC阻值(Ω)": the resistance at each channel's thermistor, in the normal range (one
// unsigned 16-bit register) or, with H_RES ticked, the high range (two registers, high word first).
// The range is part of the id, so a reply is decoded in the range it was asked for.
#include "codec/ModuleMap.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/ModuleRequests.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {

// Channel n (from 0): register n of the normal range, registers 2n and 2n + 1 of the high range.
struct NtcRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*button;
    int normalId, highId;
};

constexpr NtcRow NtcRows[] = {
    {.box = &Ui::frmMain::RES0,
     .button = &Ui::frmMain::Command70,
     .normalId = CommandId::NtcNormalRead[0],
     .highId = CommandId::NtcHighRead[0]},
    {.box = &Ui::frmMain::RES1,
     .button = &Ui::frmMain::Command69,
     .normalId = CommandId::NtcNormalRead[1],
     .highId = CommandId::NtcHighRead[1]},
    {.box = &Ui::frmMain::RES2,
     .button = &Ui::frmMain::Command68,
     .normalId = CommandId::NtcNormalRead[2],
     .highId = CommandId::NtcHighRead[2]},
    {.box = &Ui::frmMain::RES3,
     .button = &Ui::frmMain::Command67,
     .normalId = CommandId::NtcNormalRead[3],
     .highId = CommandId::NtcHighRead[3]},
    {.box = &Ui::frmMain::RES4,
     .button = &Ui::frmMain::Command63,
     .normalId = CommandId::NtcNormalRead[4],
     .highId = CommandId::NtcHighRead[4]},
    {.box = &Ui::frmMain::RES5,
     .button = &Ui::frmMain::Command62,
     .normalId = CommandId::NtcNormalRead[5],
     .highId = CommandId::NtcHighRead[5]},
    {.box = &Ui::frmMain::RES6,
     .button = &Ui::frmMain::Command61,
     .normalId = CommandId::NtcNormalRead[6],
     .highId = CommandId::NtcHighRead[6]},
    {.box = &Ui::frmMain::RES7,
     .button = &Ui::frmMain::Command59,
     .normalId = CommandId::NtcNormalRead[7],
     .highId = CommandId::NtcHighRead[7]},
};

// The high range takes two registers a channel, high word first.
constexpr int HighWords = 2;

} // namespace

void SetupNtcResistances(frmMain& window) {
    Ui::frmMain& ui = window.form();
    // Channels first to first + count - 1.
    const auto send = [&window, &ui](int normalId, int highId, int first, int count) {
        const bool high = ui.H_RES->isChecked();
        window.SetPendingCmd(high ? highId : normalId);
        if (high)
            SendReadRegisters(window, quint16(ModuleReg::WideResistance + HighWords * first),
                              quint16(HighWords * count));
        else
            SendReadRegisters(window, quint16(ModuleReg::Resistance + first), quint16(count));
    };
    // Register pair n of the reply, high word first; a value of 2^31 or more is not formed.
    const auto high = [&window](int n) -> std::optional<qint32> {
        const auto highWord = window.RecvWord(RtuReply::RegisterAt(HighWords * n)),
                   lowWord = window.RecvWord(RtuReply::RegisterAt(HighWords * n + 1));
        if (!highWord || !lowWord) return std::nullopt;
        return WideOhms(*highWord, *lowWord);
    };
    const auto show = [](QLineEdit* box, auto value) {
        if (value) box->setText(QString::number(*value));
    };

    for (int n = 0; n < ModuleChannels; ++n) {
        const NtcRow& row = NtcRows[n];
        QLineEdit* box = ui.*row.box;
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&row, box, send, n] {
            box->setText(QString());
            send(row.normalId, row.highId, n, 1);
        });
        window.AddDecoder(row.normalId,
                          [&window, box, show] { show(box, window.RecvWord(RtuReply::RegisterAt(0))); });
        window.AddDecoder(row.highId, [box, show, high] { show(box, high(0)); });
    }

    QObject::connect(ui.Command66, &QPushButton::clicked, &window, [&ui, send] {
        for (const NtcRow& row : NtcRows)
            (ui.*row.box)->setText(QString());
        send(CommandId::NtcNormalReadAll, CommandId::NtcHighReadAll, 0, ModuleChannels);
    });
    window.AddDecoder(CommandId::NtcNormalReadAll, [&window, &ui, show] {
        for (int n = 0; n < ModuleChannels; ++n)
            show(ui.*NtcRows[n].box, window.RecvWord(RtuReply::RegisterAt(n)));
    });
    window.AddDecoder(CommandId::NtcHighReadAll, [&ui, show, high] {
        for (int n = 0; n < ModuleChannels; ++n)
            show(ui.*NtcRows[n].box, high(n));
    });
}
