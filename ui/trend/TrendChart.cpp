#include "ui/trend/TrendChart.h"

#include <QAreaSeries>
#include <QChart>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsItem>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

// Distinct hues, each dark enough to read on white (contrast at least 3:1).
constexpr QRgb Palette[TrendChannels] = {0x1f77b4, 0xd62728, 0x2ca02c, 0xe66100,
                                         0x9467bd, 0x8c564b, 0xc2185b, 0x00838f};

constexpr qint64 MinuteMs = 60'000;
constexpr double ToleranceLow = 24.95, ToleranceHigh = 25.05;
constexpr int FaultMarkSize = 9;        // px
constexpr double MinimumAxisSpan = 0.2; // degC: a flat line still gets readable ticks

} // namespace

// The eight channel lines, drawn over the plot area of the chart from the thinned traces.
class TrendLines : public QGraphicsItem {
public:
    explicit TrendLines(QChart* chart) : QGraphicsItem(chart), chart_(chart) {
        setZValue(100); // over the band and the grid; clipped to the plot area
    }
    std::array<TrendTrace, TrendChannels> traces;
    QRectF domain; // x: milliseconds since the epoch, y: degC

    void changed() {
        prepareGeometryChange();
        update();
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        const QRectF area = chart_->plotArea();
        if (domain.width() <= 0 || domain.height() <= 0) return;
        painter->setClipRect(area);
        painter->setRenderHint(QPainter::Antialiasing);
        const double sx = area.width() / domain.width(), sy = area.height() / domain.height();
        QPolygonF polyline;
        for (int c = 0; c < TrendChannels; ++c) {
            // A one-pixel cosmetic pen takes the rasteriser's fast path; a wider one strokes the
            // zigzag of the thinned columns as one outline, a hundred times slower. Neighbouring hues
            // need a line two pixels high: the one-pixel line is drawn twice, one pixel apart, without
            // antialiasing (which costs more than both passes together).
            QPen pen(TrendChart::ChannelColour(c), 1);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->setBrush(TrendChart::ChannelColour(c));
            for (const QList<QPointF>& run : traces[size_t(c)].runs) {
                polyline.resize(run.size());
                for (qsizetype i = 0; i < run.size(); ++i)
                    polyline[i] = QPointF(area.left() + (run[i].x() - domain.left()) * sx,
                                          area.bottom() - (run[i].y() - domain.top()) * sy);
                if (polyline.size() == 1) {
                    painter->drawEllipse(polyline[0], 2, 2); // a value between two gaps
                    continue;
                }
                painter->setRenderHint(QPainter::Antialiasing, false);
                painter->drawPolyline(polyline);
                polyline.translate(0, 1);
                painter->drawPolyline(polyline);
                painter->setRenderHint(QPainter::Antialiasing);
            }
        }
    }

private:
    QChart* chart_;
};

QColor TrendChart::ChannelColour(int channel) {
    return QColor(Palette[channel]);
}

TrendChart::TrendChart(const TrendStore& store, QWidget* parent)
    // Given its chart at construction: a view made without one makes its own, which setChart() drops
    // without deleting.
    : QChartView(new QChart, parent), store_(store), xAxis_(new QDateTimeAxis), yAxis_(new QValueAxis),
      bandLow_(new QLineSeries), bandHigh_(new QLineSeries) {
    shown_.fill(true);
    setRenderHint(QPainter::Antialiasing);
    QChart* chart = this->chart();
    chart->legend()->hide(); // the window's channel panel is the legend
    chart->setMargins(QMargins(4, 4, 8, 4));

    xAxis_->setTitleText(tr("时间"));
    yAxis_->setTitleText(tr("温度(℃)"));
    chart->addAxis(xAxis_, Qt::AlignBottom);
    chart->addAxis(yAxis_, Qt::AlignLeft);

    // The band first, so the lines are drawn over it.
    bandArea_ = new QAreaSeries(bandHigh_, bandLow_);
    bandHigh_->setParent(bandArea_); // an area series does not own its edges
    bandLow_->setParent(bandArea_);
    bandArea_->setName(QStringLiteral("24.95-25.05℃"));
    bandArea_->setColor(QColor(46, 160, 67, 48));
    bandArea_->setBorderColor(QColor(46, 160, 67, 140));
    chart->addSeries(bandArea_);
    bandArea_->attachAxis(xAxis_);
    bandArea_->attachAxis(yAxis_);
    bandArea_->setVisible(false);

    for (int c = 0; c < TrendChannels; ++c) {
        auto* marks = new QScatterSeries;
        marks->setName(tr("CH%1 错误").arg(c + 1));
        marks->setMarkerShape(QScatterSeries::MarkerShapeTriangle);
        marks->setMarkerSize(FaultMarkSize);
        marks->setColor(ChannelColour(c));
        marks->setBorderColor(ChannelColour(c).darker(130));
        chart->addSeries(marks);
        marks->attachAxis(xAxis_);
        marks->attachAxis(yAxis_);
        faultMarks_[size_t(c)] = marks;
    }
    lines_ = new TrendLines(chart);
    // A new plot width changes the number of pixel columns to thin to.
    connect(chart, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
        if (int(area.width()) != columns_) refresh();
    });
    refresh();
}

const TrendTrace& TrendChart::trace(int channel) const {
    return lines_->traces[size_t(channel)];
}

void TrendChart::setSpan(TrendSpan span) {
    span_ = span;
    refresh();
}

void TrendChart::setChannelShown(int channel, bool shown) {
    shown_[size_t(channel)] = shown;
    refresh();
}

void TrendChart::setToleranceBand(bool on) {
    if (band_ == on) return;
    band_ = on;
    refresh();
}

std::pair<qint64, qint64> TrendChart::visibleRange() const {
    if (store_.isEmpty()) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        return {now - 10 * MinuteMs, now};
    }
    const qint64 first = store_.timeAt(0), last = store_.timeAt(store_.size() - 1);
    if (span_ == TrendSpan::All)
        return last > first ? std::pair{first, last} : std::pair{first - MinuteMs / 2, last + MinuteMs / 2};
    // The ends fall on whole minutes (five for the hour), so the ticks show round times and stay put
    // from one sample to the next.
    const bool tenMinutes = span_ == TrendSpan::TenMinutes;
    const qint64 width = (tenMinutes ? 10 : 60) * MinuteMs, step = (tenMinutes ? 1 : 5) * MinuteMs;
    const auto down = [step](qint64 t) { return t - ((t % step) + step) % step; };
    const qint64 end = down(std::max(last, down(first) + width) + step - 1);
    return {end - width, end};
}

void TrendChart::refresh() {
    const auto [from, to] = visibleRange();
    columns_ = int(chart()->plotArea().width());
    const int columns = std::max(1, columns_);

    quint8 channels = 0;
    for (int c = 0; c < TrendChannels; ++c)
        if (shown_[size_t(c)]) channels |= quint8(1u << c);
    std::array<TrendTrace, TrendChannels> traces = store_.traces(from, to, columns, channels);
    fitTemperatureAxis(traces);
    xAxis_->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    // Ticks every 2 minutes over ten, every 10 over the hour.
    xAxis_->setTickCount(span_ == TrendSpan::TenMinutes ? 6 : span_ == TrendSpan::OneHour ? 7 : 5);
    xAxis_->setFormat(span_ == TrendSpan::All && to - from <= 60 * MinuteMs ? QStringLiteral("HH:mm:ss")
                                                                            : QStringLiteral("HH:mm"));

    for (int c = 0; c < TrendChannels; ++c) {
        const TrendTrace& trace = traces[size_t(c)];
        // Fault marks sit on the time axis, where they hide no line, a mark's width apart at least:
        // a long fault is a row of marks, not a bar.
        QList<QPointF> marks;
        const qreal spacing = FaultMarkSize * qreal(to - from) / qreal(columns);
        for (qreal t : trace.faultTimes)
            if (marks.isEmpty() || t - marks.last().x() >= spacing) marks << QPointF(t, yAxis_->min());
        faultMarks_[size_t(c)]->replace(marks);
    }

    lines_->domain = QRectF(qreal(from), yAxis_->min(), qreal(to - from), yAxis_->max() - yAxis_->min());
    lines_->traces = std::move(traces);
    lines_->changed();

    bandArea_->setVisible(band_);
    if (band_) {
        bandLow_->replace({QPointF(qreal(from), ToleranceLow), QPointF(qreal(to), ToleranceLow)});
        bandHigh_->replace({QPointF(qreal(from), ToleranceHigh), QPointF(qreal(to), ToleranceHigh)});
    }
}

QImage TrendChart::picture() {
    const QPixmap plot = grab();
    const QFontMetrics metrics(font());
    const int line = metrics.height() + 10, margin = 10;
    // The heading, the plot, the channels' row of the legend and the fault mark's row below it.
    QImage image(plot.size() + QSize(0, 3 * line), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());

    const auto [from, to] = visibleRange();
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(from), end = QDateTime::fromMSecsSinceEpoch(to);
    const QString endText = end.toString(start.date() == end.date() ? QStringLiteral("HH:mm:ss")
                                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const qint64 minutes = (to - from + MinuteMs / 2) / MinuteMs;
    const QString spanText = to - from < MinuteMs                 ? tr("%1 秒").arg((to - from + 500) / 1000)
                             : minutes >= 60 && minutes % 60 == 0 ? tr("%1 小时").arg(minutes / 60)
                                                                  : tr("%1 分钟").arg(minutes);
    painter.setPen(Qt::black);
    painter.drawText(QRect(margin, 0, image.width() - 2 * margin, line), Qt::AlignLeft | Qt::AlignVCenter,
                     tr("KRT6080E 温度趋势　%1 至 %2（%3）")
                         .arg(start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), endText, spanText));
    painter.drawPixmap(0, line, plot);

    // The legend: a stroke of each shown channel's colour with its name, then the fault mark.
    int x = margin;
    const int middle = line + plot.height() + line / 2;
    for (int c = 0; c < TrendChannels; ++c) {
        if (!shown_[size_t(c)]) continue;
        painter.setPen(QPen(ChannelColour(c), 3));
        painter.drawLine(x, middle, x + 22, middle);
        const QString name = QStringLiteral("CH%1").arg(c + 1);
        painter.setPen(Qt::black);
        painter.drawText(x + 28, middle + metrics.ascent() / 2 - 1, name);
        x += 28 + metrics.horizontalAdvance(name) + 18;
    }
    x = margin + 6;
    const int below = middle + line;
    const QPolygonF triangle{QPointF(x, below + FaultMarkSize / 2.0),
                             QPointF(x + FaultMarkSize, below + FaultMarkSize / 2.0),
                             QPointF(x + FaultMarkSize / 2.0, below - FaultMarkSize / 2.0)};
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::gray);
    painter.drawPolygon(triangle);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x + 22, below - line / 2, image.width() - x - 22 - margin, line),
                     Qt::AlignLeft | Qt::AlignVCenter, tr("传感器故障（错误），标在时间轴上，颜色同通道"));
    return image;
}

void TrendChart::fitTemperatureAxis(const std::array<TrendTrace, TrendChannels>& traces) {
    // Each column keeps its lowest and highest value, so the thinned points hold the span's extremes.
    double low = qInf(), high = -qInf();
    for (const TrendTrace& trace : traces)
        for (const QList<QPointF>& run : trace.runs)
            for (const QPointF& p : run) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
    if (low > high) low = 20, high = 30; // nothing to show yet
    const double middle = (low + high) / 2, half = std::max(high - low, MinimumAxisSpan) / 2 * 1.05;
    low = middle - half;
    high = middle + half;
    // Ticks at a step of 1, 2 or 5 times a power of ten, about six of them, the range ending on ticks.
    // (QValueAxis::applyNiceNumbers recurses without end between the axis and the series' domains.)
    const double raw = (high - low) / 6, decade = std::pow(10.0, std::floor(std::log10(raw)));
    const double step = raw <= decade       ? decade
                        : raw <= 2 * decade ? 2 * decade
                        : raw <= 5 * decade ? 5 * decade
                                            : 10 * decade;
    const double first = std::floor(low / step) * step, last = std::ceil(high / step) * step;
    yAxis_->setRange(first, last);
    yAxis_->setTickCount(int(std::lround((last - first) / step)) + 1);
    const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 3);
    yAxis_->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}
