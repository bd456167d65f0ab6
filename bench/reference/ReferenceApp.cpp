// The reference the window's start-up, memory and idle cost are measured against: a plain Qt widgets
// program with the main window's own layout (the controls of frmMain.ui, built by the same generated
// code, at the same fixed size) and none of the tool's behaviour. Given a device, it also does the
// least an open port costs in this design: a Qt Serial Port read on a 50 ms timer.
//   krt-reference [DEVICE]
#include "ui_frmMain.h"

#include <QApplication>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    Ui::frmMain ui;
    ui.setupUi(&window);
    window.setFixedSize(window.size());
    window.show();
    QSerialPort port;
    QTimer poll;
    if (argc > 1) {
        port.setPortName(QString::fromLocal8Bit(argv[1]));
        if (!port.open(QIODevice::ReadWrite) || !port.setBaudRate(9600)) return 1;
        QObject::connect(&poll, &QTimer::timeout, &port, [&port] { port.readAll(); });
        poll.start(50);
    }
    return app.exec();
}
