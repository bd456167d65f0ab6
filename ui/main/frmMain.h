// The main window: the port panel, one button per module operation, and the monitor box that logs
// every frame. One request on the line at a time, through the window's RequestCycle: a button writes
// the id of the reply it awaits and sends; the cycle decodes the frame that answers that request
// under its id, and a request made while the line is busy waits in its queue.
//
// The command frames (temperatures, resistances, offsets, B values, module settings) are units of
// their own over the public interface below; the cycle, the port panel and the device search are
// the window's own.
#pragma once

#include "serial/PComm.h"
#include "serial/PortMap.h"
#include "serial/WinTimer.h"
#include "ui/main/CommandIds.h"
#include "ui/main/MonitorBox.h"
#include "ui/main/RequestCycle.h"
#include "ui/trend/TrendSource.h"

#include <QByteArray>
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

// Shows a message box over the window over: text, title (empty: the application's title) and icon,
// with an OK button.
using MessageFn =
    std::function<void(const QString& text, const QString& title, QMessageBox::Icon icon, QWidget* over)>;

// Asks a question over the window over with the buttons yes and no (no the default): true for yes.
using QuestionFn = std::function<bool(const QString& text, const QString& title, QWidget* over)>;

// What the window takes from outside. Left empty: the Qt Serial Port backend, the system clock,
// real message boxes, the system's own device, sysfs and process trees.
struct frmMainEnv {
    PComm* serial = nullptr;
    WinClock* clock = nullptr;
    MessageFn showMessage{};
    SystemRoots roots{};
    MonitorEnv monitor{}; // its context (the port in force) is the window's own
    QuestionFn ask{};
};

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(frmMainEnv env = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's controls.
    Ui::frmMain& form() { return *ui; }
    const Ui::frmMain& form() const { return *ui; }
    // The window's clock: its tick count, and timers that run on it (a QTimer, or a test's).
    WinClock& clock() { return *env_.clock; }

    // The request/response cycle: a command writes the id of the reply it awaits, then sends. While a
    // request is on the line, the id goes with the next SendCommand into the queue.
    void SetPendingCmd(qint32 id);
    // Sends at once when the line is free; queues otherwise. A request equal to one already queued
    // (the same id and frame: a button clicked again before its request went out) is that one.
    void SendCommand(const QString& text);
    void AppendMonitor(const QString& text);
    // The monitor every unit logs through.
    MonitorBox& monitor() { return *Monitor; }
    // The decoder of ProcessReply for replies awaited under id. An id that already has one, or
    // that has none by definition, is a programming error: refused, and fatal in a debug build.
    bool AddDecoder(int id, std::function<void()> decoder);

    // Data bytes of the reply being decoded, bounds-checked: the last two bytes are the CRC and
    // never data.
    std::optional<quint8> RecvByte(int index) const;
    std::optional<quint16> RecvWord(int highIndex) const; // unsigned, high byte first
    std::optional<qint16> RecvInt16(int highIndex) const; // signed 16-bit, high byte first

    // Over this window unless another of its windows (the trend window) is named.
    void ShowMessage(const QString& text, const QString& title = {},
                     QMessageBox::Icon icon = QMessageBox::Information, QWidget* over = nullptr);
    bool Ask(const QString& text, const QString& title, QWidget* over = nullptr);
    bool PortIsOpen() const;
    // The station token from Slaveaddr; empty (after telling the user) when it is not a whole number.
    std::optional<QString> StationOrWarn();
    // The same for a write or a restart, named by what: at station 0, the broadcast address that
    // every module on the line takes, only once the user has agreed, asked once a run.
    std::optional<QString> StationForWriteOrAsk(const QString& what);
    // A value box's text as a register word: the number times scale, rounded ties to even, signed
    // 16-bit. Empty (after telling the user which box and what is wrong) when it cannot be sent.
    std::optional<quint16> RegisterWordOrWarn(const QString& text, double scale, const QString& where);

    // The read-all request for the trend window, through the queue, made only where it goes without a
    // message: false when nothing was sent (port closed, a search going on, no valid station
    // address). The boxes keep their values until the reply is decoded into them.
    bool RequestAllTemperatures();
    // True while the trend window's request waits in the queue or on the line.
    bool TrendSamplePending() const;
    // The request/response cycle the buttons drive.
    RequestCycle& cycle() { return *Cycle; }

signals:
    void TrendSampleDecoded(const TrendReading& reading); // the read-all decoder ran for the trend window
    void TrendSampleUnanswered();    // the trend window's request had its time-out or a take not decoded
    void PortOpenChanged(bool open); // opened, closed or lost

private:
    friend struct frmMainProbe; // tests/support: what the tests look at inside

    void CancelRequests();  // the port closed or went to the scanner: nothing is awaited any more
    void LineFlooded();     // the line never went quiet: the port is closed with that reason
    bool Searching() const; // a device search runs: the scanner has the port

    // Port panel, load and unload.
    void Form_Load();
    void SetButtonState();
    void cmdOpenPort_Click();
    void cmdClosePort_Click();
    void Command23_Click();
    void oComm_OnLost();

    // Device search.
    void SetupSearch();
    void Command1_Click();
    void oAC_StartDetect(qint32 CurCommPort, qint32 CurBaudrate);
    void oAC_EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK);
    void oAC_RecvData(QByteArray& outData, bool& isContinue);
    void oAC_AllOK();

    frmMainEnv env_;
    std::unique_ptr<PComm> ownSerial_; // before oComm, which closes its port through it
    std::unique_ptr<Ui::frmMain> ui;

    // The window is the only owner of its port object and releases it before its children (the
    // poll timer among them) and before the serial library.
    std::unique_ptr<cComm> oComm;
    cAutoComm* oAC = nullptr;
    WinTimer* Timer1 = nullptr;
    WinTimer* timerPCComm = nullptr;
    MonitorBox* Monitor = nullptr;
    RequestCycle* Cycle = nullptr;
    bool BroadcastAgreed = false;
};
