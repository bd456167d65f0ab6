/*
 * Works out when the next request may go out from the times of failures and received bytes. failed
 * and bytes move those times forward, and readyAtMs takes the later of the hold and the owed
 * quiet. Learning from late replies raises the response time, which lengthens the owed quiet too.
 */
#include "codec/LineGuard.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace {
class LineGuardText {
    Q_DECLARE_TR_FUNCTIONS(LineGuard)
};
} // namespace

void LineGuard::reset(RtuTiming timing) {
    *this = LineGuard(timing);
}

void LineGuard::failed(qint64 nowMs, int quietMs) {
    // Failures in a row keep the longest quiet; after answered, an older owedMs_ no longer counts.
    owedMs_ = owedSince_ ? std::max(owedMs_, quietMs) : quietMs;
    owedSince_ = std::max(owedSince_.value_or(nowMs), nowMs);
}

void LineGuard::bytes(qint64 nowMs) {
    lastByteMs_ = std::max(lastByteMs_.value_or(nowMs), nowMs);
    if (owedSince_) owedSince_ = std::max(*owedSince_, nowMs);
}

qint64 LineGuard::readyAtMs() const {
    // Half the minimum means "long ago" and leaves a caller room to subtract without overflow.
    qint64 ready = lastByteMs_ ? *lastByteMs_ + holdMs_ : std::numeric_limits<qint64>::min() / 2;
    if (owedSince_) ready = std::max(ready, *owedSince_ + std::max(responseMs(), owedMs_));
    return ready;
}

std::optional<int> LineGuard::learnLate(qint64 lateMs) {
    if (lateMs <= responseMs()) return std::nullopt;
    // Half as long again, in whole tenths of a second: replies that vary a little stay covered.
    const qint64 covered = (lateMs * 3 / 2 + 99) / 100 * 100;
    // 1500 ms late gives 2300; 8000 would give 12000 and is cut to 10000.
    const int next = int(std::min<qint64>(covered, LongestLearnedMs));
    if (next <= responseMs()) return std::nullopt;
    learnedMs_ = next;
    return next;
}

void LineGuard::adoptLearned(int ms) {
    // A value below what is already learned changes nothing.
    learnedMs_ = std::clamp(ms, learnedMs_, int(LongestLearnedMs));
}

QString SecondsText(qint64 ms) {
    return QString::number(double(ms) / 1000.0, 'g', 2) + QStringLiteral(" s");
}

QString SlowModuleLine(qint64 lateMs, int newWaitMs) {
    return LineGuardText::tr("模块应答较慢 (%1)：此后等待应答 %2")
        .arg(SecondsText(lateMs), SecondsText(newWaitMs));
}
