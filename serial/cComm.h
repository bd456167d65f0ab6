// The port object: one serial port of the serial library, opened with a rate, stop bits and parity
// (always 8 data bits), written a frame at a time and read by polling. Received bytes collect in a
// store; OnComm is raised once a burst has been followed by more than the quiet time of silence.
#pragma once

#include "serial/PComm.h"
#include "serial/WinTimer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <functional>

class cComm : public QObject {
    Q_OBJECT
public:
    static constexpr int ReadBufferSize = 1024;
    static constexpr int StoreSize = 20480;
    static constexpr int PollInterval = 50;
    static constexpr int PortListSize = 100;
    // A poll reads in ReadBufferSize pieces until the library has no more, up to this many pieces:
    // a flood is drained in a few polls, and what does not fit in the store is dropped.
    static constexpr int MaxReadsPerPoll = 256;

    enum OpenResult { Opened = 0, LibraryRefused = 1, AlreadyOpen = 2, UnknownBaudRate = 3 };

    cComm(PComm& library, std::function<quint32()> tickCount, QObject* parent = nullptr);
    ~cComm() override;

    void InitObject(WinTimer* oFrmTimer);
    int GetComPortList(QList<qint32>& outComPortList);
    // The same, and in unusable the ports whose device exists but does not open, with the reason.
    int GetComPortList(QList<qint32>& outComPortList, QMap<qint32, PortProblem>& unusable);
    int OpenComm(int ComPort, int Baudrate, int StopBit, int Parity);
    void CloseComm();
    // True when every byte was written. A port that fails a write is lost (see OnLost).
    bool SendData(const QByteArray& arrData);
    QByteArray GetData();
    int DataLen() const { return DataLen_; }
    bool PortOpen() const { return Settings.PortOpen; }
    // The device the last port opened was, as the library named it when it opened it; kept after
    // the port closed or went away, for the texts that tell of it.
    const QString& OpenDevice() const { return OpenDevice_; }
    // Why the last open of port failed, where the library can tell.
    std::optional<PortProblem> OpenProblem(int port) const { return Library.OpenProblem(port); }

    // One tick of the poll timer.
    void PollTick();

    struct LineSettings {
        bool PortOpen = false;
        qint32 Port = 1;
        qint16 BaudCode = 12;
        qint16 ParityCode = SioMode::ParityNone;
        qint16 DataBitsCode = SioMode::Bits8;
        qint16 StopBitsCode = SioMode::Stop1;
        qint16 HardwareFlow = 0;
        qint16 SoftwareFlow = 0;
        qint16 DTR = 1;
        qint16 RTS = 1;
        int ModeByte() const { return ParityCode | DataBitsCode | StopBitsCode; }
        int FlowMode() const { return (HardwareFlow == 1 ? 3 : 0) + (SoftwareFlow == 1 ? 12 : 0); }
    };
    const LineSettings& lineSettings() const { return Settings; }

signals:
    void OnComm();
    void OnSend(const QByteArray& SendBytes);
    // A poll has just received bytes (before the quiet time that ends their burst).
    void OnReceive();
    // The open port failed a read or a write (the device went away, the far end hung up): it has
    // been closed.
    void OnLost();

private:
    bool ApplyLineSettings();
    void Lose();

    PComm& Library;
    std::function<quint32()> TickCount;
    QByteArray ReadBuffer;
    quint32 LastRecvTick = 0;
    bool Announced = true;
    quint32 QuietTime = 100;
    QByteArray Store;
    int DataLen_ = 0;
    LineSettings Settings;
    QString OpenDevice_;
    // Lent by the window; guarded, as the window may destroy it before the port object.
    QPointer<WinTimer> PollTimer;
};
