/*
 * Fills the port drop-down and words the messages for ports that are missing, refuse to open or go
 * away. An event filter on the list runs a callback just before the drop-down opens; the port
 * panel uses it to refill the list while no port is open. A refill rebuilds the entries from
 * scratch and then restores the selection by its text.
 */
#include "ui/main/PortList.h"

#include "serial/DeviceProbe.h"
#include "serial/PortMap.h"
#include "serial/PortOpen.h"
#include "serial/ProblemText.h"
#include "serial/cComm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// The port panel's texts belong with the main window's.
struct WindowText {
    Q_DECLARE_TR_FUNCTIONS(frmMain)
};

// The port panel drops the first three characters of this text to get the number back ("COM12"
// gives 12), so the prefix must keep its length.
QString Entry(int port) {
    return QStringLiteral("COM%1").arg(port);
}

// Watches a list for the presses that open its drop-down, and acts before the list handles them.
class DropDownWatch : public QObject {
public:
    DropDownWatch(QComboBox& list, std::function<void()> beforeOpen)
        : QObject(&list), beforeOpen_(std::move(beforeOpen)) {}

protected:
    // Returning false lets the list handle the press as usual, so it opens with what the callback
    // has just put in it. A disabled list does not open and is skipped.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* list = static_cast<QComboBox*>(watched);
        if (list->isEnabled() && Opens(event)) beforeOpen_();
        return false;
    }

private:
    static bool Opens(QEvent* event) {
        if (event->type() == QEvent::MouseButtonPress)
            return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        switch (key->key()) {
        case Qt::Key_F4:
        case Qt::Key_Space:
        case Qt::Key_Select:
            return true;
        // Without Alt these keys step through the entries of the closed list, so they must not
        // trigger a refill.
        case Qt::Key_Up:
        case Qt::Key_Down:
            return alt;
        default:
            return false;
        }
    }

    std::function<void()> beforeOpen_;
};

} // namespace

QString DeviceName(int port, const SystemRoots& roots) {
    return DeviceForPort(port, roots);
}

int FillPortList(QComboBox& list, cComm& comm, const SystemRoots& roots) {
    QList<qint32> ports;
    QMap<qint32, PortProblem> unusable;
    const int count = comm.GetComPortList(ports, unusable);
    // Keyed by port number: entries come out in numeric order, COM2 before COM10, and a port
    // reported both ways gets one entry, its problem text replacing the device.
    QMap<int, QString> tips;
#ifndef Q_OS_WIN
    const QMap<int, QString> devices = PortMap(roots);
    for (int i = 0; i < count; ++i)
        tips.insert(ports[i], devices.value(ports[i]));
#else
    for (int i = 0; i < count; ++i)
        tips.insert(ports[i], QString());
#endif
    for (auto it = unusable.cbegin(); it != unusable.cend(); ++it)
        tips.insert(it.key(), ProblemSummary(it.value()));
    list.clear();
    for (auto it = tips.cbegin(); it != tips.cend(); ++it) {
        list.addItem(Entry(it.key()));
        if (!it.value().isEmpty()) list.setItemData(list.count() - 1, it.value(), Qt::ToolTipRole);
    }
    // A combo box selects the first item added to it when empty; this takes that selection back.
    list.setCurrentIndex(-1);
    return list.count();
}

void RefreshPortList(QComboBox& list, cComm& comm, const SystemRoots& roots) {
    // Read before the refill clears the list. The index can shift: with COM7 picked from COM3 and
    // COM7, a new COM5 moves it from 1 to 2. A port that is gone gives -1, nothing selected.
    const QString selected = list.currentText();
    FillPortList(list, comm, roots);
    list.setCurrentIndex(selected.isEmpty() ? -1 : list.findText(selected));
}

void OnBeforeDropDown(QComboBox& list, std::function<void()> beforeOpen) {
    list.installEventFilter(new DropDownWatch(list, std::move(beforeOpen)));
}

QString NoPortMessage(const SystemRoots& roots) {
    const QString text = WindowText::tr("未发现串口!");
#ifdef Q_OS_WIN
    Q_UNUSED(roots);
    return text;
#else
    const QString found = NothingUsableFound(ScanPorts(roots));
    return found.isEmpty() ? text : text + u'\n' + WindowText::tr("找到的设备都不能用：%1。").arg(found);
#endif
}

QString OpenFailureMessage(int port, int result, int rate, const cComm& comm, const SystemRoots& roots) {
    const QString device = DeviceName(port, roots);
    // The most specific reason wins: the refused rate, then the problem the library holds for the
    // port, then a general refusal.
    if (result == cComm::UnknownBaudRate)
        return ProblemMessage(Entry(port), UnsupportedRateProblem(device, rate));
    if (const auto problem = comm.OpenProblem(port)) return ProblemMessage(Entry(port), *problem);
    PortProblem unknown;
    unknown.device = device.isEmpty() ? Entry(port) : device;
    unknown.detail = WindowText::tr("串口库拒绝打开");
    return ProblemMessage(Entry(port), unknown);
}

QString PortLostLine(int port, const QString& device, const SystemRoots& roots) {
    const QString named = device.isEmpty() ? QString() : WindowText::tr("（%1）").arg(device);
    // Another reader takes bytes the port was told were there: the library calls that a lost device.
    const QString reader = device.isEmpty() ? QString() : DeviceHolder(device, roots, true);
    // With no device name the holder is not looked up, so the line below reports a disconnection.
    if (!reader.isEmpty())
        return WindowText::tr("串口 %1%2 已关闭：%3 同时在读这个串口，读走了发给本程序的数据。"
                              "请先关闭该程序，再打开串口。")
            .arg(Entry(port), named, reader);
    return WindowText::tr("串口 %1%2 已断开：设备已拔出或对端已关闭，串口已关闭。").arg(Entry(port), named);
}
