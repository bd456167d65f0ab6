// The plot of a trend run: one colour per channel, gaps left open, fault marks on the time axis,
// a local-time axis over the chosen span, a temperature axis fitted to what is shown, and the
// 24.95-25.05 degC tolerance band of the 0.01 degC mode. Every redraw thins the span to at most
// two points per pixel column, so its cost does not grow with the length of the run. The channel
// lines are drawn as polylines by an item of the chart's own: a line series strokes its whole outline
// for mouse picking at every update, which costs more than the drawing once the columns zigzag.
#pragma once

#include "record/TrendStore.h"

#include <QChartView>
#include <QColor>
#include <QImage>
#include <array>

class QAreaSeries;
class QDateTimeAxis;
class QLineSeries;
class TrendLines;
class QScatterSeries;
class QValueAxis;

enum class TrendSpan { TenMinutes, OneHour, All };

class TrendChart : public QChartView {
    Q_OBJECT
public:
    explicit TrendChart(const TrendStore& store, QWidget* parent = nullptr);

    static QColor ChannelColour(int channel); // channel 0..7

    void setSpan(TrendSpan span);
    TrendSpan span() const { return span_; }
    void setChannelShown(int channel, bool shown);
    bool channelShown(int channel) const { return shown_[size_t(channel)]; }
    void setToleranceBand(bool on);
    bool toleranceBand() const { return band_; }

    void refresh(); // draws the store again
    // The plot as a picture that stands on its own: the date and the span above it, and below it a
    // legend of the channels shown (name and colour) and of the fault mark.
    QImage picture();
    // The span on show, milliseconds since the epoch: the last ten minutes or hour of the run (from its
    // start while it is shorter), or all of it.
    std::pair<qint64, qint64> visibleRange() const;

    QValueAxis* temperatureAxis() const { return yAxis_; }
    QDateTimeAxis* timeAxis() const { return xAxis_; }
    // What is drawn now for a channel: its line runs (empty when hidden) and its fault marks.
    const TrendTrace& trace(int channel) const;
    QScatterSeries* faultSeries(int channel) const { return faultMarks_[size_t(channel)]; }
    QAreaSeries* bandSeries() const { return bandArea_; }

private:
    void fitTemperatureAxis(const std::array<TrendTrace, TrendChannels>& traces);

    const TrendStore& store_;
    TrendSpan span_ = TrendSpan::TenMinutes;
    std::array<bool, TrendChannels> shown_;
    bool band_ = false;
    int columns_ = 0; // pixel columns of the last redraw
    QDateTimeAxis* xAxis_;
    QValueAxis* yAxis_;
    QLineSeries* bandLow_;
    QLineSeries* bandHigh_;
    QAreaSeries* bandArea_;
    TrendLines* lines_;
    std::array<QScatterSeries*, TrendChannels> faultMarks_;
};
