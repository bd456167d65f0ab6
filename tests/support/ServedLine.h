// Simulated modules on one pseudo-terminal line, served from a thread while a test runs the tool
// against them. The modules' clock is the test's (frozen unless the test moves it), so their
// values hold still and the test reads the registers it expects straight from the model.
#pragma once

#include "sim/SimServer.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <atomic>
#include <memory>
#include <thread>

class ServedLine {
public:
    // One module per settings, each with its faulty channels and seed.
    explicit ServedLine(const QList<SimSettings>& modules, QList<int> faults = {}, quint32 seed = 7);
    ~ServedLine();

    bool isValid() const { return pty_.isValid(); }
    QString device() const { return pty_.devicePath(); }
    QString ports() const { return QStringLiteral("1=") + device(); } // COM1 is this line

    SimModule& module(int index = 0) { return *modules_[index]; }
    quint16 word(quint16 reg, int index = 0) const { return modules_[index]->Read(reg).value_or(0); }

    // The request frames the modules took, in order; cleared by takeRequests().
    QList<QByteArray> takeRequests();

    std::atomic<qint64> nowMs{100000}; // the modules' clock

private:
    SimPty pty_;
    std::vector<std::unique_ptr<SimModule>> modules_;
    QMutex mutex_;
    QList<QByteArray> requests_;
    int stop_[2] = {-1, -1};
    std::thread server_;
};
