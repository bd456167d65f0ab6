/*
 * Drives one port of the serial library: it opens and sets up the line, sends whole frames and
 * polls for input. Each tick moves bytes from the library through ReadBuffer into Store, where
 * they wait for GetData, and a later tick reports the silence after them. InitObject has to supply
 * the timer before anything is polled by itself. A failed read or write on an open port ends in
 * Lose, which closes it and tells the owner.
 */
#include "serial/cComm.h"

#include "serial/Global.h"
#include "serial/SerialLog.h"

#include <cmath>
#include <cstring>

cComm::cComm(PComm& library, std::function<quint32()> tickCount, QObject* parent)
    : QObject(parent), Library(library), TickCount(std::move(tickCount)), ReadBuffer(ReadBufferSize, '\0'),
      Store(StoreSize, '\0') {}

cComm::~cComm() {
    // The guarded pointer is null if the timer was destroyed first.
    if (PollTimer) PollTimer->stop();
    CloseComm();
}

void cComm::InitObject(WinTimer* oFrmTimer) {
    // Without this a replaced timer would go on driving PollTick beside the new one.
    if (PollTimer) disconnect(PollTimer, nullptr, this, nullptr);
    PollTimer = oFrmTimer;
    if (!PollTimer) return;
    PollTimer->stop();
    PollTimer->setInterval(PollInterval);
    connect(PollTimer, &WinTimer::Timer, this, &cComm::PollTick);
}

int cComm::GetComPortList(QList<qint32>& outComPortList) {
    QMap<qint32, PortProblem> unusable;
    return GetComPortList(outComPortList, unusable);
}

int cComm::GetComPortList(QList<qint32>& outComPortList, QMap<qint32, PortProblem>& unusable) {
    // The found ports fill the front and zeros the rest: if just 3 and 7 open, the list is 3, 7, 0
    // and so on, and the count is 2.
    outComPortList = QList<qint32>(PortListSize, 0);
    unusable.clear();
    int count = 0;
    for (int port = 1; port <= PortListSize; ++port) {
        if (Library.sio_open(port) == 0) {
            outComPortList[count++] = port;
        } else if (auto problem = Library.OpenProblem(port);
                   problem && problem->kind != PortProblem::Missing) {
            unusable.insert(port, *problem);
        }
        Library.sio_close(port);
    }
    return count;
}

int cComm::OpenComm(int ComPort, int Baudrate, int StopBit, int Parity) {
    if (Settings.PortOpen) return AlreadyOpen;
    Settings.Port = ComPort;
    Settings.BaudCode = qint16(BaudRateCode(Baudrate));
    Settings.DataBitsCode = SioMode::Bits8;
    if (StopBit == 0) Settings.StopBitsCode = SioMode::Stop1;
    if (StopBit == 1) Settings.StopBitsCode = SioMode::Stop2;
    if (Parity == 0) Settings.ParityCode = SioMode::ParityNone;
    if (Parity == 1) Settings.ParityCode = SioMode::ParityOdd;
    if (Parity == 2) Settings.ParityCode = SioMode::ParityEven;
    // An unknown rate is turned down before the timer or the library is touched.
    if (Settings.BaudCode == -1) return UnknownBaudRate;

    if (PollTimer) PollTimer->stop();
    // A port that opens but refuses a setting is closed again, so a failed call does not keep the
    // device. Polling then stays stopped until a later open succeeds.
    if (Library.sio_open(Settings.Port) != 0 || !ApplyLineSettings()) {
        Library.sio_close(Settings.Port);
        return LibraryRefused;
    }
    Settings.PortOpen = true;
    OpenDevice_ = Library.OpenDevice(Settings.Port);
    if (PollTimer) PollTimer->start();
    return Opened;
}

bool cComm::ApplyLineSettings() {
    const int port = Settings.Port;
    if (Library.sio_ioctl(port, Settings.BaudCode, Settings.ModeByte()) != 0) return false;
    if (Library.sio_flowctrl(port, Settings.FlowMode()) != 0) return false;
    if (Library.sio_DTR(port, Settings.DTR) != 0) return false;
    // With hardware flow control the handshake drives RTS, so it is not set by hand.
    if (Settings.HardwareFlow == 0 && Library.sio_RTS(port, Settings.RTS) != 0) return false;
    const int rate = Library.sio_getbaud(port);
    if (rate <= 0) return false;
    // At 9600 baud 1000 / 9600 rounds to 0, is raised to 1, tripled to 3 and then lifted to the
    // floor of 100 ms.
    long t = std::lrint(1000.0 / rate); // ties to even
    if (t < 1) t = 1;
    t *= 3;
    if (t < 100) t = 100;
    Library.sio_SetWriteTimeouts(port, int(t));
    return true;
}

void cComm::CloseComm() {
    Library.sio_close(Settings.Port);
    Settings.PortOpen = false;
}

bool cComm::SendData(const QByteArray& arrData) {
    const int port = Settings.Port;
    int previous = 0;
    Library.sio_GetWriteTimeouts(port, previous);
    const int rate = Library.sio_getbaud(port);
    // The frame gets 512 times the larger of 1 ms and one bit's time: 512 ms at 9600 baud, 1707 ms
    // at 300. The earlier timeout is put back whether or not the write succeeds.
    double t = rate > 0 ? 1000.0 / rate : 1.0;
    if (t < 1) t = 1;
    Library.sio_SetWriteTimeouts(port, int(std::lrint(512 * t)));
    const bool written = Library.sio_write(port, arrData.constData(), int(arrData.size())) == arrData.size();
    Library.sio_SetWriteTimeouts(port, previous);
    if (!written) {
        Lose();
        return false;
    }
    emit OnSend(arrData);
    return true;
}

void cComm::Lose() {
    // This guard limits OnLost to one per opened port; a failed send on a closed port just returns
    // false.
    if (!Settings.PortOpen) return;
    qCInfo(lcSerial) << "COM" << Settings.Port << "lost: closed";
    // Closing comes before the signal, so a slot may call OpenComm at once without getting
    // AlreadyOpen.
    CloseComm();
    emit OnLost();
}

QByteArray cComm::GetData() {
    const QByteArray data = Store.left(DataLen_);
    // Only the length is reset; Store keeps its full size, which PollTick relies on when it copies
    // into it.
    DataLen_ = 0;
    return data;
}

void cComm::PollTick() {
    int dropped = 0;
    bool received = false;
    for (int piece = 0; piece < MaxReadsPerPoll; ++piece) {
        const int n = Library.sio_read(Settings.Port, ReadBuffer.data(), ReadBufferSize);
        // A read error on a port already closed is no loss: the loop just ends, and a burst still
        // waiting can get its OnComm.
        if (n < 0 && Settings.PortOpen) {
            Lose();
            return;
        }
        if (n <= 0) break;
        // A full store keeps what fits; the owner empties it with GetData.
        const int kept = qMin(qMin(n, ReadBufferSize), StoreSize - DataLen_);
        std::memcpy(Store.data() + DataLen_, ReadBuffer.constData(), size_t(kept));
        DataLen_ += kept;
        // With 20000 bytes stored and 1024 read, 480 are kept and 544 dropped. Dropped bytes still
        // restart the quiet time.
        dropped += n - kept;
        Announced = false;
        received = true;
        LastRecvTick = TickCount();
        if (n < ReadBufferSize) break;
    }
    if (received) emit OnReceive();
    if (dropped > 0)
        qCInfo(lcSerial) << "COM" << Settings.Port << "store full:" << dropped << "bytes dropped";
    // The comparison is strict: for bytes read at tick 0 and polls every 50 ms, the poll at 100
    // stays silent and the one at 150 raises OnComm. Unsigned subtraction keeps this right when
    // the tick count wraps.
    if (!Announced && quint32(TickCount() - LastRecvTick) > QuietTime) {
        Announced = true;
        emit OnComm();
    }
}
