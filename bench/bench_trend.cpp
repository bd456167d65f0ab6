// The trend plot with a long run: the cost of one redraw (thinning, series update, painting) with
// eight hours of samples at 1 s against ten minutes of them, both shown whole; and the heap that
// eight hours of samples add to an empty plot, against the heap of Qt Charts' plain form of the same
// plot (a QChartView with eight QLineSeries holding every sample, at the same size). The two redraw
// cases alternate, medians of 40 each.
#include "BenchReport.h"
#include "ui/trend/TrendChart.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>
#include <cmath>
#include <malloc.h>

namespace {

constexpr qint64 T0 = 1'700'000'000'000;

// Samples at 1 s that move like the simulator's channels: a slow swing and a ripple.
void Fill(TrendStore& store, int seconds) {
    store.reserve(seconds);
    for (int i = 0; i < seconds; ++i) {
        TrendSample s = TrendSample::Gap(T0 + 1000 * qint64(i));
        for (int c = 0; c < TrendChannels; ++c)
            s.value[size_t(c)] = float(std::round(10 * (22 + c * 0.6 + 0.5 * std::sin(i / 67.0 + c) +
                                                        0.1 * std::sin(i / 7.5 + 2 * c))) /
                                       10);
        store.append(s);
    }
}

double RedrawMs(TrendChart& chart) {
    QElapsedTimer timer;
    timer.start();
    chart.refresh();
    chart.grab(); // paints the whole scene
    return double(timer.nsecsElapsed()) / 1e6;
}

qint64 HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The heap Qt Charts' plain plot of the store's samples adds to the same view empty.
double PlainChartHeapMb(const TrendStore& store) {
    QChartView view;
    view.resize(1000, 560);
    view.show();
    QCoreApplication::processEvents();
    view.grab();
    const qint64 empty = HeapBytes();
    for (int c = 0; c < TrendChannels; ++c) {
        QList<QPointF> points;
        points.reserve(store.size());
        for (qsizetype i = 0; i < store.size(); ++i)
            points.append(QPointF(double(store.at(i).timeMs), double(store.at(i).value[size_t(c)])));
        auto* series = new QLineSeries;
        series->replace(points);
        view.chart()->addSeries(series);
    }
    view.chart()->createDefaultAxes();
    view.grab();
    return double(HeapBytes() - empty) / 1048576;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    constexpr int TenMinutes = 600, EightHours = 8 * 3600;

    TrendStore shortRun, longRun;
    Fill(shortRun, TenMinutes);
    Fill(longRun, EightHours);
    TrendChart shortChart(shortRun), longChart(longRun);
    for (TrendChart* chart : {&shortChart, &longChart}) {
        chart->resize(1000, 560);
        chart->setSpan(TrendSpan::All);
        chart->show();
    }
    QCoreApplication::processEvents();
    QList<double> shortMs, longMs;
    for (int round = 0; round < 40; ++round) {
        shortMs << RedrawMs(shortChart);
        longMs << RedrawMs(longChart);
    }
    const double shortMedian = bench::Median(shortMs), longMedian = bench::Median(longMs);
    bench::Note(QStringLiteral("trend redraw at 1000 x 560 px, span \"全部\", medians of 40"));
    bench::Figure(QStringLiteral("trend.redraw_10min"), shortMedian, "ms", 2);
    bench::Figure(QStringLiteral("trend.redraw_8h"), longMedian, "ms", 2);
    const bool quick = bench::Goal(QStringLiteral("trend.redraw_ratio"), longMedian / shortMedian, 3, "x", 2);

    // The heap an empty plot holds, then with eight hours of samples in its store and drawn.
    const qint64 before = HeapBytes();
    {
        TrendStore store;
        TrendChart chart(store);
        chart.resize(1000, 560);
        chart.setSpan(TrendSpan::All);
        chart.show();
        QCoreApplication::processEvents();
        chart.grab();
        const qint64 empty = HeapBytes();
        Fill(store, EightHours);
        chart.refresh();
        chart.grab();
        const qint64 full = HeapBytes();
        bench::Figure(QStringLiteral("trend.heap_empty_plot"), double(empty - before) / 1048576, "MB", 2);
        const double oursMb = double(full - empty) / 1048576, plainMb = PlainChartHeapMb(store);
        bench::Figure(QStringLiteral("trend.heap_8h_over_empty"), oursMb, "MB", 2);
        bench::Figure(QStringLiteral("reference.plain_chart.heap_8h_over_empty"), plainMb, "MB", 2);
        // The store and a thinned series against every sample in Qt's series: no more than it.
        const bool small = bench::RatioGoal(QStringLiteral("trend.heap_8h_vs_plain_chart"), oursMb / plainMb,
                                            1.0, QStringLiteral("of Qt Charts' plain plot of the samples"));
        return bench::Taken(quick && small);
    }
}
