/*
 * Offers serial ports by number through sio_ calls, each open port being a SerialLine held in
 * ports_. sio_open finds the device and stores the line, sio_ioctl then sets rate and mode, and
 * calls that go through Usable answer BadPort while the line is not connected. A refused sio_open
 * or sio_ioctl leaves its PortProblem in problems_, where OpenProblem finds the reason behind the
 * bare return code.
 */
#include "serial/QtSerialPComm.h"

#include "serial/Global.h"
#include "serial/NetSerial.h"
#include "serial/PortMap.h"
#include "serial/ProblemText.h"
#include "serial/SerialLog.h"

#include <QTimer>

QtSerialPComm::QtSerialPComm(QObject* parent, SystemRoots roots)
    : QObject(parent), roots_(std::move(roots)), connectTimeoutMs_(NetSerialDevice::ConnectTimeoutMs()) {}

QtSerialPComm::~QtSerialPComm() = default;

QtSerialPComm::Port* QtSerialPComm::Find(int port) {
    const auto it = ports_.find(port);
    return it == ports_.end() ? nullptr : &it->second;
}

QtSerialPComm::Port* QtSerialPComm::Usable(int port) {
    Port* p = Find(port);
    return p && p->line->isConnected() ? p : nullptr;
}

QString QtSerialPComm::Device(int port) {
#ifdef Q_OS_WIN
    return DeviceForPort(port, roots_);
#else
    if (PortListFromEnvironment()) return DeviceForPort(port, roots_);
    // A port listing opens a hundred numbers in a row: one scan of the system serves them all.
    if (!scanValid_) {
        scannedPorts_ = PortMap(roots_);
        scanValid_ = true;
        // The timer fires once control is back in the event loop, so a later listing scans again
        // and sees adapters plugged in meanwhile.
        QTimer::singleShot(0, this, [this] { scanValid_ = false; });
    }
    return scannedPorts_.value(port);
#endif
}

int QtSerialPComm::Refuse(int port, PortProblem problem, int code) {
    // Logged first, because the next line moves problem away.
    qCInfo(lcSerial) << "COM" << port << "not opened:" << ProblemSummary(problem);
    problems_[port] = std::move(problem);
    return code;
}

int QtSerialPComm::sio_open(int port) {
    if (ports_.count(port)) return Failed; // already open through this library
    const QString device = Device(port);
    // Drops the reason of an earlier attempt, so that BadPort for a number without a device does
    // not come with an old problem.
    problems_.erase(port);
    if (device.isEmpty()) return BadPort;
    auto line = std::make_unique<SerialLine>(roots_);
    line->setConnectTimeoutMs(connectTimeoutMs_);
    if (auto problem = line->open(device)) return Refuse(port, *problem, Failed);
    qCInfo(lcSerial) << "COM" << port << "opened" << device;
    ports_[port].line = std::move(line);
    return Ok;
}

QString QtSerialPComm::OpenDevice(int port) const {
    const auto it = ports_.find(port);
    return it == ports_.end() ? QString() : it->second.line->device();
}

// Does not ask for a connected line: a lost port must be closable, since sio_open refuses a number
// still in ports_.
int QtSerialPComm::sio_close(int port) {
    const auto it = ports_.find(port);
    if (it == ports_.end()) return BadPort;
    it->second.line->close();
    ports_.erase(it);
    return Ok;
}

int QtSerialPComm::sio_ioctl(int port, int baud, int mode) {
    // Find, not Usable, as a network port is still unconnected here. After a refusal the port
    // stays in ports_ and has to be closed before it can be opened again.
    Port* p = Find(port);
    if (!p) return BadPort;
    const auto settings = LineOfSio(baud, mode);
    if (!settings) return BadParam;
    // A network port connects here: the port object sets the line right after every open.
    if (auto problem = p->line->setLine(*settings, RefusalWaitMs)) return Refuse(port, *problem, Failed);
    return Ok;
}

int QtSerialPComm::sio_flowctrl(int port, int mode) {
    Port* p = Usable(port);
    if (!p) return BadPort;
    if (mode != 0 && mode != 3 && mode != 12) return BadParam;
    return p->line->setFlowControl(mode) ? Ok : (p->line->isNetwork() ? BadParam : Failed);
}

// setModemLines takes both lines at once, so the chosen one is stored and the other goes along
// with its last value: sio_RTS(5, 0) with dtr true sends true, false.
int QtSerialPComm::SetModemLine(int port, bool Port::*which, int mode) {
    Port* p = Usable(port);
    if (!p) return BadPort;
    p->*which = mode != 0;
    return p->line->setModemLines(p->dtr, p->rts) ? Ok : Failed;
}

int QtSerialPComm::sio_DTR(int port, int mode) {
    return SetModemLine(port, &Port::dtr, mode);
}

int QtSerialPComm::sio_RTS(int port, int mode) {
    return SetModemLine(port, &Port::rts, mode);
}

int QtSerialPComm::sio_getbaud(int port) {
    Port* p = Usable(port);
    return p ? p->line->line().baud : BadPort;
}

int QtSerialPComm::sio_GetWriteTimeouts(int port, int& ms) {
    Port* p = Find(port);
    if (!p) return BadPort;
    ms = p->writeTimeout;
    return Ok;
}

int QtSerialPComm::sio_SetWriteTimeouts(int port, int ms) {
    Port* p = Find(port);
    if (!p) return BadPort;
    p->writeTimeout = ms;
    return Ok;
}

int QtSerialPComm::sio_write(int port, const char* buf, int len) {
    Port* p = Usable(port);
    if (!p) return BadPort;
    SerialLine& line = *p->line;
    if (line.writeAll(QByteArray(buf, len), p->writeTimeout)) return len;
    // Bytes still queued on a line that is not lost count as a timeout; an empty queue or a lost
    // line counts as a failed write.
    return line.io()->bytesToWrite() > 0 && !line.lost() ? WriteTimeout : Failed;
}

int QtSerialPComm::sio_read(int port, char* buf, int len) {
    Port* p = Usable(port);
    if (!p) return BadPort;
    const qint64 n = p->line->io()->read(buf, len);
    return n < 0 ? Failed : int(n);
}

// The problem stays until the next sio_open of this number while it is not open.
std::optional<PortProblem> QtSerialPComm::OpenProblem(int port) const {
    const auto it = problems_.find(port);
    return it == problems_.end() ? std::nullopt : std::optional<PortProblem>(it->second);
}
