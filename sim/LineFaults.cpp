/*
 * Turns one reply into timed pieces as a faulty line would deliver them. The reply may be dropped,
 * damaged or doubled first; the delay, gaps and wire time then decide when each byte is due.
 */
#include "sim/LineFaults.h"

#include "codec/RtuExchange.h"

#include <algorithm>
#include <cmath>

bool LineShaper::Chance(int percent) {
    // A percentage of 0 draws no random number, and 100 always hits, as the draw ends at 99.
    return percent > 0 && std::uniform_int_distribution<int>(0, 99)(random_) < percent;
}

QList<LinePiece> LineShaper::Shape(const QByteArray& reply, qint64 nowMs, int baudRate, double characterBits,
                                   qint64 busyUntilMs) {
    if (reply.isEmpty() || Chance(faults_.dropPercent)) return {};
    QByteArray bytes = reply;
    if (Chance(faults_.corruptPercent)) {
        const int at = std::uniform_int_distribution<int>(0, int(bytes.size()) - 1)(random_);
        // Flipping one bit always changes the byte. Doubling comes later, so both copies carry the
        // same damage.
        bytes[at] = char(bytes[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random_)));
    }
    if (Chance(faults_.twicePercent)) bytes += bytes;

    int delay = faults_.delayMinMs;
    if (faults_.delayMaxMs > faults_.delayMinMs)
        delay = std::uniform_int_distribution<int>(faults_.delayMinMs, faults_.delayMaxMs)(random_);
    const double byteMs = faults_.wireRate ? WireMs(1, baudRate, characterBits) : 0.0;
    // Bytes that go out together make one piece; a gap or the wire time starts the next.
    QList<LinePiece> pieces;
    // Starting no earlier than busyUntilMs keeps a reply behind what still occupies the line.
    double at = double(std::max(nowMs, busyUntilMs) + delay);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            at += std::max<double>(byteMs, faults_.byteGapMs);
            if (faults_.splitAfter > 0 && i % faults_.splitAfter == 0) at += faults_.splitGapMs;
        }
        // Rounding up groups fast bytes: from 100 with byteMs 0.25 and no gaps, four bytes are due
        // at 101 and the fifth at 102.
        const qint64 due = qint64(std::ceil(at + byteMs)); // the byte is in once it has been on the wire
        if (!pieces.isEmpty() && pieces.back().atMs == due)
            pieces.back().bytes.append(bytes[i]);
        else
            pieces.append({due, QByteArray(1, bytes[i])});
    }
    return pieces;
}
