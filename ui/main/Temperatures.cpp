// The frame "实时温度(℃)": one read per channel and a read-all, at 0.1 °C or, with temp_High ticked,
// at 0.01 °C. The read-all at 0.01 °C also marks the channels outside 24.95 to 25.05 °C in red.
#include "codec/Codec.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "serial/cComm.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/ModuleRequests.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <algorithm>

#include <QColor>
#include <QPalette>

namespace {

// Channel n (from 0) is register n from the first of its resolution.
struct TemperatureRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*button;
    int id;
};

constexpr TemperatureRow TemperatureRows[] = {
    {.box = &Ui::frmMain::CH1, .button = &Ui::frmMain::Command8, .id = CommandId::TemperatureRead[0]},
    {.box = &Ui::frmMain::CH2, .button = &Ui::frmMain::Command9, .id = CommandId::TemperatureRead[1]},
    {.box = &Ui::frmMain::CH3, .button = &Ui::frmMain::Command10, .id = CommandId::TemperatureRead[2]},
    {.box = &Ui::frmMain::CH4, .button = &Ui::frmMain::Command11, .id = CommandId::TemperatureRead[3]},
    {.box = &Ui::frmMain::CH5, .button = &Ui::frmMain::Command31, .id = CommandId::TemperatureRead[4]},
    {.box = &Ui::frmMain::CH6, .button = &Ui::frmMain::Command30, .id = CommandId::TemperatureRead[5]},
    {.box = &Ui::frmMain::CH7, .button = &Ui::frmMain::Command29, .id = CommandId::TemperatureRead[6]},
    {.box = &Ui::frmMain::CH8, .button = &Ui::frmMain::Command28, .id = CommandId::TemperatureRead[7]},
};

// The first register at the resolution picked: 0.1 or 0.01 degC.
quint16 FirstRegister(const Ui::frmMain& ui) {
    return ui.temp_High->isChecked() ? ModuleReg::FineTemperature : ModuleReg::Temperature;
}

// Raw values from 24.95 to 25.05 °C are in tolerance.
constexpr int ToleranceLow = 2495, ToleranceHigh = 2505;

void SetTextColour(QLineEdit* box, int raw) {
    QPalette palette = box->palette();
    const bool inTolerance = raw >= ToleranceLow && raw <= ToleranceHigh;
    palette.setColor(QPalette::Text, inTolerance ? palette.color(QPalette::ButtonText) : QColor(255, 0, 0));
    box->setPalette(palette);
}

} // namespace

void SetupTemperatures(frmMain& window) {
    Ui::frmMain& ui = window.form();
    // The resolution is read again when a reply is decoded: the id does not record it.
    const auto divisor = [&ui] { return ui.temp_High->isChecked() ? 100 : 10; };

    for (int n = 0; n < ModuleChannels; ++n) {
        const TemperatureRow& row = TemperatureRows[n];
        QLineEdit* box = ui.*row.box;
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&window, &ui, &row, box, n] {
            window.SetPendingCmd(row.id);
            box->setText(QStringLiteral(" "));
            SendReadRegisters(window, quint16(FirstRegister(ui) + n), 1);
        });
        window.AddDecoder(row.id, [&window, box, divisor] {
            if (const auto raw = window.RecvInt16(RtuReply::RegisterAt(0)))
                box->setText(TemperatureText(*raw, divisor()));
        });
    }

    QObject::connect(ui.Command12, &QPushButton::clicked, &window, [&window, &ui] {
        for (const TemperatureRow& row : TemperatureRows)
            (ui.*row.box)->setText(QStringLiteral(" "));
        window.SetPendingCmd(CommandId::TemperatureReadAll);
        SendReadRegisters(window, FirstRegister(ui), ModuleChannels);
    });
    // The trend window's sample fills the boxes as the click does.
    const auto decodeAll = [&window, &ui, divisor] {
        const int d = divisor();
        TrendReading reading{{}, d};
        for (int n = 0; n < ModuleChannels; ++n) {
            const auto raw = window.RecvInt16(RtuReply::RegisterAt(n));
            reading.raw[size_t(n)] = raw;
            if (!raw) continue;
            QLineEdit* box = ui.*TemperatureRows[n].box;
            box->setText(TemperatureText(*raw, d));
            if (d == 100 && *raw != SensorFaultRaw) SetTextColour(box, *raw);
        }
        return reading;
    };
    window.AddDecoder(CommandId::TemperatureReadAll, [decodeAll] { decodeAll(); });
    window.AddDecoder(CommandId::TrendSample,
                      [&window, decodeAll] { emit window.TrendSampleDecoded(decodeAll()); });
}

bool frmMain::RequestAllTemperatures() {
    const auto station = StationPrefix(ui->Slaveaddr->text());
    if (Searching() || !oComm->PortOpen() || !station || !ui->Command12->isEnabled()) return false;
    SetPendingCmd(CommandId::TrendSample);
    SendFrame(*this, RtuFrame::readRegisters(StationOfToken(*station), FirstRegister(*ui), ModuleChannels));
    return true;
}
