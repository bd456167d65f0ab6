/*
 * Drives the real main window through its own widgets and records its message boxes and questions
 * instead of showing them. The callbacks write to messages and questions, which must stay declared
 * before w so that they exist while the window is built.
 */
#include "LiveWindow.h"

#include "ui_frmMain.h"

void MapPorts(const QString& portMap) {
    qputenv("KRT6080E_PORTS", portMap.toLocal8Bit());
}

LiveWindow::LiveWindow(const QString& portMap)
    : mappedPorts_(portMap), w(frmMainEnv{nullptr, nullptr,
                                          [this](const QString& text, const QString&, QMessageBox::Icon,
                                                 QWidget*) { messages << text; },
                                          SystemRoots{}, MonitorEnv{},
                                          [this](const QString& text, const QString&, QWidget*) {
                                              questions << text;
                                              return true;
                                          }}) {}

// Success is read from the close button, since a click returns nothing.
bool LiveWindow::open(const QString& rate, int port) {
    w.form().ComboPort->setCurrentIndex(w.form().ComboPort->findText(QStringLiteral("COM%1").arg(port)));
    w.form().Combt->setCurrentIndex(w.form().Combt->findText(rate));
    w.form().cmdOpenPort->click();
    w.form().Slaveaddr->setText(QStringLiteral("1"));
    return w.form().cmdClosePort->isEnabled();
}
