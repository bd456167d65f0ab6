/*
 * Keeps one network device for each open COM number and turns its answers into the sio_ result
 * codes. A number passes through three steps: sio_open enters it in ports_, the first sio_ioctl
 * that succeeds marks it connected, and sio_close takes it out; reading, writing, flow control and
 * the modem lines answer BadPort before the second step. Reasons for failure sit apart in
 * problems_, so OpenProblem can give one even when no port was entered.
 */
#include "serial/NetPComm.h"

#include "serial/Global.h"
#include "serial/SerialLog.h"

#include <QDeadlineTimer>

NetPComm::NetPComm(std::function<QString(int)> deviceOf) : deviceOf_(std::move(deviceOf)) {}

NetPComm::~NetPComm() = default;

NetPComm::Port* NetPComm::Find(int port) {
    const auto it = ports_.find(port);
    return it == ports_.end() ? nullptr : &it->second;
}

int NetPComm::Refuse(int port, PortProblem problem) {
    qCInfo(lcSerial) << "COM" << port << "not opened:" << ProblemSummary(problem);
    problems_[port] = std::move(problem);
    return Failed;
}

int NetPComm::sio_open(int port) {
    if (ports_.count(port)) return Failed;
    const QString name = deviceOf_(port);
    if (name.isEmpty()) {
        problems_.erase(port);
        return BadPort;
    }
    PortProblem problem;
    const auto address = NetAddressOf(name, &problem);
    if (!address) return Refuse(port, problem);
    problems_.erase(port);
    ports_[port].device = std::make_unique<NetSerialDevice>(*address);
    ports_[port].name = name;
    return Ok;
}

QString NetPComm::OpenDevice(int port) const {
    const auto it = ports_.find(port);
    return it == ports_.end() ? QString() : it->second.name;
}

int NetPComm::sio_close(int port) {
    const auto it = ports_.find(port);
    if (it == ports_.end()) return BadPort;
    it->second.device->close();
    // The port object may be closed from inside one of the device's own signals.
    it->second.device.release()->deleteLater();
    // The entry owns no device by now: release gave it to the event loop, so erasing does not
    // delete it in the middle of its own signal.
    ports_.erase(it);
    return Ok;
}

int NetPComm::sio_ioctl(int port, int baud, int mode) {
    Port* p = Find(port);
    if (!p) return BadPort;
    const auto line = LineOfSio(baud, mode);
    if (!line) return BadParam;
    // connected is never cleared, so after a lost connection setLine returns that loss until the
    // port is closed and opened again.
    const auto problem = p->connected ? p->device->setLine(*line)
                                      : p->device->connectTo(*line, connectTimeoutMs_, RefusalWaitMs);
    if (problem) return Refuse(port, *problem);
    p->connected = true;
    return Ok;
}

int NetPComm::sio_flowctrl(int port, int mode) {
    Port* p = Find(port);
    if (!p || !p->connected) return BadPort;
    return mode == 0 ? Ok : BadParam; // the servers' own flow control is set on the server
}

int NetPComm::SetModemLine(int port, bool Port::*line, int mode) {
    Port* p = Find(port);
    if (!p || !p->connected) return BadPort;
    // Kept for later calls, which send both lines again: RTS off after DTR off goes out as DTR
    // off, RTS off.
    p->*line = mode != 0;
    p->device->setModemLines(p->dtr, p->rts);
    return Ok;
}

int NetPComm::sio_DTR(int port, int mode) {
    return SetModemLine(port, &Port::dtr, mode);
}

int NetPComm::sio_RTS(int port, int mode) {
    return SetModemLine(port, &Port::rts, mode);
}

int NetPComm::sio_getbaud(int port) {
    Port* p = Find(port);
    return p && p->connected ? p->device->line().baud : BadPort;
}

int NetPComm::sio_GetWriteTimeouts(int port, int& ms) {
    Port* p = Find(port);
    if (!p) return BadPort;
    ms = p->writeTimeout;
    return Ok;
}

int NetPComm::sio_SetWriteTimeouts(int port, int ms) {
    Port* p = Find(port);
    if (!p) return BadPort;
    p->writeTimeout = ms;
    return Ok;
}

int NetPComm::sio_write(int port, const char* buf, int len) {
    Port* p = Find(port);
    if (!p || !p->connected) return BadPort;
    NetSerialDevice& device = *p->device;
    if (device.write(buf, len) != len) return Failed;
    // A timeout of 0 has run out at once: the loop is skipped, and the result is len only if the
    // write has already emptied the buffer.
    const QDeadlineTimer deadline(p->writeTimeout);
    while (device.bytesToWrite() > 0 && !deadline.hasExpired())
        if (!device.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) break;
    // Asked before the count, since a broken connection may leave nothing waiting and would then
    // pass for a finished write.
    if (device.lost()) return Failed;
    return device.bytesToWrite() == 0 ? len : WriteTimeout;
}

int NetPComm::sio_read(int port, char* buf, int len) {
    Port* p = Find(port);
    if (!p || !p->connected) return BadPort;
    const qint64 n = p->device->read(buf, len);
    return n < 0 ? Failed : int(n);
}

std::optional<PortProblem> NetPComm::OpenProblem(int port) const {
    const auto it = problems_.find(port);
    return it == problems_.end() ? std::nullopt : std::optional<PortProblem>(it->second);
}
