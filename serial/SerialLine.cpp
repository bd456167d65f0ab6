#include "serial/SerialLine.h"

#include "serial/DeviceProbe.h"
#include "serial/NetSerial.h"
#include "serial/PortOpen.h"
#include "serial/SerialLog.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QThread>

namespace {

// Bytes held for reading at most: while it is full the device is not read (the kernel then holds or
// drops what comes), so a flood cannot grow the process.
constexpr qint64 ReadBufferLimit = 256 * 1024;
// Beyond a USB adapter's latency timer: its next poll.
constexpr int AdapterMarginMs = 4;

PortProblem SettingProblem(const QString& device, const QString& detail) {
    PortProblem problem;
    problem.device = device;
    problem.detail = detail;
    return problem;
}

} // namespace

SerialLine::SerialLine(SystemRoots roots)
    : roots_(std::move(roots)), connectTimeoutMs_(NetSerialDevice::ConnectTimeoutMs()) {}

SerialLine::~SerialLine() {
    close();
}

std::optional<PortProblem> SerialLine::open(const QString& device) {
    close();
    device_ = device;
    if (IsNetPortName(device)) {
        PortProblem problem;
        const auto address = NetAddressOf(device, &problem);
        if (!address) return problem;
        net_ = std::make_unique<NetSerialDevice>(*address);
        return std::nullopt;
    }
    if (auto problem = ProblemBeforeOpen(device, roots_)) return problem;
    auto serial = std::make_unique<QSerialPort>(device);
    if (!OpenSerialPort(*serial)) {
        qCInfo(lcSerial) << device << "open failed:" << serial->errorString();
        return ProblemAfterFailedOpen(device, *serial, roots_);
    }
    serial->setReadBufferSize(ReadBufferLimit);
    pseudoTerminal_ = IsPseudoTerminal(device);
    const int latency = AdapterLatencyMs(device, roots_);
    holdMs_ = latency > 0 ? latency + AdapterMarginMs : 0;
    QSerialPort* raw = serial.get();
    // A hung-up device reports a read error on every turn of the event loop until it is closed.
    QObject::connect(raw, &QSerialPort::errorOccurred, raw, [this, raw](QSerialPort::SerialPortError error) {
        if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError) return;
        if (serial_.get() != raw || failed_) return;
        qCInfo(lcSerial) << device_ << "lost:" << raw->errorString();
        failed_ = true;
        raw->close();
    });
    serial_ = std::move(serial);
    return std::nullopt;
}

std::optional<PortProblem> SerialLine::setLine(const LineSettings& line, int waitForCloseMs) {
    if (net_) {
        const auto problem =
            connected_ ? net_->setLine(line) : net_->connectTo(line, connectTimeoutMs_, waitForCloseMs);
        if (problem) return problem;
        connected_ = true;
        line_ = line;
        return std::nullopt;
    }
    if (!serial_ || failed_) return SettingProblem(device_, QString());
    QSerialPort& serial = *serial_;
    if (!serial.setBaudRate(line.baud)) {
        PortProblem problem = UnsupportedRateProblem(device_, line.baud);
        problem.detail = serial.errorString();
        return problem;
    }
    // A pseudo-terminal has no parity: it is set on a real port only.
    if (!serial.setDataBits(QSerialPort::Data8) || !serial.setStopBits(QtStopBits(line.stopBits)) ||
        (!pseudoTerminal_ && !serial.setParity(QtParity(line.parity))))
        return SettingProblem(device_, serial.errorString());
    line_ = line;
    return std::nullopt;
}

bool SerialLine::setFlowControl(int mode) {
    if (net_) return connected_ && mode == 0; // a server's own flow control is set on the server
    if (!serial_ || failed_) return false;
    QSerialPort::FlowControl flow = QSerialPort::NoFlowControl;
    if (mode == 3)
        flow = QSerialPort::HardwareControl;
    else if (mode == 12)
        flow = QSerialPort::SoftwareControl;
    else if (mode != 0)
        return false;
    return serial_->setFlowControl(flow);
}

bool SerialLine::setModemLines(bool dtr, bool rts) {
    if (net_) {
        if (!connected_) return false;
        net_->setModemLines(dtr, rts);
        return true;
    }
    if (!serial_ || failed_) return false;
    if (pseudoTerminal_) return true;
    return serial_->setDataTerminalReady(dtr) && serial_->setRequestToSend(rts);
}

bool SerialLine::writeAll(const QByteArray& bytes, int timeoutMs) {
    QIODevice* device = io();
    if (!device || device->write(bytes) != bytes.size()) {
        qCInfo(lcSerial) << device_ << "write failed:" << (device ? device->errorString() : QString());
        return false;
    }
    // One wait returns after the first chunk: wait until every byte is out or the time is up.
    const QDeadlineTimer deadline(timeoutMs);
    while (device->bytesToWrite() > 0 && !deadline.hasExpired())
        if (!device->waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    if (failed_ || (net_ && net_->lost())) return false;
    return device->bytesToWrite() == 0;
}

QIODevice* SerialLine::io() const {
    if (net_) return connected_ ? net_.get() : nullptr;
    return serial_.get();
}

std::optional<PortProblem> SerialLine::lost() {
    return net_ && connected_ ? net_->lost() : std::nullopt;
}

namespace {
// Under a running event loop the line may be closed from inside one of its device's own signals:
// the device goes once that has returned. Without one (the command-line tool) it goes at once.
template <typename Device> void Release(std::unique_ptr<Device>& device) {
    device->close();
    if (QThread::currentThread()->loopLevel() > 0)
        device.release()->deleteLater();
    else
        device.reset();
}
} // namespace

void SerialLine::close() {
    if (serial_) Release(serial_);
    if (net_) Release(net_);
    connected_ = failed_ = pseudoTerminal_ = false;
    holdMs_ = 0;
}
