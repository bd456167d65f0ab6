#include "ui/trend/TrendStore.h"

#include <algorithm>
#include <limits>

TrendSample TrendSample::Gap(qint64 timeMs) {
    TrendSample sample;
    sample.timeMs = timeMs;
    sample.value.fill(std::numeric_limits<float>::quiet_NaN());
    return sample;
}

void TrendStore::append(const TrendSample& sample) {
    // The wall clock can be set back while a run goes on; the search by time needs the order kept.
    times_ << (times_.isEmpty() ? sample.timeMs : std::max(sample.timeMs, times_.last()));
    for (int c = 0; c < TrendChannels; ++c)
        values_[size_t(c)] << sample.value[size_t(c)];
    faults_ << sample.faults;
    decimals_ << qint8(sample.noAnswer ? -sample.decimals : sample.decimals);
}

TrendSample TrendStore::at(qsizetype i) const {
    TrendSample s;
    s.timeMs = times_[i];
    for (int c = 0; c < TrendChannels; ++c)
        s.value[size_t(c)] = values_[size_t(c)][i];
    s.faults = faults_[i];
    s.noAnswer = decimals_[i] < 0;
    s.decimals = qint8(std::abs(decimals_[i]));
    return s;
}

void TrendStore::reserve(qsizetype n) {
    times_.reserve(n);
    for (QList<float>& values : values_)
        values.reserve(n);
    faults_.reserve(n);
    decimals_.reserve(n);
}

std::pair<qsizetype, qsizetype> TrendStore::span(qint64 fromMs, qint64 toMs) const {
    const auto first = std::lower_bound(times_.begin(), times_.end(), fromMs);
    const auto last = std::upper_bound(first, times_.end(), toMs);
    return {first - times_.begin(), last - times_.begin()};
}

TrendStats TrendStore::stats(int channel, qint64 fromMs, qint64 toMs) const {
    TrendStats stats;
    double sum = 0;
    const auto [first, last] = span(fromMs, toMs);
    const float* values = values_[size_t(channel)].constData();
    for (qsizetype i = first; i < last; ++i) {
        const double v = values[i];
        if (std::isnan(v)) continue;
        stats.min = stats.count ? std::min(stats.min, v) : v;
        stats.max = stats.count ? std::max(stats.max, v) : v;
        sum += v;
        ++stats.count;
    }
    if (stats.count) stats.mean = sum / stats.count;
    return stats;
}

TrendTrace TrendStore::trace(int channel, qint64 fromMs, qint64 toMs, int columns) const {
    return std::move(traces(fromMs, toMs, columns, quint8(1u << channel))[size_t(channel)]);
}

std::array<TrendTrace, TrendChannels> TrendStore::traces(qint64 fromMs, qint64 toMs, int columns,
                                                         quint8 channels) const {
    std::array<TrendTrace, TrendChannels> traces;
    columns = std::max(columns, 1);
    const double columnMs = double(std::max<qint64>(toMs - fromMs, 1)) / double(columns);
    const auto [first, last] = span(fromMs, toMs);

    // Where each pixel column begins, as a sample index; shared by all channels.
    QList<qsizetype> starts;
    starts.reserve(columns + 1);
    for (qsizetype i = first, column = 0; column < columns; ++column) {
        starts << i;
        const double end = double(fromMs) + double(column + 1) * columnMs;
        while (i < last && (column == columns - 1 || double(times_[i]) < end))
            ++i;
    }
    starts << last;

    for (int c = 0; c < TrendChannels; ++c) {
        if (!(channels & (1u << c))) continue;
        const float* values = values_[size_t(c)].constData();
        const quint8* faults = faults_.constData();
        const quint8 bit = quint8(1u << c);
        TrendTrace& trace = traces[size_t(c)];
        QList<QPointF> run;
        bool gapSinceValue = false;
        for (int column = 0; column < columns; ++column) {
            const qsizetype begin = starts[column], end = starts[column + 1];
            // The column's values: how many, the first, the last, the lowest and the highest.
            quint8 faultBits = 0;
            for (qsizetype i = begin; i < end; ++i)
                faultBits |= faults[i];
            if (faultBits & bit)
                for (qsizetype i = begin; i < end; ++i)
                    if (faults[i] & bit) {
                        trace.faultTimes << qreal(times_[i]);
                        break;
                    }
            qsizetype i = begin;
            while (i < end && std::isnan(values[i]))
                ++i;
            if (i > begin) gapSinceValue = true;
            if (i == end) continue;
            // A gap between two values of one column is narrower than a pixel: no break there.
            if (gapSinceValue && !run.isEmpty()) trace.runs << std::exchange(run, {});
            const qsizetype firstIdx = i;
            qsizetype lastIdx = i, minIdx = i, maxIdx = i;
            float low = values[i], high = values[i];
            int count = 1;
            // Without branches on the values (a NaN compares false both ways), which are no pattern
            // the processor can predict.
            for (++i; i < end; ++i) {
                const float v = values[i];
                const bool value = !std::isnan(v), lower = (v < low), higher = (v > high);
                minIdx = lower ? i : minIdx;
                low = lower ? v : low;
                maxIdx = higher ? i : maxIdx;
                high = higher ? v : high;
                lastIdx = value ? i : lastIdx;
                count += value;
            }
            gapSinceValue = lastIdx != end - 1;
            auto point = [&](qsizetype i) { return QPointF(qreal(times_[i]), qreal(values[i])); };
            if (count == 1) {
                run << point(firstIdx);
            } else if (count == 2) {
                run << point(firstIdx) << point(lastIdx);
            } else {
                // The extreme nearer the line's last point comes first, so that the line joins the
                // columns with short steps rather than crossing the band twice per column; the pair
                // keeps its earlier and later time, a reordering within one pixel.
                const qreal early = qreal(times_[std::min(minIdx, maxIdx)]);
                const qreal late = qreal(times_[std::max(minIdx, maxIdx)]);
                const bool lowFirst = run.isEmpty()
                                          ? minIdx < maxIdx
                                          : std::abs(run.last().y() - low) <= std::abs(run.last().y() - high);
                run << QPointF(early, lowFirst ? low : high) << QPointF(late, lowFirst ? high : low);
            }
        }
        if (!run.isEmpty()) trace.runs << std::move(run);
    }
    return traces;
}
