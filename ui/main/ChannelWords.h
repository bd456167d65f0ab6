// Writes of the calibration frames (offsets, B values): box texts to register words, sent after the
// station prefix and a request tail.
#pragma once

#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QList>

// One channel of a calibration frame: its box, its read button with the id and request tail of
// the read, its set button with the request tail of the write.
struct WordRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*readButton;
    int readId;
    const char* readTail;
    QPushButton* Ui::frmMain::*setButton;
    const char* writeTail;
};

struct WordBox {
    int channel;
    QLineEdit* box;
};

// Sends the station prefix, tail and the register words of the boxes in the order given, each box's
// number times scale. Every word is built before anything is sent: a box that cannot be sent, or a
// Slaveaddr that is not a whole number, sends nothing and tells the user which ("<frame> CH<n>").
void SendWordWrite(frmMain& window, const char* tail, const QList<WordBox>& boxes, double scale,
                   const QString& frameTitle);
