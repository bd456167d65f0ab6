/*
 * Answers the serial calls from one Port record per number, without touching a device. A call on a
 * port that is unknown or not open gives -1, and a test can force further failures through the
 * record's flags. Settings are stored in the record, where later calls and the test find them.
 * Bytes to read wait in incoming, put there by queue() or by the responder in the middle of a
 * write.
 */
#include "FakePComm.h"

#include "serial/Global.h"
#include "serial/PortMap.h"

FakePComm::FakePComm(QList<int> existing) {
    for (int number : existing)
        ports_[number] = Port{};
}

FakePComm::Port* FakePComm::openPort(int number) {
    // find() and not ports_[number], which would add a missing port as one that exists.
    auto it = ports_.find(number);
    return it != ports_.end() && it->exists && it->open ? &*it : nullptr;
}

int FakePComm::sio_open(int port) {
    // Logged before the checks, so refused opens show up in calls too.
    calls << QStringLiteral("open %1").arg(port);
    auto it = ports_.find(port);
    // A port that is already open refuses a second open until sio_close().
    if (it == ports_.end() || !it->exists || it->open || it->problem) return -1;
    it->open = true;
    return 0;
}

QString FakePComm::OpenDevice(int port) const {
    const auto it = ports_.find(port);
    return it != ports_.end() && it->open ? DeviceForPort(port) : QString();
}

int FakePComm::sio_close(int port) {
    calls << QStringLiteral("close %1").arg(port);
    auto it = ports_.find(port);
    if (it == ports_.end() || !it->open) return -1;
    // Only the flag changes: settings, written frames and unread bytes are still there after the
    // next open.
    it->open = false;
    return 0;
}

int FakePComm::sio_ioctl(int port, int baud, int mode) {
    calls << QStringLiteral("ioctl %1 %2 %3").arg(port).arg(baud).arg(mode);
    Port* p = openPort(port);
    // A forced failure leaves the earlier rate code and mode in place.
    if (!p || p->failIoctl) return -1;
    p->baudCode = baud;
    p->mode = mode;
    return 0;
}

int FakePComm::sio_flowctrl(int port, int mode) {
    calls << QStringLiteral("flowctrl %1 %2").arg(port).arg(mode);
    Port* p = openPort(port);
    if (!p) return -1;
    p->flowMode = mode;
    return 0;
}

int FakePComm::sio_DTR(int port, int mode) {
    calls << QStringLiteral("DTR %1 %2").arg(port).arg(mode);
    Port* p = openPort(port);
    if (!p || p->failDTR) return -1;
    p->dtr = mode;
    return 0;
}

int FakePComm::sio_RTS(int port, int mode) {
    calls << QStringLiteral("RTS %1 %2").arg(port).arg(mode);
    Port* p = openPort(port);
    if (!p) return -1;
    p->rts = mode;
    return 0;
}

int FakePComm::sio_getbaud(int port) {
    Port* p = openPort(port);
    if (!p) return -1;
    return p->reportedRate ? *p->reportedRate : BaudRateOfCode(p->baudCode);
}

int FakePComm::sio_GetWriteTimeouts(int port, int& ms) {
    Port* p = openPort(port);
    if (!p) return -1;
    ms = p->writeTimeout;
    return 0;
}

int FakePComm::sio_SetWriteTimeouts(int port, int ms) {
    calls << QStringLiteral("timeout %1 %2").arg(port).arg(ms);
    Port* p = openPort(port);
    if (!p) return -1;
    p->writeTimeout = ms;
    return 0;
}

int FakePComm::sio_write(int port, const char* buf, int len) {
    Port* p = openPort(port);
    if (!p || p->failWrite) return -1;
    const QByteArray frame(buf, len);
    p->written.append(frame);
    // Added together with the frame, so the same index in both lists gives a frame and the
    // time-out it was written under.
    p->writeTimeoutsDuringWrite.append(p->writeTimeout);
    if (responder) {
        // The responder runs inside the write, so its answer is queued before the caller gets
        // control back and the next read can take it.
        const QByteArray answer = responder(port, BaudRateOfCode(p->baudCode), frame);
        if (!answer.isEmpty()) p->incoming.append(answer);
    }
    return len;
}

int FakePComm::sio_read(int port, char* buf, int len) {
    Port* p = openPort(port);
    if (!p) return -1;
    // Nothing waiting is 0, distinct from the -1 of a port that is not open.
    if (p->incoming.isEmpty()) return 0;
    QByteArray& chunk = p->incoming.first();
    // A read takes from the first chunk only: a 7-byte chunk read with len 5 gives 5 bytes, then
    // 2, even when another chunk waits behind it.
    const int n = int(qMin<qsizetype>(len, chunk.size()));
    std::copy(chunk.constBegin(), chunk.constBegin() + n, buf);
    chunk.remove(0, n);
    if (chunk.isEmpty()) p->incoming.removeFirst();
    return n;
}

std::optional<PortProblem> FakePComm::OpenProblem(int port) const {
    const auto it = ports_.find(port);
    return it == ports_.end() ? std::nullopt : it->problem;
}
