#include "ui/trend/TrendStore.h"

#include <algorithm>
#include <limits>

TrendSample TrendSample::Gap(qint64 timeMs) {
    TrendSample sample;
    sample.timeMs = timeMs;
    sample.value.fill(std::numeric_limits<float>::quiet_NaN());
    return sample;
}

void TrendStore::append(TrendSample sample) {
    // The wall clock can be set back while a run goes on; the search by time needs the order kept.
    if (!samples_.isEmpty()) sample.timeMs = std::max(sample.timeMs, samples_.last().timeMs);
    samples_.append(sample);
}

std::pair<qsizetype, qsizetype> TrendStore::span(qint64 fromMs, qint64 toMs) const {
    const auto first = std::lower_bound(samples_.begin(), samples_.end(), fromMs,
                                        [](const TrendSample& s, qint64 t) { return s.timeMs < t; });
    const auto last = std::upper_bound(first, samples_.end(), toMs,
                                       [](qint64 t, const TrendSample& s) { return t < s.timeMs; });
    return {first - samples_.begin(), last - samples_.begin()};
}

TrendStats TrendStore::stats(int channel, qint64 fromMs, qint64 toMs) const {
    TrendStats stats;
    double sum = 0;
    const auto [first, last] = span(fromMs, toMs);
    for (qsizetype i = first; i < last; ++i) {
        const TrendSample& s = samples_[i];
        if (!s.hasValue(channel)) continue;
        const double v = s.value[size_t(channel)];
        stats.min = stats.count ? std::min(stats.min, v) : v;
        stats.max = stats.count ? std::max(stats.max, v) : v;
        sum += v;
        ++stats.count;
    }
    if (stats.count) stats.mean = sum / stats.count;
    return stats;
}

TrendTrace TrendStore::trace(int channel, qint64 fromMs, qint64 toMs, int columns) const {
    TrendTrace trace;
    columns = std::max(columns, 1);
    const double columnMs = double(std::max<qint64>(toMs - fromMs, 1)) / double(columns);
    const auto [first, last] = span(fromMs, toMs);
    const auto ch = size_t(channel);

    QList<QPointF> run;
    auto point = [&](qsizetype i) {
        return QPointF(qreal(samples_[i].timeMs), qreal(samples_[i].value[ch]));
    };
    // The values of the current column: how many, the first, the last, the lowest and the highest.
    int count = 0;
    qsizetype firstIdx = 0, lastIdx = 0, minIdx = 0, maxIdx = 0;
    float minV = 0, maxV = 0;
    auto flushColumn = [&] {
        if (count == 0) return;
        if (count <= 2) {
            run << point(firstIdx);
            if (count == 2) run << point(lastIdx);
        } else {
            run << point(std::min(minIdx, maxIdx)) << point(std::max(minIdx, maxIdx));
        }
        count = 0;
    };
    auto endRun = [&] {
        if (!run.isEmpty()) trace.runs << run;
        run.clear();
    };

    qsizetype column = -1, faultColumn = -1;
    double columnEndMs = -qInf(); // the current column holds times below this
    bool gapSinceValue = false;
    for (qsizetype i = first; i < last; ++i) {
        const TrendSample& s = samples_[i];
        if (double(s.timeMs) >= columnEndMs) {
            flushColumn();
            column = std::min<qsizetype>(qsizetype(double(s.timeMs - fromMs) / columnMs), columns - 1);
            columnEndMs = column == columns - 1 ? qInf() : double(fromMs) + double(column + 1) * columnMs;
        }
        if (s.faults && s.isFault(channel) && faultColumn != column) {
            trace.faultTimes << qreal(s.timeMs);
            faultColumn = column;
        }
        const float v = s.value[ch];
        if (std::isnan(v)) {
            gapSinceValue = true;
            continue;
        }
        // A gap between two values of one column is narrower than a pixel: it does not break the line.
        if (gapSinceValue && count == 0) endRun();
        gapSinceValue = false;
        if (count == 0) {
            firstIdx = minIdx = maxIdx = i;
            minV = maxV = v;
        } else if (v < minV) {
            minIdx = i;
            minV = v;
        } else if (v > maxV) {
            maxIdx = i;
            maxV = v;
        }
        lastIdx = i;
        ++count;
    }
    flushColumn();
    endRun();
    return trace;
}
