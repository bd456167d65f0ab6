#include "search/cAutoComm.h"

#include "codec/Codec.h"
#include "serial/cComm.h"

#include <QCoreApplication>
#include <cmath>

namespace {
const QString BaudListText = QStringLiteral("300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200");
}

cAutoComm::cAutoComm(QObject* parent, std::function<void()> processEvents)
    : QObject(parent), BaudList(initArr_Long(BaudListText).value_or(QList<qint32>{})),
      ProcessEvents(processEvents ? std::move(processEvents) : [] { QCoreApplication::processEvents(); }) {}

qint32 cAutoComm::Baudrate() const {
    return BaudIndex >= 0 && BaudIndex < BaudList.size() ? BaudList[BaudIndex] : 0;
}

int cAutoComm::AnswerWait(qsizetype probeBytes, qint32 rate) {
    if (rate <= 0) return MinAnswerWait;
    const double wait = double(probeBytes * 10) / rate * 4.5 * 1000;
    const int ms = int(std::nearbyint(wait)); // ties to even
    return ms < MinAnswerWait ? MinAnswerWait : ms;
}

void cAutoComm::InitComm(cComm* oFrmComm, WinTimer* oFrmTimer, const QByteArray& arrSendBuff) {
    if (oFrmComm) oFrmComm->CloseComm();
    if (oFrmTimer) {
        oFrmTimer->stop();
        oFrmTimer->setInterval(SettleInterval);
    }
    if (oComm) disconnect(oComm, nullptr, this, nullptr);
    if (oTimer) disconnect(oTimer, nullptr, this, nullptr);
    oComm = oFrmComm;
    oTimer = oFrmTimer;
    if (oComm) {
        connect(oComm, &cComm::OnComm, this, &cAutoComm::oComm_OnComm);
        connect(oComm, &cComm::OnSend, this, &cAutoComm::oComm_OnSend);
    }
    if (oTimer) connect(oTimer, &WinTimer::Timer, this, &cAutoComm::oTimer_Timer);
    SendBuff = arrSendBuff;
    StepState_ = Idle;
    ComPort_ = 0;
    BaudIndex = -1;
}

void cAutoComm::StartAutoDetect() {
    // Nothing to drive without the lent port object and timer.
    if (!oComm || !oTimer) return;
    StepState_ = TryDue;
    ComPort_ = 0;
    BaudIndex = -1;
    oTimer->start();
}

void cAutoComm::oComm_OnComm() {
    // Bytes announced while no scan runs are not an answer to a probe.
    if (StepState_ == Idle || !oTimer) return;
    Rearm(SettleInterval, Answered);
}

void cAutoComm::oComm_OnSend(const QByteArray&) {}

void cAutoComm::Rearm(int ms, State next) {
    oTimer->stop();
    oTimer->setInterval(ms);
    oTimer->start();
    StepState_ = next;
}

void cAutoComm::oTimer_Timer() {
    if (!oComm || !oTimer) return;
    oTimer->stop();
    switch (StepState_) {
    case TryDue:
        TryNext();
        break;
    case Waiting:
        // The port object announces bytes only after its quiet time, later than the wait at the
        // faster rates. Bytes that reached it within the wait answer this try all the same: read what
        // the line holds now, and take the answer once it is announced.
        oComm->PollTick();
        if (StepState_ == Answered) break; // announced by that read
        if (oComm->DataLen() > StoreLenAtProbe) {
            Rearm(SettleInterval, Answered);
            break;
        }
        oComm->CloseComm();
        Rearm(StepInterval, TryDue);
        emit EndDetect(ComPort_, Baudrate(), false);
        break;
    case Answered:
        RecvBuff = oComm->GetData();
        ContinueFlag = false;
        oComm->CloseComm();
        emit RecvData(RecvBuff, ContinueFlag);
        emit EndDetect(ComPort_, Baudrate(), true);
        if (!ContinueFlag) {
            Finish();
            return;
        }
        Rearm(StepInterval, TryDue);
        break;
    default:
        break;
    }
}

void cAutoComm::TryNext() {
    const qint32 lastIndex = qint32(BaudList.size()) - 1;
    if (BaudIndex >= lastIndex || ComPort_ == 0) {
        BaudIndex = -1;
        if (++ComPort_ > LastPort) {
            Finish();
            return;
        }
    }
    ++BaudIndex;
    const qint32 rate = Baudrate();
    emit StartDetect(ComPort_, rate);

    oComm->CloseComm();
    ProcessEvents();
    // An answer announced meanwhile is taken by its own tick; the try must not override it.
    if (StepState_ == Answered) return;
    oComm->OpenComm(ComPort_, rate, 0, 0);
    if (oComm->PortOpen()) {
        StoreLenAtProbe = oComm->DataLen();
        oComm->SendData(SendBuff);
        ProcessEvents();
        if (StepState_ == Answered) return;
        StepState_ = Waiting;
        oTimer->stop();
        oTimer->setInterval(AnswerWait(SendBuff.size(), rate));
        oTimer->start();
        return;
    }
    // A port that does not open at one rate is left: its remaining rates are skipped.
    emit EndDetect(ComPort_, rate, false);
    BaudIndex = lastIndex;
    Rearm(StepInterval, TryDue);
}

void cAutoComm::Finish() {
    // The scan is over: give back what was lent, so a scanner waiting for its deletion stays quiet.
    StepState_ = Idle;
    if (oComm) disconnect(oComm, nullptr, this, nullptr);
    if (oTimer) disconnect(oTimer, nullptr, this, nullptr);
    oComm = nullptr;
    oTimer = nullptr;
    emit AllOK();
}

void cAutoComm::GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH) {
    ::GetCRC(Data, Nums, crcL, crcH);
}

bool cAutoComm::CheckCRC(const QByteArray& Data, int Nums) {
    return ::CheckCRC(Data, Nums);
}

QString cAutoComm::GetHEXString(const QByteArray& bData) {
    return ::GetHEXString(bData);
}

std::optional<QByteArray> cAutoComm::GetByteArrForHexString(const QString& inHexString,
                                                            const QString& Delimiter) {
    return ::GetByteArrForHexString(inHexString, Delimiter);
}
