// A pseudo-terminal pair made by the test: the tool opens the slave device, the test speaks on the
// master side.
#pragma once

#include <QByteArray>
#include <QString>

class PtyPair {
public:
    PtyPair(); // raw mode on both sides; QVERIFY(pty.isValid()) before use
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return master_ >= 0; }
    QString slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    bool write(const QByteArray& bytes);
    // Whatever arrives on the master side within timeoutMs, reading until expected bytes are in
    // (or the time is up when expected is 0).
    QByteArray read(int expected, int timeoutMs);
    // The rate the slave side was last set to (a pseudo-terminal keeps it, though it does not pace).
    int slaveBaudRate() const;
    void closeMaster();      // the other end hangs up
    void closeSlaveKeeper(); // stop holding the slave open ourselves

private:
    int master_ = -1;
    int slaveKeeper_ = -1; // keeps the slave open so that a close on the tool's side is not a hang-up
    QString slavePath_;
};
