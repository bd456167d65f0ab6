// What one run of the command-line tool leaves for the next on the same port: the time of its last
// request that had no answer (its reply may still be on its way when the run ends) and how long the
// module was seen to take. A small file per port in the user's runtime folder; a run that finds one
// waits the late reply out before its first request, so that it is never taken for that request's.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

struct LineFacts {
    std::optional<qint64> unansweredAtMs; // when the last try without an answer was given up
    std::optional<qint64> leftWireMs;     // when that try's request had left the wire
    int waitMs = 0;                       // the wait that try was given
    int learnedMs = 0;                    // the wait the module was seen to need, 0 for none
};

class LineMemory {
public:
    // device: the port as opened (a device path or a network address).
    explicit LineMemory(const QString& device);

    // Times are the system's monotonic clock in milliseconds, the same for every process of a boot.
    static qint64 NowMs();

    // What an earlier run left, if it is recent enough to matter.
    std::optional<LineFacts> recall() const;
    // Kept for the next run; a fact of nothing (no failure, nothing learned) removes the file.
    void keep(const LineFacts& facts);
    // A late reply older than this cannot be on its way any more.
    static constexpr qint64 RecallMs = 10 * 60 * 1000;
    const QString& path() const { return path_; }

private:
    QString path_;
};
