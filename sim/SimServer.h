// The simulator on a pseudo-terminal: the pair, and the loop that feeds the master's bytes to the
// slave logic and writes its replies back.
#pragma once

#include "sim/LineFaults.h"
#include "sim/RtuSlave.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// A pseudo-terminal pair in raw mode. The simulator serves the master and keeps the slave open
// itself, so that the tool closing its end is not a hang-up.
class SimPty {
public:
    SimPty();
    ~SimPty();
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    bool isValid() const { return master_ >= 0; }
    int masterFd() const { return master_; }
    QString devicePath() const { return devicePath_; }

private:
    int master_ = -1, slave_ = -1;
    QString devicePath_;
};

// Called with "<-" for every request frame taken and "->" for every reply written.
using SimTrafficLog = std::function<void(const char* direction, const QByteArray& frame)>;

// Serves the modules of one line on the master fd (or a TCP client's socket) until stopFd is readable: each
// hears every byte and answers what is addressed to it; when more than one answers (station 0) the replies
// collide and none is written. clock times the quiet gaps that end a frame (a real one: the loop waits on
// it). faults: how the line misbehaves, with seed for what is random. Returns false when reading the
// master failed or the other end closed.
bool ServeModules(const QList<SimModule*>& modules, int masterFd, int stopFd, const SimClock& clock,
                  const SimTrafficLog& log = {}, const LineFaults& faults = {}, quint32 seed = 0);
inline bool ServeModule(SimModule& module, int masterFd, int stopFd, const SimClock& clock,
                        const SimTrafficLog& log = {}) {
    return ServeModules({&module}, masterFd, stopFd, clock, log);
}

// A listening TCP socket on host:port (port 0: one the system picks); -1 with the reason in error.
// name: the address it listens on, as tcp://HOST:PORT.
int ListenTcp(const QString& host, quint16 port, QString* name, QString* error);

// Serves the modules to one TCP client at a time, as a raw serial server does, until stopFd is
// readable; the modules keep their state from one client to the next. Returns false when accepting
// failed.
bool ServeModulesOverTcp(const QList<SimModule*>& modules, int listenFd, int stopFd, const SimClock& clock,
                         const SimTrafficLog& log = {}, const LineFaults& faults = {}, quint32 seed = 0);

// Milliseconds of the steady clock.
qint64 SimSteadyMs();
