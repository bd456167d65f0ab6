// What the tests look at inside the main window: the cycle's state, the port object, the timers and
// the handlers they call directly. Inside(w).PendingCmd reads and writes the window's own member.
#pragma once

#include "ui/main/frmMain.h"

struct frmMainProbe {
    explicit frmMainProbe(frmMain& window)
        : w(window), PendingCmd(window.Cycle->PendingCmd), RecvBuf(window.Cycle->RecvBuf),
          AllowMonitor(window.Cycle->AllowMonitor), oComm(window.oComm.get()), oAC(window.oAC),
          Timer1(window.Timer1), timerPCComm(window.timerPCComm) {}

    frmMain& w;
    qint32& PendingCmd;
    QByteArray& RecvBuf;
    bool& AllowMonitor;
    cComm* oComm;
    cAutoComm*& oAC;
    WinTimer* Timer1;
    WinTimer* timerPCComm;

    void cmdOpenPort_Click() { w.cmdOpenPort_Click(); }
    void cmdClosePort_Click() { w.cmdClosePort_Click(); }
    void Command23_Click() { w.Command23_Click(); }
    void Command1_Click() { w.Command1_Click(); }
    // Puts in a decoder whether or not the id has one: for tests that plant a faulty decoder.
    void ReplaceDecoder(int id, std::function<void()> decoder) {
        w.Cycle->ReplaceDecoder(id, std::move(decoder));
    }
};

inline frmMainProbe Inside(frmMain& window) {
    return frmMainProbe(window);
}
