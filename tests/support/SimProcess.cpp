/*
 * Starts the simulator and takes the first line of its standard output as the device path. Both
 * ways of ending it go through waitForExit(), which kills a process that outlasts the timeout.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>

QString SimProcess::program() {
    return qEnvironmentVariable("KRT6080E_SIM");
}

SimProcess::SimProcess(QStringList arguments) : arguments_(std::move(arguments)) {}

SimProcess::~SimProcess() {
    if (isRunning()) stop();
}

bool SimProcess::start(int timeoutMs) {
    if (program().isEmpty()) return false;
    process_.start(program(), arguments_);
    if (!process_.waitForStarted(timeoutMs)) return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Output may arrive in pieces, so this waits for a whole line; a process that exits without
    // one, or a passed deadline, gives false.
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !isRunning()) return false;
        process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    devicePath_ = QString::fromLocal8Bit(process_.readLine().trimmed());
    return !devicePath_.isEmpty();
}

int SimProcess::waitForExit(int timeoutMs) {
    if (isRunning() && !process_.waitForFinished(timeoutMs)) {
        process_.kill();
        process_.waitForFinished(timeoutMs);
        return -1;
    }
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

int SimProcess::stop(int timeoutMs) {
    if (isRunning()) process_.terminate();
    return waitForExit(timeoutMs);
}

QByteArray SimProcess::standardError() {
    return process_.readAllStandardError();
}
