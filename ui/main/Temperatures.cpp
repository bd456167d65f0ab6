// The frame "实时温度(℃)": one read per channel and a read-all, at 0.1 °C or, with temp_High ticked,
// at 0.01 °C. The read-all at 0.01 °C also marks the channels outside 24.95 to 25.05 °C in red.
#include "codec/Codec.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "serial/cComm.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <algorithm>

#include <QColor>
#include <QPalette>

namespace {

struct TemperatureRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*button;
    int id;
    const char* tenths;     // request tail at 0.1 °C
    const char* hundredths; // request tail at 0.01 °C
};

constexpr TemperatureRow TemperatureRows[] = {
    {.box = &Ui::frmMain::CH1,
     .button = &Ui::frmMain::Command8,
     .id = CommandId::TemperatureRead[0],
     .tenths = " 03 00 28 00 01",
     .hundredths = " 03 00 3c 00 01"},
    {.box = &Ui::frmMain::CH2,
     .button = &Ui::frmMain::Command9,
     .id = CommandId::TemperatureRead[1],
     .tenths = " 03 00 29 00 01",
     .hundredths = " 03 00 3D 00 01"},
    {.box = &Ui::frmMain::CH3,
     .button = &Ui::frmMain::Command10,
     .id = CommandId::TemperatureRead[2],
     .tenths = " 03 00 2A 00 01",
     .hundredths = " 03 00 3E 00 01"},
    {.box = &Ui::frmMain::CH4,
     .button = &Ui::frmMain::Command11,
     .id = CommandId::TemperatureRead[3],
     .tenths = " 03 00 2B 00 01",
     .hundredths = " 03 00 3F 00 01"},
    {.box = &Ui::frmMain::CH5,
     .button = &Ui::frmMain::Command31,
     .id = CommandId::TemperatureRead[4],
     .tenths = " 03 00 2C 00 01",
     .hundredths = " 03 00 40 00 01"},
    {.box = &Ui::frmMain::CH6,
     .button = &Ui::frmMain::Command30,
     .id = CommandId::TemperatureRead[5],
     .tenths = " 03 00 2D 00 01",
     .hundredths = " 03 00 41 00 01"},
    {.box = &Ui::frmMain::CH7,
     .button = &Ui::frmMain::Command29,
     .id = CommandId::TemperatureRead[6],
     .tenths = " 03 00 2E 00 01",
     .hundredths = " 03 00 42 00 01"},
    {.box = &Ui::frmMain::CH8,
     .button = &Ui::frmMain::Command28,
     .id = CommandId::TemperatureRead[7],
     .tenths = " 03 00 2F 00 01",
     .hundredths = " 03 00 43 00 01"},
};

constexpr const char* ReadAllTenths = " 03 00 28 00 08";
constexpr const char* ReadAllHundredths = " 03 00 3c 00 08";

// Raw values from 24.95 to 25.05 °C are in tolerance.
constexpr int ToleranceLow = 2495, ToleranceHigh = 2505;

void SetTextColour(QLineEdit* box, int raw) {
    QPalette palette = box->palette();
    const bool inTolerance = raw >= ToleranceLow && raw <= ToleranceHigh;
    palette.setColor(QPalette::Text, inTolerance ? palette.color(QPalette::ButtonText) : QColor(255, 0, 0));
    box->setPalette(palette);
}

// A read at the resolution picked: the request tail for 0.1 or for 0.01 degC.
void SendRead(frmMain& window, const char* tenths, const char* hundredths) {
    const char* tail = window.form().temp_High->isChecked() ? hundredths : tenths;
    if (const auto station = window.StationOrWarn()) window.SendCommand(*station + QLatin1String(tail));
}

} // namespace

void SetupTemperatures(frmMain& window) {
    Ui::frmMain& ui = window.form();
    // The resolution is read again when a reply is decoded: the id does not record it.
    const auto divisor = [&ui] { return ui.temp_High->isChecked() ? 100 : 10; };

    for (const TemperatureRow& row : TemperatureRows) {
        QLineEdit* box = ui.*row.box;
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&window, &row, box] {
            window.SetPendingCmd(row.id);
            box->setText(QStringLiteral(" "));
            SendRead(window, row.tenths, row.hundredths);
        });
        window.AddDecoder(row.id, [&window, box, divisor] {
            if (const auto raw = window.RecvInt16(3)) box->setText(TemperatureText(*raw, divisor()));
        });
    }

    QObject::connect(ui.Command12, &QPushButton::clicked, &window, [&window, &ui] {
        for (const TemperatureRow& row : TemperatureRows)
            (ui.*row.box)->setText(QStringLiteral(" "));
        window.SetPendingCmd(CommandId::TemperatureReadAll);
        SendRead(window, ReadAllTenths, ReadAllHundredths);
    });
    // The trend window's sample fills the boxes as the click does.
    const auto decodeAll = [&window, &ui, divisor] {
        const int d = divisor();
        TrendReading reading{{}, d};
        for (int n = 1; n <= 8; ++n) {
            const auto raw = window.RecvInt16(2 * n + 1);
            reading.raw[size_t(n - 1)] = raw;
            if (!raw) continue;
            QLineEdit* box = ui.*TemperatureRows[n - 1].box;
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
    SendCommand(*station + QLatin1String(ui->temp_High->isChecked() ? ReadAllHundredths : ReadAllTenths));
    return true;
}
