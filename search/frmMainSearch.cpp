// The main window's device search: a fresh scanner is lent the window's port object and Timer1, every
// try is logged, and the port and rate that answered are selected in the port panel, ready to open.
#include "codec/ModuleMap.h"
#include "codec/RtuFrame.h"
#include "search/cAutoComm.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

namespace {
// The identity words, read at the broadcast station 00; the answer is only logged.
constexpr quint16 ProbeWords = 5;

QString TryText(const QString& label, qint32 port, qint32 rate) {
    return label + QString::number(port) + frmMain::tr(", 波特率 = ") + QString::number(rate);
}
} // namespace

void frmMain::SetupSearch() {
    connect(ui->Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
}

void frmMain::Command1_Click() {
    ui->CH1->setText(QStringLiteral(" "));
    ui->bt->setCurrentIndex(0);
    ui->just1->setText(QStringLiteral(" "));
    ui->fhGPRSaddr->setText(QStringLiteral(" "));
    const QByteArray probe = RtuFrame::readRegisters(0, ModuleReg::Identity, ProbeWords).adu();
    ui->Command1->setEnabled(false);
    // The scanner owns the port object until AllOK: the panel must not open or close it meanwhile.
    ui->ComboPort->setEnabled(false);
    ui->cmdOpenPort->setEnabled(false);
    ui->cmdClosePort->setEnabled(false);
    CancelRequests();
    Cycle->PendingCmd = CommandId::NoReplyAwaited;

    if (oAC) oAC->deleteLater();
    oAC = new cAutoComm(this);
    connect(oAC, &cAutoComm::StartDetect, this, &frmMain::oAC_StartDetect);
    connect(oAC, &cAutoComm::EndDetect, this, &frmMain::oAC_EndDetect);
    connect(oAC, &cAutoComm::RecvData, this, &frmMain::oAC_RecvData);
    connect(oAC, &cAutoComm::AllOK, this, &frmMain::oAC_AllOK);
    // Timer1's own handler was connected when the window was built, so on a shared tick it stops the
    // timer before the scanner arms it again.
    oAC->InitComm(oComm.get(), Timer1, probe);
    oAC->StartAutoDetect();
}

void frmMain::oAC_StartDetect(qint32 CurCommPort, qint32 CurBaudrate) {
    AppendMonitor(TryText(tr("开始检测: COM-"), CurCommPort, CurBaudrate));
}

void frmMain::oAC_EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK) {
    AppendMonitor(TryText(tr("完成检测: COM-"), CurCommPort, CurBaudrate) + QStringLiteral(", ") +
                  (isOK ? tr("通讯正常") : tr("通讯超时")));
}

void frmMain::oAC_RecvData(QByteArray& outData, bool& isContinue) {
    AppendMonitor(tr("收到: \r\n    ") + cAutoComm::GetHEXString(outData));
    isContinue = false;
    if (!oAC) return;

    const int port = ui->ComboPort->findText(QStringLiteral("COM%1").arg(oAC->ComPort()));
    if (port >= 0) ui->ComboPort->setCurrentIndex(port);
    for (int i = 0; i < ui->Combt->count(); ++i) {
        bool ok = false;
        if (ui->Combt->itemText(i).toInt(&ok) == oAC->Baudrate() && ok) {
            ui->Combt->setCurrentIndex(i);
            break;
        }
    }
}

void frmMain::oAC_AllOK() {
    AppendMonitor(tr("检测完成!"));
    // Raised from inside the scanner's tick: it is released once that tick has returned.
    if (oAC) oAC->deleteLater();
    oAC = nullptr;
    SetButtonState();
    ui->Command1->setEnabled(true);
}
