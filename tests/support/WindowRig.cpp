/*
 * Builds the main window on the fake serial library and the driven clock, and lets a test work its
 * controls by object name. The window gets callbacks that record messages and questions instead of
 * opening dialogs. click() and sent() read the same list of written frames: click() leaves its
 * frames there while sent() empties the list, so a later sent() returns them again.
 */
#include "WindowRig.h"

#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// A missing control ends the run through qFatal, so callers can use the pointer unchecked.
template <typename T> T* Control(frmMain& window, const QString& name) {
    T* control = window.findChild<T*>(name);
    if (!control) qFatal("the window has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return control;
}
} // namespace

WindowRig::WindowRig(QList<int> ports, Start start, SystemRoots roots, MonitorEnv monitor)
    : lib(std::move(ports)), roots_(std::move(roots)), monitor_(std::move(monitor)) {
    load();
    if (start == Online) {
        if (!open(1)) qFatal("COM1 did not open");
        window->form().Slaveaddr->setText(QStringLiteral("1"));
    }
}

void WindowRig::load() {
    // The old window goes first: assignment alone would build the new one while the old still used
    // lib and clock.
    window.reset();
    window = std::make_unique<frmMain>(
        frmMainEnv{&lib, &clock,
                   [this](const QString& text, const QString& title, QMessageBox::Icon icon, QWidget* over) {
                       messages.append({text, title, icon, over});
                   },
                   roots_, monitor_,
                   [this](const QString& text, const QString& title, QWidget* over) {
                       questions.append({text, title, QMessageBox::Question, over});
                       return answer;
                   }});
}

bool WindowRig::open(int port, const QString& rate) {
    const int item = window->form().ComboPort->findText(QStringLiteral("COM%1").arg(port));
    // findText gives -1 for a port the window did not list, and the call then fails without a
    // click.
    if (item < 0) return false;
    window->form().ComboPort->setCurrentIndex(item);
    window->form().Combt->setCurrentIndex(window->form().Combt->findText(rate));
    window->form().cmdOpenPort->click();
    return lib.port(port).open;
}

QPushButton* WindowRig::button(const QString& name) {
    return Control<QPushButton>(*window, name);
}

QLineEdit* WindowRig::box(const QString& name) {
    return Control<QLineEdit>(*window, name);
}

QString WindowRig::text(const QString& name) {
    // Combo boxes are tried first; any other name must be a line edit, or box() ends the run.
    if (auto* list = window->findChild<QComboBox*>(name)) return list->currentText();
    return box(name)->text();
}

QStringList WindowRig::texts(const QStringList& names) {
    QStringList result;
    for (const QString& name : names)
        result << text(name);
    return result;
}

void WindowRig::setText(const QString& name, const QString& text) {
    if (auto* list = window->findChild<QComboBox*>(name)) return list->setCurrentIndex(list->findText(text));
    box(name)->setText(text);
}

void WindowRig::setTexts(const QStringList& names, const QStringList& texts) {
    // The shorter list sets the limit, and surplus names or texts are ignored.
    for (qsizetype i = 0; i < names.size() && i < texts.size(); ++i)
        setText(names[i], texts[i]);
}

QList<QByteArray> WindowRig::click(const QString& buttonName, int port) {
    return click(button(buttonName), port);
}

QList<QByteArray> WindowRig::click(QPushButton* button, int port) {
    // Counting first keeps earlier frames out of the result: with 2 frames before the click and 3
    // after, mid(2) returns the one new frame.
    const qsizetype before = lib.port(port).written.size();
    button->click();
    return lib.port(port).written.mid(before);
}

QList<QByteArray> WindowRig::sent(int port) {
    return std::exchange(lib.port(port).written, {});
}

void WindowRig::reply(const QByteArray& bytes, int port) {
    lib.queue(port, bytes);
    waitReplyCycle();
}

QString WindowRig::monitor() const {
    return window->form().txtMonitor->toPlainText();
}
