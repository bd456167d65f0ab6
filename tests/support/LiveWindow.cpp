#include "LiveWindow.h"

#include "ui_frmMain.h"

void MapPorts(const QString& portMap) {
    qputenv("KRT6080E_PORTS", portMap.toLocal8Bit());
}

LiveWindow::LiveWindow(const QString& portMap)
    : mappedPorts_(portMap),
      w(frmMainEnv{nullptr, nullptr,
                   [this](const QString& text, const QString&, QMessageBox::Icon) { messages << text; }}) {}

bool LiveWindow::open(const QString& rate, int port) {
    w.ui->ComboPort->setCurrentIndex(w.ui->ComboPort->findText(QStringLiteral("COM%1").arg(port)));
    w.ui->Combt->setCurrentIndex(w.ui->Combt->findText(rate));
    w.ui->cmdOpenPort->click();
    w.ui->Slaveaddr->setText(QStringLiteral("1"));
    return w.ui->cmdClosePort->isEnabled();
}
