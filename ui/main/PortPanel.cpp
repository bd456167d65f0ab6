// Port panel, window load and unload: the port list, the line settings, open and close, and the
// last choice of port and rate kept in the settings store.
#include "codec/NumberText.h"
#include "record/SettingsStore.h"
#include "search/cAutoComm.h"
#include "serial/ProblemText.h"
#include "serial/cComm.h"
#include "ui/main/PortList.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QSettings>

namespace {

// A stored list index: fallback when absent, empty when it is not a decimal number.
std::optional<int> StoredIndex(const QSettings& store, const QString& key, int fallback) {
    const QString path = QStringLiteral("Config/") + key;
    if (!store.contains(path)) return fallback;
    bool ok = false;
    const int index = store.value(path).toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

} // namespace

void frmMain::Form_Load() {
    connect(ui->cmdOpenPort, &QPushButton::clicked, this, &frmMain::cmdOpenPort_Click);
    connect(ui->cmdClosePort, &QPushButton::clicked, this, &frmMain::cmdClosePort_Click);
    connect(ui->Command23, &QPushButton::clicked, this, &frmMain::Command23_Click);

    Cycle->AllowMonitor = true;
    oAC = new cAutoComm(this);
    oComm = std::make_unique<cComm>(*env_.serial, env_.clock->tickSource());
    oComm->InitObject(timerPCComm);
    Cycle->Attach(*oComm);
    connect(oComm.get(), &cComm::OnLost, this, &frmMain::oComm_OnLost);
    ui->StopBit->setCurrentIndex(0);
    ui->Parity->setCurrentIndex(0);
    SetButtonState();

    // A settings file that cannot be read whole is left alone for this run: said once, here.
    if (const auto readable = CheckSettingsFile(); !readable)
        ShowMessage(readable.why(), tr("警告"), QMessageBox::Warning);
    // The user's own port file: a line it cannot take is named, the rest is used.
    if (const QString problems = PortsFileMessage(ScanPorts(env_.roots)); !problems.isEmpty())
        ShowMessage(problems, tr("警告"), QMessageBox::Warning);
    const int count = FillPortList(*ui->ComboPort, *oComm, env_.roots);
    const QSettings store = SettingsStore();
    if (count == 0) {
        ShowMessage(NoPortMessage(env_.roots), tr("警告"));
    } else {
        const int stored = StoredIndex(store, QStringLiteral("ComPort"), 0).value_or(-1);
        ui->ComboPort->setCurrentIndex(stored >= 0 && stored < count ? stored : -1);
    }
    // An adapter plugged in after the start shows up when the list is opened.
    OnBeforeDropDown(*ui->ComboPort, [this] {
        if (!oComm->PortOpen()) RefreshPortList(*ui->ComboPort, *oComm, env_.roots);
    });
    const int baud = StoredIndex(store, QStringLiteral("Baudrate"), 0).value_or(0);
    ui->Combt->setCurrentIndex(baud >= 0 && baud < ui->Combt->count() ? baud : 0);
}

frmMain::~frmMain() {
    oComm->CloseComm();
}

void frmMain::SetButtonState() {
    const bool open = oComm->PortOpen();
    ui->ComboPort->setEnabled(!open);
    ui->cmdOpenPort->setEnabled(!open);
    ui->cmdClosePort->setEnabled(open);
    emit PortOpenChanged(open);
}

bool frmMain::PortIsOpen() const {
    return oComm && oComm->PortOpen();
}

void frmMain::cmdOpenPort_Click() {
    const QString entry = ui->ComboPort->currentText();
    if (entry.isEmpty()) return;
    const int port = entry.mid(3).toInt();
    const int rate = ui->Combt->currentText().toInt();
    // A serial server may take up to the connect time-out to answer: the cursor says the window waits.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result = oComm->OpenComm(port, rate, ui->StopBit->currentIndex(), ui->Parity->currentIndex());
    QApplication::restoreOverrideCursor();
    if (result == cComm::Opened) Cycle->PortOpened();
    SetButtonState();
    {
        QSettings store = SettingsStore();
        store.setValue(QStringLiteral("Config/ComPort"), QString::number(ui->ComboPort->currentIndex()));
        store.setValue(QStringLiteral("Config/Baudrate"), QString::number(ui->Combt->currentIndex()));
    }
    ui->Command1->setEnabled(false);
    if (result != cComm::Opened)
        ShowMessage(OpenFailureMessage(port, result, rate, *oComm, env_.roots), tr("警告"),
                    QMessageBox::Warning);
}

bool frmMain::Searching() const {
    return oAC && oAC->StepState() != cAutoComm::Idle;
}

// The open port went away (pulled, or the far end hung up): the port object has closed it.
void frmMain::oComm_OnLost() {
    CancelRequests();
    // During a search the scanner owns the port until it is done; its end gives the panel back.
    if (!Searching()) {
        SetButtonState();
        ui->Command1->setEnabled(true);
    }
    AppendMonitor(PortLostLine(oComm->lineSettings().Port, oComm->OpenDevice(), env_.roots));
}

void frmMain::LineFlooded() {
    cmdClosePort_Click();
    AppendMonitor(tr("线路上一直有数据，已关闭串口 COM%1").arg(oComm->lineSettings().Port));
}

void frmMain::cmdClosePort_Click() {
    CancelRequests();
    oComm->CloseComm();
    SetButtonState();
    ui->Command1->setEnabled(true);
}

void frmMain::Command23_Click() {
    Monitor->clear();
}
