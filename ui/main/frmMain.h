// The main window: the port panel, one button per module operation, and the monitor box that logs
// every frame. One request at a time: a button writes the id of the reply it awaits into PendingCmd
// and sends; ProcessReply decodes whatever valid frame comes next under that id.
#pragma once

#include "serial/PComm.h"
#include "serial/WinTimer.h"
#include "ui/trend/TrendSource.h"

#include <QByteArray>
#include <QHash>
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class cComm;
class cAutoComm;
namespace Ui {
class frmMain;
}

// Shows a message box: text, title (empty: the application's title) and icon, with an OK button.
using MessageFn = std::function<void(const QString& text, const QString& title, QMessageBox::Icon icon)>;

// What the window takes from outside. Left empty: the Qt Serial Port backend, real timers with the
// system tick count, real message boxes.
struct frmMainEnv {
    PComm* serial = nullptr;
    VirtualClock* clock = nullptr;
    MessageFn showMessage;
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(frmMainEnv env = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Request/response cycle.
    void SendCommand(const QString& text);
    void AppendMonitor(const QString& text);
    void ProcessReply();
    void oComm_OnComm();
    void Timer1_Timer();

    // Port panel.
    void SetButtonState();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();

    // Device search.
    void Command1_Click();
    void oAC_StartDetect(qint32 CurCommPort, qint32 CurBaudrate);
    void oAC_EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_AllOK();

    // Ids of PendingCmd that no table of a command unit owns.
    static constexpr int NoReplyAwaited = -1;
    static constexpr int ReplyOnlyLogged = 0;

    qint32 PendingCmd = ReplyOnlyLogged;
    QByteArray RecvBuf;
    bool AllowMonitor = false;
    cComm* oComm = nullptr;
    cAutoComm* oAC = nullptr;
    WinTimer* Timer1 = nullptr;
    WinTimer* timerPCComm = nullptr;

    void ShowMessage(const QString& text, const QString& title = {},
                     QMessageBox::Icon icon = QMessageBox::Information);

    // Data bytes of RecvBuf, bounds-checked: the last two bytes are the CRC and never data.
    std::optional<quint8> RecvByte(int index) const;
    std::optional<quint16> RecvWord(int highIndex) const; // unsigned, high byte first
    std::optional<qint16> RecvInt16(int highIndex) const; // signed 16-bit, high byte first

    // The station token from Slaveaddr; empty (after telling the user) when it is not a whole number.
    std::optional<QString> StationOrWarn();
    // A value box's text as a register word: the number times scale, rounded ties to even, signed
    // 16-bit. Empty (after telling the user which box and what is wrong) when it cannot be sent.
    std::optional<quint16> RegisterWordOrWarn(const QString& text, double scale, const QString& where);

    // Decoders of ProcessReply, by PendingCmd id; the command units fill it.
    void AddDecoder(int id, std::function<void()> decoder);

    // A click on "读取所有" for the trend window, made only where it sends without a message: false
    // when nothing was sent (port closed, a search going on, no valid station address).
    bool RequestAllTemperatures();

signals:
    void CommandSent();                                    // a frame went out through SendCommand
    void TemperaturesDecoded(const TrendReading& reading); // the read-all decoder ran

public:
    Ui::frmMain* ui;

private:
    void Form_Load();
    void SetupTemperatures();
    void SetupNtcResistances();
    void SetupOffsets();
    void SetupBValues();
    void SetupModuleSettings();
    void SetupSearch();
    void SetupTrend();

    frmMainEnv env_;
    std::unique_ptr<PComm> ownSerial_;
    QHash<int, std::function<void()>> Decoders;
};
