// A pseudo-terminal pair made by the test: the tool opens the slave device, the test speaks on the
// master side. Destroying it closes both sides: a hang-up for the tool.
#pragma once

#include "sim/SimServer.h"

#include <QByteArray>
#include <QString>

class PtyPair {
public:
    bool isValid() const { return pty_.isValid(); } // QVERIFY(pty.isValid()) before use
    QString slavePath() const { return pty_.devicePath(); }
    int masterFd() const { return pty_.masterFd(); }

    bool write(const QByteArray& bytes);
    // Whatever arrives on the master side within timeoutMs, reading until expected bytes are in
    // (or the time is up when expected is 0).
    QByteArray read(int expected, int timeoutMs);
    // The rate the slave side was last set to (a pseudo-terminal keeps it, though it does not pace).
    int slaveBaudRate() const;

private:
    SimPty pty_; // raw mode; keeps the slave open too, so a close on the tool's side is not a hang-up
};
