// The main window on the scripted serial library and a driven clock, with message boxes captured: the
// one rig of every window test that does not run in real time.
//
//   WindowRig rig;                    COM1 listed, closed; WindowRig rig({1, 3}) lists COM1 and COM3
//   WindowRig rig(WindowRig::Online); COM1 open at 9600 through the port panel, station 1 in Slaveaddr
//   rig.click("Command8")             clicks a button; returns the frames that click wrote
//   rig.sent()                        takes the frames written since the last sent()
//   rig.reply(bytes)                  queues a reply and waits one reply cycle
//   rig.waitReplyCycle()              waits one reply cycle (for an answer a responder queued)
#pragma once

#include "FakePComm.h"
#include "VirtualClock.h"
#include "serial/cComm.h"
#include "ui/main/frmMain.h"

#include <QMessageBox>
#include <QStringList>
#include <memory>

class QLineEdit;
class QPushButton;

struct CapturedMessage {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QWidget* over; // the window it opens over
};

class WindowRig {
public:
    enum Start { Closed, Online };

    // From bytes on the line to the reply's decoder: the poll that reads them, the port object's
    // quiet time seen at a later poll (more than 100 ms, so 150 ms after the read), Timer1, and a
    // tick beyond.
    static constexpr int UntilReadMs = cComm::PollInterval;
    static constexpr int UntilAnnouncedMs = 150;
    static constexpr int ReplyTimerMs = 300;
    static constexpr int ReplyCycleMs = UntilReadMs + UntilAnnouncedMs + ReplyTimerMs + 10;

    // roots: the device, sysfs and process trees the panel reads for device names (a FakeSystem's);
    // monitor: what the monitor box takes (its session file goes to XDG_DATA_HOME unless turned off).
    explicit WindowRig(QList<int> ports = {1}, Start start = Closed, SystemRoots roots = {},
                       MonitorEnv monitor = {});
    explicit WindowRig(Start start) : WindowRig({1}, start) {}

    FakePComm lib;
    VirtualClock clock;
    QList<CapturedMessage> messages;
    QList<CapturedMessage> questions; // the window's questions, each answered by answer
    bool answer = true;
    std::unique_ptr<frmMain> window;

    frmMain& w() { return *window; }
    // Builds the window anew, closed: its load lists the ports again.
    void load();

    // Opens COM<port> through the port panel at the rate picked in Combt; true when it opened.
    bool open(int port = 1, const QString& rate = QStringLiteral("9600"));

    // Controls by object name; a name the window lacks ends the test run with its name.
    QPushButton* button(const QString& name);
    QLineEdit* box(const QString& name);
    // The text of a box, or the picked item of a list; setText picks the list item with that text.
    QString text(const QString& name);
    QStringList texts(const QStringList& names);
    void setText(const QString& name, const QString& text);
    void setTexts(const QStringList& names, const QStringList& texts);

    QList<QByteArray> click(const QString& buttonName, int port = 1);
    QList<QByteArray> click(QPushButton* button, int port = 1);
    QList<QByteArray> sent(int port = 1);
    void reply(const QByteArray& bytes, int port = 1);
    void waitReplyCycle() { clock.advance(ReplyCycleMs); }

    QString monitor() const;

private:
    SystemRoots roots_;
    MonitorEnv monitor_;
};
