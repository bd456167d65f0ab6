// How the simulated line misbehaves as real lines do: a reply comes late, in pieces (an adapter's
// latency timer, a serial server's TCP segments), byte by byte, at the line's real rate (a
// pseudo-terminal has no wire time of its own), or now and then not at all, garbled, or twice. A
// line may also never go quiet (a floating RS-485 pair). Everything random is drawn from a seed.
#pragma once

#include <QByteArray>
#include <QList>
#include <optional>
#include <random>

struct LineFaults {
    int delayMinMs = 0, delayMaxMs = 0; // before the reply's first byte, uniform in the range
    int splitAfter = 0, splitGapMs = 0; // a gap after every splitAfter bytes (0: none)
    int byteGapMs = 0;                  // between any two bytes (0: none)
    bool wireRate = false;              // each byte takes its wire time at the module's speed
    int dropPercent = 0, corruptPercent = 0, twicePercent = 0;
    int noiseMs = 0; // one byte of noise every noiseMs, for ever (0: none)

    bool any() const {
        return delayMaxMs > 0 || splitAfter > 0 || byteGapMs > 0 || wireRate || dropPercent > 0 ||
               corruptPercent > 0 || twicePercent > 0 || noiseMs > 0;
    }
};

// A piece of what goes on the line: bytes and when they are written.
struct LinePiece {
    qint64 atMs;
    QByteArray bytes;
};

class LineShaper {
public:
    LineShaper(LineFaults faults, quint32 seed) : faults_(faults), random_(seed) {}

    // The pieces a reply completed at nowMs goes out in, at the module's rate and character size:
    // none when it is dropped. A reply that follows pieces still to be written goes after them.
    QList<LinePiece> Shape(const QByteArray& reply, qint64 nowMs, int baudRate, double characterBits,
                           qint64 busyUntilMs = 0);

private:
    bool Chance(int percent);

    LineFaults faults_;
    std::mt19937 random_;
};
