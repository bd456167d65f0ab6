// The trend's sample store: min / max / mean over a span, and the thinned trace the plot draws
// (at most two points per pixel column, extremes kept, gaps left open, fault marks).
#include "record/TrendStore.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

namespace {

constexpr qint64 T0 = 1'700'000'000'000; // any fixed epoch time

// A store of one channel (CH1) from a list of values, one per second; NaN is a gap, -1 a fault.
TrendStore Store(const QList<double>& values) {
    TrendStore store;
    for (qsizetype i = 0; i < values.size(); ++i) {
        TrendSample s = TrendSample::Gap(T0 + 1000 * i);
        if (values[i] == -1)
            s.faults = 1;
        else if (!std::isnan(values[i]))
            s.value[0] = float(values[i]);
        store.append(s);
    }
    return store;
}

QList<double> Ys(const QList<QPointF>& run) {
    QList<double> ys;
    for (const QPointF& p : run)
        ys << std::round(p.y() * 100) / 100;
    return ys;
}

} // namespace

class TestTrendStore : public QObject {
    Q_OBJECT
private slots:
    void statsOverSpan() {
        const double gap = qQNaN();
        const TrendStore store = Store({20, 22, gap, -1, 27, 21});
        const TrendStats all = store.stats(0, T0, T0 + 5000);
        QCOMPARE(all.count, 4);
        QCOMPARE(all.min, 20.0);
        QCOMPARE(all.max, 27.0);
        QCOMPARE(all.mean, 22.5);
        // Both ends of the span are inside it.
        const TrendStats inner = store.stats(0, T0 + 1000, T0 + 4000);
        QCOMPARE(inner.count, 2);
        QCOMPARE(inner.mean, 24.5);
        QCOMPARE(store.stats(0, T0 + 2000, T0 + 3000).count, 0);
        QCOMPARE(store.stats(1, T0, T0 + 5000).count, 0); // no other channel holds values
    }

    // Fewer samples than columns: every value is drawn as it is; each gap opens the line.
    void traceKeepsSparseSamplesAndGaps() {
        const double gap = qQNaN();
        const TrendStore store = Store({20, 21, gap, 22, -1, -1, 23, 24});
        const TrendTrace trace = store.trace(0, T0, T0 + 7000, 800);
        QCOMPARE(trace.runs.size(), 3);
        QCOMPARE(Ys(trace.runs[0]), (QList<double>{20, 21}));
        QCOMPARE(Ys(trace.runs[1]), (QList<double>{22}));
        QCOMPARE(Ys(trace.runs[2]), (QList<double>{23, 24}));
        QCOMPARE(trace.runs[2][0].x(), qreal(T0 + 6000));
        QCOMPARE(trace.faultTimes, (QList<qreal>{qreal(T0 + 4000), qreal(T0 + 5000)}));
    }

    // Eight hours at 1 s into 800 columns: at most two points per column, in time order, and
    // every spike survives however narrow, in its own column.
    void traceThinsToColumnsKeepingExtremes() {
        QList<double> values;
        for (int i = 0; i < 28'800; ++i)
            values << 25 + 0.5 * std::sin(i / 500.0);
        values[12'345] = 40;  // a one-sample spike
        values[20'000] = -10; // and a dip
        const TrendStore store = Store(values);
        const TrendTrace trace = store.trace(0, T0, T0 + 28'799'000, 800);
        QCOMPARE(trace.runs.size(), 1);
        const QList<QPointF>& run = trace.runs[0];
        QVERIFY2(run.size() <= 1600, qPrintable(QString::number(run.size())));
        QVERIFY(run.size() >= 800);
        for (qsizetype i = 1; i < run.size(); ++i)
            QVERIFY(run[i].x() > run[i - 1].x());
        const auto [low, high] =
            std::minmax_element(run.begin(), run.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
        QCOMPARE(low->y(), -10.0);
        QCOMPARE(high->y(), 40.0);
        // Within its pixel column (36 s here): the pair of a column may swap its times.
        QVERIFY(std::abs(low->x() - qreal(T0 + 20'000'000)) < 36'000);
    }

    // Thinned: a gap narrower than a column inside it does not break the line; a gap between
    // columns does; a long fault gives one mark per column, not one per sample.
    void traceGapsAndMarksAtColumnScale() {
        QList<double> values(3600, 25.0);
        values[100] = qQNaN(); // inside a column (36 samples per column below)
        for (int i = 1800; i < 2520; ++i)
            values[i] = -1; // twenty columns of fault
        const TrendStore store = Store(values);
        const TrendTrace trace = store.trace(0, T0, T0 + 3600'000, 100);
        QCOMPARE(trace.runs.size(), 2);
        QVERIFY(trace.faultTimes.size() >= 20 && trace.faultTimes.size() <= 21);
        QVERIFY(trace.runs[0].last().x() < qreal(T0 + 1'800'000));
        QVERIFY(trace.runs[1].first().x() >= qreal(T0 + 2'520'000));
    }

    // Against a plain reference: every column's lowest and highest value, on noisy values with gaps,
    // for column widths below, at and above the stored blocks and spans that start anywhere.
    void traceMatchesReferenceThinning_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("offset");
        for (int columns : {1, 7, 100, 333, 2000})
            for (int offset : {0, 5})
                QTest::addRow("%d columns from %d s", columns, offset) << columns << offset;
    }
    void traceMatchesReferenceThinning() {
        QFETCH(int, columns);
        QFETCH(int, offset);
        QRandomGenerator random(7);
        QList<double> values;
        for (int i = 0; i < 3000; ++i)
            values << (random.bounded(20) == 0 ? qQNaN() : 20 + random.bounded(1000) / 100.0);
        const TrendStore store = Store(values);
        const qint64 from = T0 + 1000 * offset, to = T0 + 2'999'000;
        const TrendTrace trace = store.trace(0, from, to, columns);
        QList<QPointF> drawn;
        for (const QList<QPointF>& run : trace.runs)
            drawn << run;
        const double columnMs = double(to - from) / columns;
        for (int column = 0; column < columns; ++column) {
            QList<double> inColumn, drawnHere;
            for (int i = offset; i < values.size(); ++i) {
                const qint64 t = T0 + 1000 * i;
                const int c = std::min(int(double(t - from) / columnMs), columns - 1);
                if (c == column && !std::isnan(values[i])) inColumn << double(float(values[i]));
            }
            for (const QPointF& p : drawn) {
                const int c = std::min(int((p.x() - double(from)) / columnMs), columns - 1);
                if (c == column) drawnHere << p.y();
            }
            std::sort(drawnHere.begin(), drawnHere.end());
            QList<double> expected = inColumn;
            std::sort(expected.begin(), expected.end());
            if (expected.size() > 2) expected = {expected.first(), expected.last()};
            QCOMPARE(drawnHere, expected);
        }
    }

    // The span search: samples outside it are left out, and a clock set back keeps the order.
    void traceAndOrderAtSpanEnds() {
        TrendStore store = Store({20, 21, 22, 23});
        TrendSample early = TrendSample::Gap(T0 - 60'000);
        early.value[0] = 30;
        store.append(early);
        QCOMPARE(store.last().timeMs, T0 + 3000);
        const TrendTrace trace = store.trace(0, T0 + 1000, T0 + 2000, 10);
        QCOMPARE(trace.runs.size(), 1);
        QCOMPARE(Ys(trace.runs[0]), (QList<double>{21, 22}));
        QCOMPARE(store.stats(0, T0 + 3000, T0 + 3000).max, 30.0);
    }
};

QTEST_GUILESS_MAIN(TestTrendStore)
#include "tst_trendstore.moc"
