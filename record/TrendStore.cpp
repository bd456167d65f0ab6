/*
 * Holds the samples of a trend run and thins them for drawing. append() adds to the field arrays
 * in step and updates the summary of the current block; span() turns a time range into sample
 * indexes by binary search, which relies on times that never decrease. traces() divides that index
 * range into pixel columns and gets each column's extremes from summarise(), which reads whole
 * blocks where it can and single samples elsewhere. Summaries hold indexes, not values, so they
 * mean something only together with the channel's value array.
 */
#include "record/TrendStore.h"

#include <algorithm>
#include <limits>

// The values have to be filled with NaN: the default of zero would count as a measured 0 degrees.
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
    // The sign carries noAnswer, so decimals must be at least 1, as zero has no sign. An
    // unanswered sample with 2 decimals is stored as -2, and at() turns it back into both fields.
    decimals_ << qint8(sample.noAnswer ? -sample.decimals : sample.decimals);

    const qsizetype i = times_.size() - 1;
    // Samples 0, 8, 16 and so on open a new block. This has to come before the summaries are
    // updated below, which write to the last block.
    if (i % BlockSize == 0) {
        blockFaults_ << 0;
        for (QList<Summary>& blocks : blocks_)
            blocks << Summary{};
    }
    blockFaults_.last() |= sample.faults;
    // merge() reads the value through its index, so the sample must already be in values_.
    for (int c = 0; c < TrendChannels; ++c)
        if (sample.hasValue(c)) merge(c, blocks_[size_t(c)].last(), Summary{1, i, i, i, i});
}

// The stretch of next must lie after that of into: first stays as it is and last is taken over.
// The strict comparisons keep the earlier of two equal extremes.
void TrendStore::merge(int channel, Summary& into, const Summary& next) const {
    if (next.count == 0) return;
    if (into.count == 0) {
        into = next;
        return;
    }
    const float* values = values_[size_t(channel)].constData();
    if (values[next.low] < values[into.low]) into.low = next.low;
    if (values[next.high] > values[into.high]) into.high = next.high;
    into.last = next.last;
    into.count += next.count;
}

TrendStore::Summary TrendStore::scan(int channel, qsizetype begin, qsizetype end) const {
    const float* values = values_[size_t(channel)].constData();
    Summary s;
    qsizetype i = begin;
    // Skips leading NaNs to find a value to start from. Starting with a NaN would make each later
    // comparison false, and no low or high would ever be found.
    while (i < end && std::isnan(values[i]))
        ++i;
    if (i == end) return s;
    s = Summary{1, i, i, i, i};
    float low = values[i], high = values[i];
    // Without branches on the values (a NaN compares false both ways), which are no pattern the
    // processor can predict.
    for (++i; i < end; ++i) {
        const float v = values[i];
        const bool value = !std::isnan(v), lower = (v < low), higher = (v > high);
        s.low = lower ? i : s.low;
        low = lower ? v : low;
        s.high = higher ? i : s.high;
        high = higher ? v : high;
        s.last = value ? i : s.last;
        s.count += value;
    }
    return s;
}

// Rounds begin up and end down to block borders. For 5 to 30, samples 5 to 7 are scanned, blocks 1
// and 2 cover 8 to 23, and 24 to 29 are scanned. With no whole block inside, as for 3 to 7,
// everything is scanned. The last, partly filled block is therefore never read as a summary. The
// merges run in time order, as merge() requires.
TrendStore::Summary TrendStore::summarise(int channel, qsizetype begin, qsizetype end) const {
    const qsizetype firstBlock = (begin + BlockSize - 1) / BlockSize, endBlock = end / BlockSize;
    if (firstBlock >= endBlock) return scan(channel, begin, end);
    Summary s = scan(channel, begin, firstBlock * BlockSize);
    const Summary* blocks = blocks_[size_t(channel)].constData();
    for (qsizetype b = firstBlock; b < endBlock; ++b)
        merge(channel, s, blocks[b]);
    merge(channel, s, scan(channel, endBlock * BlockSize, end));
    return s;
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

// Both ends are inclusive, and samples that share a time are taken together. When toMs lies before
// fromMs, the second search finds nothing to pass over and the range is empty.
std::pair<qsizetype, qsizetype> TrendStore::span(qint64 fromMs, qint64 toMs) const {
    const auto first = std::lower_bound(times_.begin(), times_.end(), fromMs);
    const auto last = std::upper_bound(first, times_.end(), toMs);
    return {first - times_.begin(), last - times_.begin()};
}

// Goes through the samples one by one, since the block summaries hold no sum. Without a value in
// the span, count and the other fields stay 0, so a caller has to look at count first.
TrendStats TrendStore::stats(int channel, qint64 fromMs, qint64 toMs) const {
    TrendStats stats;
    double sum = 0;
    const auto [first, last] = span(fromMs, toMs);
    const float* values = values_[size_t(channel)].constData();
    for (qsizetype i = first; i < last; ++i) {
        const double v = values[i];
        if (std::isnan(v)) continue;
        // The first value replaces the default 0, which would otherwise stand as the minimum of a
        // run that is above zero throughout.
        stats.min = stats.count ? std::min(stats.min, v) : v;
        stats.max = stats.count ? std::max(stats.max, v) : v;
        sum += v;
        ++stats.count;
    }
    if (stats.count) stats.mean = sum / stats.count;
    return stats;
}

TrendTrace TrendStore::trace(int channel, qint64 fromMs, qint64 toMs, int columns) const {
    // channel must be 0 to 7; a higher bit is lost in the quint8 and the trace comes back empty.
    return std::move(traces(fromMs, toMs, columns, quint8(1u << channel))[size_t(channel)]);
}

std::array<TrendTrace, TrendChannels> TrendStore::traces(qint64 fromMs, qint64 toMs, int columns,
                                                         quint8 channels) const {
    std::array<TrendTrace, TrendChannels> traces;
    columns = std::max(columns, 1);
    // Both the span and the column count are held to at least 1, so the width is never zero and
    // the division is defined.
    const double columnMs = double(std::max<qint64>(toMs - fromMs, 1)) / double(columns);
    const auto [first, last] = span(fromMs, toMs);

    // Where each pixel column begins, as a sample index; shared by all channels.
    QList<qsizetype> starts;
    starts.reserve(columns + 1);
    // A column takes the samples before its end, and the last one takes all that remain. For 0 to
    // 100 ms in 4 columns, a sample at 25 goes to the second column, and one at 100 goes to the
    // last, which the time test alone would leave out.
    for (qsizetype i = first, column = 0; column < columns; ++column) {
        starts << i;
        const double end = double(fromMs) + double(column + 1) * columnMs;
        while (i < last && (column == columns - 1 || double(times_[i]) < end))
            ++i;
    }
    // The closing entry lets each column read its end from starts[column + 1]. A column without
    // samples has equal begin and end.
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
            // The first fault of the column, looked for only in blocks that hold one.
            for (qsizetype i = begin; i < end;) {
                // A block can reach beyond the column, so its bits only tell whether a search is
                // worthwhile; the samples inside the column are still tested one by one.
                const qsizetype blockEnd = std::min(end, (i / BlockSize + 1) * BlockSize);
                if (!(blockFaults_[i / BlockSize] & bit)) {
                    i = blockEnd;
                    continue;
                }
                while (i < blockEnd && !(faults[i] & bit))
                    ++i;
                if (i < blockEnd) {
                    trace.faultTimes << qreal(times_[i]);
                    break;
                }
            }
            const Summary inColumn = summarise(c, begin, end);
            if (inColumn.count == 0) {
                // Only samples without a value make a gap. A column with no samples at all, as
                // when zoomed in closely, leaves the line joined across it.
                if (end > begin) gapSinceValue = true;
                continue;
            }
            // A gap between two values of one column is narrower than a pixel: no break there.
            if ((gapSinceValue || inColumn.first > begin) && !run.isEmpty())
                trace.runs << std::exchange(run, {});
            // A column that ends in samples without a value passes the gap on, so that the next
            // value starts a new run.
            gapSinceValue = inColumn.last != end - 1;
            const int count = inColumn.count;
            const qsizetype firstIdx = inColumn.first, lastIdx = inColumn.last, minIdx = inColumn.low,
                            maxIdx = inColumn.high;
            const float low = values[minIdx], high = values[maxIdx];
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
                // With the line at 20 and a column from 19 to 30, the low is nearer and comes
                // first, even if it was measured later. A new run has no last point to go by and
                // keeps the measured order.
                const bool lowFirst = run.isEmpty()
                                          ? minIdx < maxIdx
                                          : std::abs(run.last().y() - low) <= std::abs(run.last().y() - high);
                run << QPointF(early, lowFirst ? low : high) << QPointF(late, lowFirst ? high : low);
            }
        }
        // The last run has no gap after it to end it, so it is added here.
        if (!run.isEmpty()) trace.runs << std::move(run);
    }
    return traces;
}
