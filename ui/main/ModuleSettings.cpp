// The module's own settings and maintenance: station address, baud rate, stop bits and parity read
// and written, the hardware ID and module temperature read, the guarded reset and restart.
#include "BuildSettings.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "ui/main/CommandFrames.h"
#include "ui/main/ModuleRequests.h"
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
    quint16 address; // one register
    Shows shows;
    QLineEdit* Ui::frmMain::*box = nullptr;  // Word, Temperature
    QComboBox* Ui::frmMain::*list = nullptr; // ListCode
    bool clearFirst = false;                 // box to " ", list to nothing picked
};

constexpr ReadRow ReadRows[] = {
    {.button = &Ui::frmMain::Command20,
     .id = CommandId::StationRead,
     .address = ModuleReg::Station,
     .shows = Shows::Word,
     .box = &Ui::frmMain::fhGPRSaddr,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command7,
     .id = CommandId::BaudRead,
     .address = ModuleReg::BaudCode,
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::bt},
    {.button = &Ui::frmMain::Command65,
     .id = CommandId::StopBitsRead,
     .address = ModuleReg::StopCode,
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::usart_stop,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command57,
     .id = CommandId::ParityRead,
     .address = ModuleReg::ParityCode,
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::usart_PS,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command58,
     .id = CommandId::HardwareIdRead,
     .address = ModuleReg::RandomNumber,
     .shows = Shows::Word,
     .box = &Ui::frmMain::random_ID},
    {.button = &Ui::frmMain::Command25,
     .id = CommandId::ModuleTemperatureRead,
     .address = ModuleReg::ModuleTemperature,
     .shows = Shows::Temperature,
     .box = &Ui::frmMain::NtcTemp},
};

struct ListWriteRow {
    QPushButton* Ui::frmMain::*button;
    QComboBox* Ui::frmMain::*list;
    quint16 address;   // takes the picked index
    const char* frame; // names the write in a question
};

constexpr ListWriteRow ListWriteRows[] = {
    {.button = &Ui::frmMain::Command6,
     .list = &Ui::frmMain::bt,
     .address = ModuleReg::BaudCode,
     .frame = QT_TRANSLATE_NOOP("frmMain", "波特率")},
    {.button = &Ui::frmMain::Command64,
     .list = &Ui::frmMain::usart_stop,
     .address = ModuleReg::StopCode,
     .frame = QT_TRANSLATE_NOOP("frmMain", "停止位")},
    {.button = &Ui::frmMain::Command60,
     .list = &Ui::frmMain::usart_PS,
     .address = ModuleReg::ParityCode,
     .frame = QT_TRANSLATE_NOOP("frmMain", "校验")},
};

// The module cannot run at 43000 baud: that item is never left picked in bt.
constexpr int UnsupportedBaudIndex = ModuleBaudCode(43000);
constexpr int FallbackBaudIndex = ModuleBaudCode(9600);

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

void SetupModuleSettings(frmMain& window) {
    Ui::frmMain& ui = window.form();
    for (const ReadRow& row : ReadRows) {
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&window, &ui, &row] {
            window.SetPendingCmd(row.id);
            if (row.clearFirst && row.box) (ui.*row.box)->setText(QStringLiteral(" "));
            if (row.clearFirst && row.list) (ui.*row.list)->setCurrentIndex(-1);
            SendReadRegisters(window, row.address, 1);
        });
        window.AddDecoder(row.id, [&window, &ui, &row] {
            switch (row.shows) {
            case Shows::Word:
                if (const auto word = window.RecvWord(RtuReply::RegisterAt(0)))
                    (ui.*row.box)->setText(QString::number(*word));
                break;
            case Shows::ListCode:
                // The code is the register's low byte.
                if (const auto code = window.RecvByte(RtuReply::RegisterAt(0) + 1);
                    code && *code < (ui.*row.list)->count())
                    (ui.*row.list)->setCurrentIndex(*code);
                break;
            case Shows::Temperature:
                if (const auto raw = window.RecvInt16(RtuReply::RegisterAt(0)))
                    (ui.*row.box)->setText(TemperatureText(*raw, 10));
                break;
            }
        });
    }

    for (const ListWriteRow& row : ListWriteRows) {
        QObject::connect(ui.*row.button, &QPushButton::clicked, &window, [&window, &ui, &row] {
            const int picked = (ui.*row.list)->currentIndex();
            if (picked < 0) {
                window.ShowMessage(frmMain::tr("请先选择\r\n"), {}, QMessageBox::NoIcon);
                return;
            }
            window.SetPendingCmd(CommandId::ReplyOnlyLogged);
            // The index goes as the register's low byte.
            SendWriteRegister(window, frmMain::tr(row.frame), row.address, quint16(picked & 0xFF));
        });
    }

    QObject::connect(ui.Command21, &QPushButton::clicked, &window, [&window, &ui] {
        window.SetPendingCmd(CommandId::ReplyOnlyLogged);
        if (!window.StationOrWarn()) return;
        const auto number = ParseDecimal(ui.fhGPRSaddr->text());
        const auto address = number ? RoundToInt32(*number) : std::nullopt;
        if (!address) {
            window.ShowMessage(frmMain::tr("“站地址设置”框中的新站地址不是有效的整数，命令未发送。"));
            return;
        }
        // Division toward zero and a remainder with the number's sign; each part keeps its low byte.
        const auto word = quint16(quint8(*address / 256) << 8 | quint8(*address % 256));
        SendWriteRegister(window, frmMain::tr("站地址设置"), ModuleReg::Station, word);
    });

    QObject::connect(ui.Command71, &QPushButton::clicked, &window, [&window] {
        window.SetPendingCmd(CommandId::Reset);
        SendWriteRegister(window, frmMain::tr("复位通信参数"), ModuleReg::Reset, BuildSettings::ResetGuard);
    });
    // The module echoes the written guard value when it has reset its parameters.
    window.AddDecoder(CommandId::Reset, [&window] {
        if (window.RecvWord(RtuReply::EchoedValueAt) == BuildSettings::ResetGuard)
            window.ShowMessage(frmMain::tr("复位成功"), {}, QMessageBox::NoIcon);
    });

    QObject::connect(ui.Command72, &QPushButton::clicked, &window, [&window] {
        window.SetPendingCmd(CommandId::ReplyOnlyLogged);
        SendWriteRegister(window, frmMain::tr("重启模块"), ModuleReg::Restart, BuildSettings::RestartGuard);
    });

    QObject::connect(ui.bt, &QComboBox::currentIndexChanged, &window, [&ui] { GuardBaudList(ui.bt); });
    ui.bt->installEventFilter(new BaudFocusGuard(ui.bt));
}
