#include "serial/QtSerialPComm.h"

#include "serial/Global.h"
#include "serial/PortMap.h"
#include "serial/SerialLog.h"

#include <QDeadlineTimer>
#include <QTimer>

QtSerialPComm::QtSerialPComm(QObject* parent, SystemRoots roots)
    : QObject(parent), roots_(std::move(roots)), net_([this](int port) { return Device(port); }) {}

QtSerialPComm::~QtSerialPComm() = default;

QtSerialPComm::Port* QtSerialPComm::OpenPort(int port) {
    const auto it = ports_.find(port);
    return it == ports_.end() || it->second.failed ? nullptr : &it->second;
}

QString QtSerialPComm::Device(int port) {
#ifdef Q_OS_WIN
    return DeviceForPort(port, roots_);
#else
    if (qEnvironmentVariableIsSet("KRT6080E_PORTS")) return DeviceForPort(port, roots_);
    // A port listing opens a hundred numbers in a row: one scan of the system serves them all.
    if (!scanValid_) {
        scannedPorts_ = PortMap(roots_);
        scanValid_ = true;
        QTimer::singleShot(0, this, [this] { scanValid_ = false; });
    }
    return scannedPorts_.value(port);
#endif
}

int QtSerialPComm::Refuse(int port, PortProblem problem, int code) {
    qCInfo(lcSerial) << "COM" << port << "not opened:" << ProblemSummary(problem);
    problems_[port] = std::move(problem);
    return code;
}

int QtSerialPComm::sio_open(int port) {
    if (ports_.count(port)) return Failed; // already open through this library
    const QString device = Device(port);
    if (device.isEmpty()) {
        problems_.erase(port);
        return BadPort;
    }
    if (IsNetPortName(device)) {
        problems_.erase(port);
        return net_.sio_open(port);
    }
    if (auto problem = ProblemBeforeOpen(device, roots_)) return Refuse(port, *problem, Failed);
    auto serial = std::make_unique<QSerialPort>(device);
    if (!OpenSerialPort(*serial)) {
        qCInfo(lcSerial) << "COM" << port << device << "open failed:" << serial->errorString();
        return Refuse(port, ProblemAfterFailedOpen(device, *serial, roots_), Failed);
    }
    qCInfo(lcSerial) << "COM" << port << "opened" << device;
    problems_.erase(port);
    serial->setReadBufferSize(ReadBufferLimit);
    Port& entry = ports_[port];
    entry.device = device;
    entry.pseudoTerminal = IsPseudoTerminal(device);
    entry.serial = std::move(serial);
    QSerialPort* raw = entry.serial.get();
    // A hung-up device reports a read error on every turn of the event loop until it is closed.
    connect(raw, &QSerialPort::errorOccurred, this,
            [this, port, raw, device](QSerialPort::SerialPortError error) {
                if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
                const auto it = ports_.find(port);
                if (it == ports_.end() || it->second.serial.get() != raw || it->second.failed) return;
                qCInfo(lcSerial) << "COM" << port << "lost" << device << raw->errorString();
                it->second.failed = true;
                raw->close();
            });
    return Ok;
}

QString QtSerialPComm::OpenDevice(int port) const {
    if (IsNet(port)) return net_.OpenDevice(port);
    const auto it = ports_.find(port);
    return it == ports_.end() ? QString() : it->second.device;
}

int QtSerialPComm::sio_close(int port) {
    if (IsNet(port)) return net_.sio_close(port);
    const auto it = ports_.find(port);
    if (it == ports_.end()) return BadPort;
    it->second.serial->close();
    // The port object may be deleted from inside one of its own signals.
    it->second.serial.release()->deleteLater();
    ports_.erase(it);
    return Ok;
}

int QtSerialPComm::sio_ioctl(int port, int baud, int mode) {
    if (IsNet(port)) return net_.sio_ioctl(port, baud, mode);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    const auto line = LineOfSio(baud, mode);
    if (!line) return BadParam;
    const int rate = line->baud;
    QSerialPort& serial = *p->serial;
    const QSerialPort::Parity parity = QtParity(line->parity);
    const auto stopBits = line->stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    if (!serial.setBaudRate(rate)) {
        PortProblem problem = UnsupportedRateProblem(p->device, rate);
        problem.detail = serial.errorString();
        return Refuse(port, problem, Failed);
    }
    if (!serial.setDataBits(QSerialPort::Data8) || !serial.setStopBits(stopBits) ||
        (!p->pseudoTerminal && !serial.setParity(parity))) {
        PortProblem problem;
        problem.device = p->device;
        problem.detail = serial.errorString();
        return Refuse(port, problem, Failed);
    }
    return Ok;
}

int QtSerialPComm::sio_flowctrl(int port, int mode) {
    if (IsNet(port)) return net_.sio_flowctrl(port, mode);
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
    if (IsNet(port)) return net_.sio_DTR(port, mode);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    if (p->pseudoTerminal) return Ok;
    return p->serial->setDataTerminalReady(mode != 0) ? Ok : Failed;
}

int QtSerialPComm::sio_RTS(int port, int mode) {
    if (IsNet(port)) return net_.sio_RTS(port, mode);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    if (p->pseudoTerminal) return Ok;
    return p->serial->setRequestToSend(mode != 0) ? Ok : Failed;
}

int QtSerialPComm::sio_getbaud(int port) {
    if (IsNet(port)) return net_.sio_getbaud(port);
    Port* p = OpenPort(port);
    return p ? int(p->serial->baudRate()) : BadPort;
}

int QtSerialPComm::sio_GetWriteTimeouts(int port, int& ms) {
    if (IsNet(port)) return net_.sio_GetWriteTimeouts(port, ms);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    ms = p->writeTimeout;
    return Ok;
}

int QtSerialPComm::sio_SetWriteTimeouts(int port, int ms) {
    if (IsNet(port)) return net_.sio_SetWriteTimeouts(port, ms);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    p->writeTimeout = ms;
    return Ok;
}

int QtSerialPComm::sio_write(int port, const char* buf, int len) {
    if (IsNet(port)) return net_.sio_write(port, buf, len);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    QSerialPort& serial = *p->serial;
    if (serial.write(buf, len) != len) {
        qCInfo(lcSerial) << "COM" << port << p->device << "write failed:" << serial.errorString();
        return Failed;
    }
    // One wait returns after the first chunk: wait until every byte is out or the time is up.
    const QDeadlineTimer deadline(p->writeTimeout);
    while (serial.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!serial.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    }
    if (p->failed) return Failed;
    return serial.bytesToWrite() == 0 ? len : WriteTimeout;
}

int QtSerialPComm::sio_read(int port, char* buf, int len) {
    if (IsNet(port)) return net_.sio_read(port, buf, len);
    Port* p = OpenPort(port);
    if (!p) return BadPort;
    const qint64 n = p->serial->read(buf, len);
    return n < 0 ? Failed : int(n);
}

std::optional<PortProblem> QtSerialPComm::OpenProblem(int port) const {
    if (auto problem = net_.OpenProblem(port); problem && !problems_.count(port)) return problem;
    const auto it = problems_.find(port);
    return it == problems_.end() ? std::nullopt : std::optional<PortProblem>(it->second);
}
