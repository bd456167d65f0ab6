// The module's own settings and maintenance: station address, baud rate, stop bits and parity read
// and written, the hardware ID and module temperature read, the guarded reset and restart.
#include "BuildSettings.h"
#include "codec/NumberText.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QEvent>

namespace {

// What a read's decoder puts where.
enum class Shows {
    Word,        // unsigned register word in decimal, into a box
    ListCode,    // low byte as the list's index
    Temperature, // signed tenths of a degree, into a box
};

struct ReadRow {
    QPushButton* Ui::frmMain::*button;
    int id;
    const char* tail;
    Shows shows;
    QLineEdit* Ui::frmMain::*box;  // Word, Temperature
    QComboBox* Ui::frmMain::*list; // ListCode
    bool clearFirst;               // box to " ", list to nothing picked
};

constexpr int StationReadId = 9;
constexpr int BaudReadId = 10;
constexpr int StopBitsReadId = 40;
constexpr int ParityReadId = 41;
constexpr int HardwareIdReadId = 42;
constexpr int ModuleTemperatureReadId = 8;
constexpr int ResetId = 7;

constexpr ReadRow ReadRows[] = {
    {&Ui::frmMain::Command20, StationReadId, " 03 00 1E 00 01", Shows::Word, &Ui::frmMain::fhGPRSaddr,
     nullptr, true},
    {&Ui::frmMain::Command7, BaudReadId, " 03 00 1F 00 01", Shows::ListCode, nullptr, &Ui::frmMain::bt,
     false},
    {&Ui::frmMain::Command65, StopBitsReadId, " 03 00 22 00 01", Shows::ListCode, nullptr,
     &Ui::frmMain::usart_stop, true},
    {&Ui::frmMain::Command57, ParityReadId, " 03 00 23 00 01", Shows::ListCode, nullptr,
     &Ui::frmMain::usart_PS, true},
    {&Ui::frmMain::Command58, HardwareIdReadId, " 03 00 21 00 01", Shows::Word, &Ui::frmMain::random_ID,
     nullptr, false},
    {&Ui::frmMain::Command25, ModuleTemperatureReadId, " 03 00 20 00 01", Shows::Temperature,
     &Ui::frmMain::NtcTemp, nullptr, false},
};

struct ListWriteRow {
    QPushButton* Ui::frmMain::*button;
    QComboBox* Ui::frmMain::*list;
    const char* tail; // followed by the picked index
};

constexpr ListWriteRow ListWriteRows[] = {
    {&Ui::frmMain::Command6, &Ui::frmMain::bt, " 06 00 1F 00 "},
    {&Ui::frmMain::Command64, &Ui::frmMain::usart_stop, " 06 00 22 00 "},
    {&Ui::frmMain::Command60, &Ui::frmMain::usart_PS, " 06 00 23 00 "},
};

constexpr const char* StationWriteTail = " 06 00 1E ";
constexpr const char* ResetTail = " 06 01 09 ";
constexpr const char* RestartTail = " 06 00 25 ";

// The module cannot run at 43000 baud: that item is never left picked in bt.
constexpr int UnsupportedBaudIndex = 8;
constexpr int FallbackBaudIndex = 5; // "9600"

void GuardBaudList(QComboBox* list) {
    if (list->currentIndex() == UnsupportedBaudIndex) list->setCurrentIndex(FallbackBaudIndex);
}

class BaudFocusGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) GuardBaudList(static_cast<QComboBox*>(watched));
        return false;
    }
};

} // namespace

void frmMain::SetupModuleSettings() {
    for (const ReadRow& row : ReadRows) {
        connect(ui.get()->*row.button, &QPushButton::clicked, this, [this, &row] {
            PendingCmd = row.id;
            if (row.clearFirst && row.box) (ui.get()->*row.box)->setText(QStringLiteral(" "));
            if (row.clearFirst && row.list) (ui.get()->*row.list)->setCurrentIndex(-1);
            if (const auto station = StationOrWarn()) SendCommand(*station + QLatin1String(row.tail));
        });
        AddDecoder(row.id, [this, &row] {
            switch (row.shows) {
            case Shows::Word:
                if (const auto word = RecvWord(3)) (ui.get()->*row.box)->setText(QString::number(*word));
                break;
            case Shows::ListCode:
                if (const auto code = RecvByte(4); code && *code < (ui.get()->*row.list)->count())
                    (ui.get()->*row.list)->setCurrentIndex(*code);
                break;
            case Shows::Temperature:
                if (const auto raw = RecvInt16(3)) (ui.get()->*row.box)->setText(TemperatureText(*raw, 10));
                break;
            }
        });
    }

    for (const ListWriteRow& row : ListWriteRows) {
        connect(ui.get()->*row.button, &QPushButton::clicked, this, [this, &row] {
            const int picked = (ui.get()->*row.list)->currentIndex();
            if (picked < 0) {
                ShowMessage(QStringLiteral("请先选择\r\n"), {}, QMessageBox::NoIcon);
                return;
            }
            PendingCmd = ReplyOnlyLogged;
            if (const auto station = StationOrWarn())
                SendCommand(*station + QLatin1String(row.tail) + HexByte(picked));
        });
    }

    connect(ui->Command21, &QPushButton::clicked, this, [this] {
        PendingCmd = ReplyOnlyLogged;
        const auto station = StationOrWarn();
        if (!station) return;
        const auto number = ParseDecimal(ui->fhGPRSaddr->text());
        const auto address = number ? RoundToInt32(*number) : std::nullopt;
        if (!address) {
            ShowMessage(QStringLiteral("“站地址设置”框中的新站地址不是有效的整数，命令未发送。"));
            return;
        }
        // Division toward zero and a remainder with the number's sign; each part keeps its low byte.
        SendCommand(*station + QLatin1String(StationWriteTail) + HexByte(*address / 256) + u' ' +
                    HexByte(*address % 256));
    });

    connect(ui->Command71, &QPushButton::clicked, this, [this] {
        PendingCmd = ResetId;
        if (const auto station = StationOrWarn())
            SendCommand(*station + QLatin1String(ResetTail) + WordTokens(BuildSettings::ResetGuard));
    });
    // The module echoes the written guard value when it has reset its parameters.
    AddDecoder(ResetId, [this] {
        const auto high = RecvByte(4), low = RecvByte(5);
        if (high && low && *high == BuildSettings::ResetGuard >> 8 &&
            *low == (BuildSettings::ResetGuard & 0xFF))
            ShowMessage(QStringLiteral("复位成功"), {}, QMessageBox::NoIcon);
    });

    connect(ui->Command72, &QPushButton::clicked, this, [this] {
        PendingCmd = ReplyOnlyLogged;
        if (const auto station = StationOrWarn())
            SendCommand(*station + QLatin1String(RestartTail) + WordTokens(BuildSettings::RestartGuard));
    });

    connect(ui->bt, &QComboBox::currentIndexChanged, this, [this] { GuardBaudList(ui->bt); });
    ui->bt->installEventFilter(new BaudFocusGuard(ui->bt));
}
