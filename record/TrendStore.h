// Every sample of a trend run, in time order, and what the plot and the panel need of them: the
// samples of a time span thinned to at most two points per pixel column, and min / max / mean.
#pragma once

#include <QList>
#include <QPointF>
#include <QtGlobal>
#include <array>
#include <cmath>

inline constexpr int TrendChannels = 8;

struct TrendSample {
    qint64 timeMs = 0; // milliseconds since the epoch
    // Degrees Celsius; NaN where the channel has no value (no answer, a sensor fault, a short reply).
    std::array<float, TrendChannels> value{};
    quint8 faults = 0;     // bit n-1: channel n reported its sensor fault
    bool noAnswer = false; // the request went unanswered within the interval
    qint8 decimals = 1;    // of the resolution the values were read at: 1 for 0.1 degC, 2 for 0.01

    bool hasValue(int channel) const { return !std::isnan(value[size_t(channel)]); }
    bool isFault(int channel) const { return faults & (1u << channel); }
    static TrendSample Gap(qint64 timeMs);
};

struct TrendStats {
    int count = 0; // samples with a value
    double min = 0, max = 0, mean = 0;
};

// One channel of a span as the plot draws it: runs of points that a gap separates, and the times of
// the fault marks.
struct TrendTrace {
    QList<QList<QPointF>> runs; // x: milliseconds since the epoch, y: degrees Celsius
    QList<qreal> faultTimes;
};

// The samples are held one array per field, so that thinning a channel reads its values alone.
class TrendStore {
public:
    void append(const TrendSample& sample); // a time before the last one is taken as the last one
    qsizetype size() const { return times_.size(); }
    bool isEmpty() const { return times_.isEmpty(); }
    TrendSample at(qsizetype i) const;
    TrendSample last() const { return at(size() - 1); }
    qint64 timeAt(qsizetype i) const { return times_[i]; }
    void reserve(qsizetype n);

    TrendStats stats(int channel, qint64 fromMs, qint64 toMs) const;

    // The channel over [fromMs, toMs] for a plot of `columns` pixel columns. A column with more than two
    // values gives its minimum and its maximum; a run ends where a column holds a gap after a value;
    // fault marks are one per column at most.
    TrendTrace trace(int channel, qint64 fromMs, qint64 toMs, int columns) const;
    // The same for the channels whose bits are set.
    std::array<TrendTrace, TrendChannels> traces(qint64 fromMs, qint64 toMs, int columns,
                                                 quint8 channels) const;

    // The values of a stretch of samples: how many, where the first and the last are, and the lowest and
    // the highest (the first of equal ones). Index -1 where there are none.
    struct Summary {
        int count = 0;
        qsizetype first = -1, last = -1, low = -1, high = -1;
    };

private:
    // Indexes [first, last) of the samples inside [fromMs, toMs].
    std::pair<qsizetype, qsizetype> span(qint64 fromMs, qint64 toMs) const;
    Summary scan(int channel, qsizetype begin, qsizetype end) const;
    // The same from the summaries of whole blocks, with the ends scanned sample by sample.
    Summary summarise(int channel, qsizetype begin, qsizetype end) const;
    void merge(int channel, Summary& into, const Summary& next) const;

    // Blocks of BlockSize samples keep their summary, so that a column of many samples is thinned
    // from a few summaries (eight hours at 1 s hold 3,600 blocks a channel).
    static constexpr qsizetype BlockSize = 8;
    std::array<QList<Summary>, TrendChannels> blocks_;
    QList<quint8> blockFaults_; // the fault bits of each block, or-ed

    QList<qint64> times_;
    std::array<QList<float>, TrendChannels> values_;
    QList<quint8> faults_;
    QList<qint8> decimals_; // negative: no answer
};
