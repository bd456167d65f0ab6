// The port and baud-rate scanner: tries ports 1 to 16, each at a fixed list of rates, sends one probe
// frame per try and waits for any answer. It owns neither port nor timer: the owner lends it a port
// object and a window timer, and a small state machine runs in the timer's tick. Progress is reported
// through StartDetect, EndDetect, RecvData and AllOK; the scan stops at the first answer unless the
// RecvData handler asks it to go on.
#pragma once

#include "serial/WinTimer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class cComm;

class cAutoComm : public QObject {
    Q_OBJECT
public:
    static constexpr int LastPort = 16;
    static constexpr int SettleInterval = 300; // from an answer's OnComm to taking it
    static constexpr int StepInterval = 10;    // from the end of a try to the next one
    static constexpr int MinAnswerWait = 100;

    enum State { Idle = 0, TryDue = 1, Waiting = 2, Answered = 3 };

    // processEvents runs the window's pending events at the two points of a try; left empty it is
    // QCoreApplication::processEvents.
    explicit cAutoComm(QObject* parent = nullptr, std::function<void()> processEvents = {});

    void InitComm(cComm* oFrmComm, WinTimer* oFrmTimer, const QByteArray& arrSendBuff);
    void StartAutoDetect();
    qint32 ComPort() const { return ComPort_; }
    qint32 Baudrate() const;
    int StepState() const { return StepState_; }

    // The answer wait of a try: 4.5 transmit times of the probe (10 bits a byte), at least 100 ms.
    static int AnswerWait(qsizetype probeBytes, qint32 rate);

    // The codec, offered by the scanner as well.
    static void GetCRC(const QByteArray& Data, int Nums, quint8& crcL, quint8& crcH);
    static bool CheckCRC(const QByteArray& Data, int Nums);
    static QString GetHEXString(const QByteArray& bData);
    static std::optional<QByteArray> GetByteArrForHexString(const QString& inHexString,
                                                            const QString& Delimiter = QStringLiteral(" "));

    const QList<qint32> BaudList;

signals:
    // Handlers must be connected directly: both arguments are written back.
    void RecvData(QByteArray& outData, bool& isContinue);
    void StartDetect(qint32 CurCommPort, qint32 CurBaudrate);
    void EndDetect(qint32 CurCommPort, qint32 CurBaudrate, bool isOK);
    void AllOK();

private:
    void oComm_OnComm();
    void oComm_OnSend(const QByteArray& SendBytes);
    void oTimer_Timer();
    void TryNext();
    void Rearm(int ms, State next);
    void Finish();

    std::function<void()> ProcessEvents;
    QPointer<cComm> oComm;
    QPointer<WinTimer> oTimer;
    int StepState_ = Idle;
    qint32 ComPort_ = 0;
    qint32 BaudIndex = -1;
    QByteArray SendBuff;
    int StoreLenAtProbe = 0; // what the port object held when the probe went out
    QByteArray RecvBuff;
    bool ContinueFlag = false;
};
