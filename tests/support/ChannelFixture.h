// A main window of the channel frames on the scripted serial library and a driven clock, COM1 open,
// message boxes captured. Expected frames get their CRC from ReferenceCrc.h, apart from the codec
// under test.
#pragma once

#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // made by AutoUic for the test that includes this file

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Register words as hex text: {0x0F6E, 0x8000} gives "0F6E8000".
inline QByteArray Words(std::initializer_list<quint16> words) {
    QByteArray text;
    for (quint16 w : words)
        text += QByteArray::number(w, 16).rightJustified(4, '0');
    return text;
}

class ChannelWindow : public WindowRig {
public:
    ChannelWindow() {
        w.form().Slaveaddr->setText(QStringLiteral("1"));
        Inside(w).cmdOpenPort_Click();
    }

    FakePComm& fake = lib;
    frmMain& w = *window;

    QPushButton* button(const char* name) { return w.findChild<QPushButton*>(QLatin1String(name)); }
    QLineEdit* box(const char* name) { return w.findChild<QLineEdit*>(QLatin1String(name)); }
    void click(const char* name) { button(name)->click(); }

    QList<QByteArray> sent() { return takeWritten(); }
    // Queues reply bytes and lets the poll, the quiet time and Timer1 pass.
    void reply(const QByteArray& bytes) {
        fake.queue(1, bytes);
        settle();
    }
    void settle() { clock.advance(600); }
    QStringList texts(const QStringList& boxes) {
        QStringList result;
        for (const QString& name : boxes)
            result << box(name.toLatin1().constData())->text();
        return result;
    }
};
