// Runs krt6080e-sim for a test: the program named by KRT6080E_SIM, started with the test's
// arguments; the device to open is the first line it prints. Stopped with SIGTERM.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimProcess {
public:
    // The simulator's path from KRT6080E_SIM; empty when the variable is not set.
    static QString program();

    explicit SimProcess(QStringList arguments = {});
    ~SimProcess(); // stops it when still running

    // Starts the program and reads the device path; false when it did not start or printed no path in time.
    bool start(int timeoutMs = 10000);
    QString devicePath() const { return devicePath_; }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }

    // SIGTERM, then the exit code; -1 when it crashed or did not end in time (it is then killed).
    int stop(int timeoutMs = 10000);
    // Waits for a program that ends by itself (a bad option); the exit code or -1.
    int waitForExit(int timeoutMs = 10000);
    QByteArray standardError();

private:
    QProcess process_;
    QStringList arguments_;
    QString devicePath_;
};
