// The module's own settings and maintenance: station address, baud rate, stop bits and parity read
// and written, the hardware ID and module temperature read, the guarded reset and restart.
#include "BuildSettings.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "ui/main/CommandFrames.h"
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
    QLineEdit* Ui::frmMain::*box = nullptr;  // Word, Temperature
    QComboBox* Ui::frmMain::*list = nullptr; // ListCode
    bool clearFirst = false;                 // box to " ", list to nothing picked
};

constexpr ReadRow ReadRows[] = {
    {.button = &Ui::frmMain::Command20,
     .id = CommandId::StationRead,
     .tail = " 03 00 1E 00 01",
     .shows = Shows::Word,
     .box = &Ui::frmMain::fhGPRSaddr,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command7,
     .id = CommandId::BaudRead,
     .tail = " 03 00 1F 00 01",
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::bt},
    {.button = &Ui::frmMain::Command65,
     .id = CommandId::StopBitsRead,
     .tail = " 03 00 22 00 01",
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::usart_stop,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command57,
     .id = CommandId::ParityRead,
     .tail = " 03 00 23 00 01",
     .shows = Shows::ListCode,
     .list = &Ui::frmMain::usart_PS,
     .clearFirst = true},
    {.button = &Ui::frmMain::Command58,
     .id = CommandId::HardwareIdRead,
     .tail = " 03 00 21 00 01",
     .shows = Shows::Word,
     .box = &Ui::frmMain::random_ID},
    {.button = &Ui::frmMain::Command25,
     .id = CommandId::ModuleTemperatureRead,
     .tail = " 03 00 20 00 01",
     .shows = Shows::Temperature,
     .box = &Ui::frmMain::NtcTemp},
};

struct ListWriteRow {
    QPushButton* Ui::frmMain::*button;
    QComboBox* Ui::frmMain::*list;
    const char* tail;  // followed by the picked index
    const char* frame; // names the write in a question
};

constexpr ListWriteRow ListWriteRows[] = {
    {.button = &Ui::frmMain::Command6,
     .list = &Ui::frmMain::bt,
     .tail = " 06 00 1F 00 ",
     .frame = QT_TRANSLATE_NOOP("frmMain", "波特率")},
    {.button = &Ui::frmMain::Command64,
     .list = &Ui::frmMain::usart_stop,
     .tail = " 06 00 22 00 ",
     .frame = QT_TRANSLATE_NOOP("frmMain", "停止位")},
    {.button = &Ui::frmMain::Command60,
     .list = &Ui::frmMain::usart_PS,
     .tail = " 06 00 23 00 ",
     .frame = QT_TRANSLATE_NOOP("frmMain", "校验")},
};

constexpr const char* StationWriteTail = " 06 00 1E ";
constexpr const char* ResetTail = " 06 01 09 ";
constexpr const char* RestartTail = " 06 00 25 ";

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
            if (const auto station = window.StationOrWarn())
                window.SendCommand(*station + QLatin1String(row.tail));
        });
        window.AddDecoder(row.id, [&window, &ui, &row] {
            switch (row.shows) {
            case Shows::Word:
                if (const auto word = window.RecvWord(3)) (ui.*row.box)->setText(QString::number(*word));
                break;
            case Shows::ListCode:
                if (const auto code = window.RecvByte(4); code && *code < (ui.*row.list)->count())
                    (ui.*row.list)->setCurrentIndex(*code);
                break;
            case Shows::Temperature:
                if (const auto raw = window.RecvInt16(3)) (ui.*row.box)->setText(TemperatureText(*raw, 10));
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
            if (const auto station = window.StationForWriteOrAsk(frmMain::tr(row.frame)))
                window.SendCommand(*station + QLatin1String(row.tail) + HexByte(picked));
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
        const auto station = window.StationForWriteOrAsk(frmMain::tr("站地址设置"));
        if (!station) return;
        // Division toward zero and a remainder with the number's sign; each part keeps its low byte.
        window.SendCommand(*station + QLatin1String(StationWriteTail) + HexByte(*address / 256) + u' ' +
                           HexByte(*address % 256));
    });

    QObject::connect(ui.Command71, &QPushButton::clicked, &window, [&window] {
        window.SetPendingCmd(CommandId::Reset);
        if (const auto station = window.StationForWriteOrAsk(frmMain::tr("复位通信参数")))
            window.SendCommand(*station + QLatin1String(ResetTail) + WordTokens(BuildSettings::ResetGuard));
    });
    // The module echoes the written guard value when it has reset its parameters.
    window.AddDecoder(CommandId::Reset, [&window] {
        const auto high = window.RecvByte(4), low = window.RecvByte(5);
        if (high && low && *high == BuildSettings::ResetGuard >> 8 &&
            *low == (BuildSettings::ResetGuard & 0xFF))
            window.ShowMessage(frmMain::tr("复位成功"), {}, QMessageBox::NoIcon);
    });

    QObject::connect(ui.Command72, &QPushButton::clicked, &window, [&window] {
        window.SetPendingCmd(CommandId::ReplyOnlyLogged);
        if (const auto station = window.StationForWriteOrAsk(frmMain::tr("重启模块")))
            window.SendCommand(*station + QLatin1String(RestartTail) +
                               WordTokens(BuildSettings::RestartGuard));
    });

    QObject::connect(ui.bt, &QComboBox::currentIndexChanged, &window, [&ui] { GuardBaudList(ui.bt); });
    ui.bt->installEventFilter(new BaudFocusGuard(ui.bt));
}
