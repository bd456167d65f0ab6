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
    explicit WindowRig(QList<int> ports = {1}, MonitorEnv monitor = {});

    FakePComm lib;
    VirtualClock clock;
    QList<CapturedMessage> messages;
    std::unique_ptr<frmMain> window;

    frmMain& w() { return *window; }
    // Opens COM<port> through the port panel at the rate shown in Combt.
    bool open(int port = 1, const QString& rate = QStringLiteral("9600"));
    // Frames written on a port since the last call.
    QList<QByteArray> takeWritten(int port = 1);
    // Queues a reply on the port and lets the poll, the quiet time and Timer1 pass.
    void reply(const QByteArray& bytes, int port = 1);
    QString monitor() const;
};
