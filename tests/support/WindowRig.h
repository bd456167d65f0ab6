// A main window on the scripted serial library and a driven clock, with message boxes captured.
#pragma once

#include "FakePComm.h"
#include "serial/VirtualClock.h"
#include "ui/main/frmMain.h"

#include <QMessageBox>
#include <QStringList>
#include <memory>

struct CapturedMessage {
    QString text;
    QString title;
    QMessageBox::Icon icon;
};

class WindowRig {
public:
    // roots: the device, sysfs and process trees the panel reads for names (a FakeSystem's).
    explicit WindowRig(QList<int> ports = {1}, SystemRoots roots = {});

    FakePComm lib;
    VirtualClock clock;
    QList<CapturedMessage> messages;
    std::unique_ptr<frmMain> window;

    frmMain& w() { return *window; }
    // Builds the window anew (the constructor does it once): its load lists the ports again.
    void load();
    // Opens COM<port> through the port panel at the rate shown in Combt.
    bool open(int port = 1, const QString& rate = QStringLiteral("9600"));
    // Frames written on a port since the last call.
    QList<QByteArray> takeWritten(int port = 1);
    // Queues a reply on the port and lets the poll, the quiet time and Timer1 pass.
    void reply(const QByteArray& bytes, int port = 1);
    QString monitor() const;

private:
    SystemRoots roots_;
};
