#include "serial/QtSerialPComm.h"

#include "serial/Global.h"
#include "serial/PortMap.h"

#include <QDeadlineTimer>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

bool IsPseudoTerminal(const QString& device) {
#ifdef Q_OS_LINUX
    struct stat info {};
    if (::stat(device.toLocal8Bit().constData(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    const unsigned int majorNumber = major(info.st_rdev);
    return majorNumber >= 136 && majorNumber <= 143; // Unix98 pty slaves
#else
    Q_UNUSED(device);
    return false;
#endif
}

QtSerialPComm::QtSerialPComm(QObject* parent) : QObject(parent) {}

QtSerialPComm::~QtSerialPComm() = default;

QtSerialPComm::Port* QtSerialPComm::OpenPort(int port) {
    const auto it = ports_.find(port);
    return it == ports_.end() || it->second.failed ? nullptr : &it->second;
}

int QtSerialPComm::sio_open(int port) {
    if (ports_.count(port)) return Failed; // already open through this library
    const QString device = DeviceForPort(port);
    if (device.isEmpty()) return BadPort;
    auto serial = std::make_unique<QSerialPort>(device);
    if (!serial->open(QIODevice::ReadWrite)) return Failed;
    Port& entry = ports_[port];
    entry.pseudoTerminal = IsPseudoTerminal(device);
    entry.serial = std::move(serial);
    QSerialPort* raw = entry.serial.get();
    // A hung-up device reports a read error on every turn of the event loop until it is closed.
    connect(raw, &QSerialPort::errorOccurred, this, [this, port, raw](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
        const auto it = ports_.find(port);
        if (it == ports_.end() || it->second.serial.get() != raw) return;
        it->second.failed = true;
        raw->close();
    });
    return Ok;
}

int QtSerialPComm::sio_close(int port) {
    const auto it = ports_.find(port);
    if (it == ports_.end()) return BadPort;
    it->second.serial->close();
    // The port object may be deleted from inside one of its own signals.
    it->second.serial.release()->deleteLater();
    ports_.erase(it);
    return Ok;
}

int QtSerialPComm::sio_ioctl(int port, int baud, int mode) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    const int rate = BaudRateOfCode(baud);
    if (rate <= 0 || (mode & 0x03) != SioMode::Bits8) return BadParam;
    QSerialPort& serial = *p->serial;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (mode & SioMode::ParityMask) {
    case SioMode::ParityNone:
        parity = QSerialPort::NoParity;
        break;
    case SioMode::ParityOdd:
        parity = QSerialPort::OddParity;
        break;
    case SioMode::ParityEven:
        parity = QSerialPort::EvenParity;
        break;
    default:
        return BadParam;
    }
    const auto stopBits = (mode & SioMode::Stop2) ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (!serial.setBaudRate(rate) || !serial.setDataBits(QSerialPort::Data8) || !serial.setStopBits(stopBits))
        return Failed;
    if (!p->pseudoTerminal && !serial.setParity(parity)) return Failed;
    return Ok;
}

int QtSerialPComm::sio_flowctrl(int port, int mode) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode == 3)
        flow = QSerialPort::HardwareControl;
    else if (mode == 12)
        flow = QSerialPort::SoftwareControl;
    else if (mode != 0)
        return BadParam;
    return p->serial->setFlowControl(flow) ? Ok : Failed;
}

int QtSerialPComm::sio_DTR(int port, int mode) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    if (p->pseudoTerminal) return Ok;
    return p->serial->setDataTerminalReady(mode != 0) ? Ok : Failed;
}

int QtSerialPComm::sio_RTS(int port, int mode) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    if (p->pseudoTerminal) return Ok;
    return p->serial->setRequestToSend(mode != 0) ? Ok : Failed;
}

int QtSerialPComm::sio_getbaud(int port) {
    Port* p = OpenPort(port);
    return p ? int(p->serial->baudRate()) : BadPort;
}

int QtSerialPComm::sio_GetWriteTimeouts(int port, int& ms) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    ms = p->writeTimeout;
    return Ok;
}

int QtSerialPComm::sio_SetWriteTimeouts(int port, int ms) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    p->writeTimeout = ms;
    return Ok;
}

int QtSerialPComm::sio_write(int port, const char* buf, int len) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    QSerialPort& serial = *p->serial;
    if (serial.write(buf, len) != len) return Failed;
    // One wait returns after the first chunk: wait until every byte is out or the time is up.
    const QDeadlineTimer deadline(p->writeTimeout);
    while (serial.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!serial.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    }
    if (p->failed) return Failed;
    return serial.bytesToWrite() == 0 ? len : WriteTimeout;
}

int QtSerialPComm::sio_read(int port, char* buf, int len) {
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    const qint64 n = p->serial->read(buf, len);
    return n < 0 ? Failed : int(n);
}
