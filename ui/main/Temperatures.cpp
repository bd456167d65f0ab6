// The frame "实时温度(℃)": one read per channel and a read-all, at 0.1 °C or, with temp_High ticked,
// at 0.01 °C. The read-all at 0.01 °C also marks the channels outside 24.95 to 25.05 °C in red.
#include "codec/NumberText.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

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
    {&Ui::frmMain::CH1, &Ui::frmMain::Command8, 2, " 03 00 28 00 01", " 03 00 3c 00 01"},
    {&Ui::frmMain::CH2, &Ui::frmMain::Command9, 3, " 03 00 29 00 01", " 03 00 3D 00 01"},
    {&Ui::frmMain::CH3, &Ui::frmMain::Command10, 4, " 03 00 2A 00 01", " 03 00 3E 00 01"},
    {&Ui::frmMain::CH4, &Ui::frmMain::Command11, 5, " 03 00 2B 00 01", " 03 00 3F 00 01"},
    {&Ui::frmMain::CH5, &Ui::frmMain::Command31, 11, " 03 00 2C 00 01", " 03 00 40 00 01"},
    {&Ui::frmMain::CH6, &Ui::frmMain::Command30, 12, " 03 00 2D 00 01", " 03 00 41 00 01"},
    {&Ui::frmMain::CH7, &Ui::frmMain::Command29, 13, " 03 00 2E 00 01", " 03 00 42 00 01"},
    {&Ui::frmMain::CH8, &Ui::frmMain::Command28, 14, " 03 00 2F 00 01", " 03 00 43 00 01"},
};

constexpr int ReadAllId = 6;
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

} // namespace

void frmMain::SetupTemperatures() {
    // The resolution is read again when a reply is decoded: the id does not record it.
    const auto divisor = [this] { return ui->temp_High->isChecked() ? 100 : 10; };
    const auto send = [this](const char* tenths, const char* hundredths) {
        const char* tail = ui->temp_High->isChecked() ? hundredths : tenths;
        if (const auto station = StationOrWarn()) SendCommand(*station + QLatin1String(tail));
    };

    for (const TemperatureRow& row : TemperatureRows) {
        connect(ui->*row.button, &QPushButton::clicked, this, [this, &row, send] {
            PendingCmd = row.id;
            (ui->*row.box)->setText(QStringLiteral(" "));
            send(row.tenths, row.hundredths);
        });
        AddDecoder(row.id, [this, &row, divisor] {
            if (const auto raw = RecvInt16(3)) (ui->*row.box)->setText(TemperatureText(*raw, divisor()));
        });
    }

    connect(ui->Command12, &QPushButton::clicked, this, [this, send] {
        for (const TemperatureRow& row : TemperatureRows)
            (ui->*row.box)->setText(QStringLiteral(" "));
        PendingCmd = ReadAllId;
        send(ReadAllTenths, ReadAllHundredths);
    });
    AddDecoder(ReadAllId, [this, divisor] {
        const int d = divisor();
        TrendReading reading{{}, d};
        for (int n = 1; n <= 8; ++n) {
            const auto raw = RecvInt16(2 * n + 1);
            reading.raw[size_t(n - 1)] = raw;
            if (!raw) continue;
            QLineEdit* box = ui->*TemperatureRows[n - 1].box;
            box->setText(TemperatureText(*raw, d));
            if (d == 100 && *raw != SensorFaultRaw) SetTextColour(box, *raw);
        }
        emit TemperaturesDecoded(reading);
    });
}
