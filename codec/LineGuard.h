// When a Modbus RTU master may put its next request on the line, and how long it waits for a reply
// there: one rule set for the window's cycle and the command-line tool. A reply carries no
// transaction id, so only time tells a late reply from the next one: after an exchange that failed
// (no answer, a take that answered nothing, bytes after a reply) the line must be quiet for the
// reply time-out itself before the next request, and a module that answered late once will again,
// so the time-out grows to cover what it has shown.
#pragma once

#include "codec/RtuExchange.h"

#include <QString>
#include <QtGlobal>
#include <optional>

class LineGuard {
public:
    explicit LineGuard(RtuTiming timing = {}) : timing_(timing) {}

    // Back to the given timing, nothing owed and nothing learned (a port opened anew).
    void reset(RtuTiming timing);
    void setResponseMs(int ms) { timing_.responseMs = ms; }
    void setByteMs(int ms) { timing_.byteMs = ms; }
    // The timing an exchange is given: the response time in force.
    RtuTiming exchangeTiming() const { return RtuTiming{responseMs(), timing_.byteMs}; }
    // The wait for a reply's first byte in force: the base, or what the module has shown it needs.
    int responseMs() const { return std::max(timing_.responseMs, learnedMs_); }
    // The quiet every request needs after the last byte seen (3.5 characters, what an adapter or a
    // server may hold back).
    void setHoldMs(int ms) { holdMs_ = ms; }

    // An exchange failed at nowMs: its reply may still be on its way, so the line must be quiet for
    // the response time (or quietMs, when the wait it was given was longer) before the next request.
    void failed(qint64 nowMs, int quietMs = 0);
    // Bytes came at nowMs, taken or dropped.
    void bytes(qint64 nowMs);
    // The last byte seen, if any.
    std::optional<qint64> lastByteMs() const { return lastByteMs_; }
    // A reply was taken whole: the line owes no quiet beyond the hold.
    void answered() { owedSince_.reset(); }
    // The earliest time the next request may go out.
    qint64 readyAtMs() const;

    // The first byte of a reply came lateMs after its request had left the wire, after the
    // time-out. The time-out grows to cover it with a margin; the new value when it grew.
    std::optional<int> learnLate(qint64 lateMs);
    // A wait learned before (a previous run on the same port), taken as if learned here.
    void adoptLearned(int ms);
    static constexpr int LongestLearnedMs = 10000;

private:
    RtuTiming timing_;
    int learnedMs_ = 0;
    int holdMs_ = 0;
    std::optional<qint64> owedSince_; // a failure: quiet owed from then, or from a later byte
    int owedMs_ = 0;
    std::optional<qint64> lastByteMs_;
};

// "模块应答较慢 (1.5 s)：此后等待应答 2.3 s": what the tool says once it waits longer for a module.
QString SlowModuleLine(qint64 lateMs, int newWaitMs);
// "1.5 s", "0.33 s", "2 s": seconds as the messages show them.
QString SecondsText(qint64 ms);
