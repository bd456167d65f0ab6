// One fuzz input as a reply to the main window: which id is pending, whether the reply gets a correct
// CRC (so that it reaches the decoders), the resolution selector, whether a request went out first,
// and the reply bytes. After the reply has been processed, every box that changed must belong to the
// pending id and hold a text its decoder can produce; a reply that fails the frame check or is an
// exception reply changes nothing. The monitor gets the reply's lines in their order and nothing else:
// "接收:" and the frame for a valid frame, then the exception's line for an exception reply; one
// "校验错误" line for any other take; "无应答" once the time-out has passed after a request that got
// no valid frame.
// Shared by the libFuzzer target and the deterministic short form in ./test.
#pragma once

#include "WindowRig.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ReplyFuzzer {
public:
    ReplyFuzzer(); // needs a QApplication; opens COM1 of a scripted serial library

    // Input: byte 0 picks the id, byte 1 holds the flags (bit 0: append a correct CRC, bit 1:
    // 0.01 °C selector ticked, bit 2: a request is sent before the reply comes), the rest is the
    // reply. Empty when all is well, else what went wrong.
    QString run(const QByteArray& input);

    frmMain& window() { return rig_.w(); }

    // Runs in which a decoder changed a box: the inputs reach the decoders.
    int changedRuns() const { return changedRuns_; }

    // Every id the window knows, and a few it does not.
    const QList<int>& ids() const { return ids_; }
    static constexpr quint8 WithCrcFlag = 0x01, HundredthsFlag = 0x02, SentFlag = 0x04;
    static constexpr int MaxReply = 1024; // one poll's read

private:
    WindowRig rig_;
    QList<int> ids_;
    int hardwareIdReadId_ = 0;
    // The id of the last request that went out; both requests sent are reads of one register at
    // station 1, so a frame taken under that id is judged against such a read.
    int lastSentId_ = 0;
    int changedRuns_ = 0;
};
