#include "WindowRig.h"

#include "ui_frmMain.h"

WindowRig::WindowRig(QList<int> ports, MonitorEnv monitor) : lib(std::move(ports)) {
    window = std::make_unique<frmMain>(
        frmMainEnv{&lib, &clock,
                   [this](const QString& text, const QString& title, QMessageBox::Icon icon) {
                       messages.append({text, title, icon});
                   },
                   std::move(monitor)});
}

bool WindowRig::open(int port, const QString& rate) {
    const int item = window->form().ComboPort->findText(QStringLiteral("COM%1").arg(port));
    if (item < 0) return false;
    window->form().ComboPort->setCurrentIndex(item);
    window->form().Combt->setCurrentIndex(window->form().Combt->findText(rate));
    window->form().cmdOpenPort->click();
    return lib.port(port).open;
}

QList<QByteArray> WindowRig::takeWritten(int port) {
    QList<QByteArray> written = lib.port(port).written;
    lib.port(port).written.clear();
    return written;
}

void WindowRig::reply(const QByteArray& bytes, int port) {
    lib.queue(port, bytes);
    clock.advance(50 + 150 + 300 + 10);
}

QString WindowRig::monitor() const {
    return window->form().txtMonitor->toPlainText();
}
