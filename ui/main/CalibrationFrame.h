// The two calibration frames (offsets, B values) work alike: per channel a box with a read and a set
// button, and frame-wide read-all (to the broadcast station 00), set-all and Reset buttons. One table
// describes a frame; one set of handlers serves both.
#pragma once

#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>

// One channel: its box, its read button with the id of the read, its set button. Channel n (from 0)
// is register n from the frame's first.
struct WordRow {
    QLineEdit* Ui::frmMain::*box;
    QPushButton* Ui::frmMain::*readButton;
    int readId;
    QPushButton* Ui::frmMain::*setButton;
};

struct CalibrationFrame {
    const char* title; // names the frame in messages
    const WordRow (&rows)[8];
    quint16 firstRegister; // channel 1's
    QPushButton* Ui::frmMain::*readAllButton;
    int readAllId;
    QPushButton* Ui::frmMain::*setAllButton;
    QPushButton* Ui::frmMain::*resetButton;
    const char* resetText;
    const char* clearedText;           // what a read puts into its boxes until the reply comes
    double scale;                      // box number times scale is the register word
    QString (*wordText)(quint16 word); // a register word as its box shows it
};

void SetupCalibrationFrame(frmMain& window, const CalibrationFrame& frame);
