// The trend window on a source the test answers itself: colours, the fitted axes and spans, the
// tolerance band, the channel panel, recording and the picture, and what the user is told when a
// file cannot be written.
#include "VirtualClock.h"
#include "ui/trend/TrendWindow.h"

#include <QAreaSeries>
#include <QChart>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 T0 = 1'700'000'100'000; // a whole five minutes

class AnsweredSource : public TrendSource {
public:
    int requests = 0;
    bool requestTemperatures() override {
        ++requests;
        return true;
    }
    // Decodes a reply: raw values and the divisor.
    void answer(std::array<qint16, 8> raw, int divisor = 10) {
        TrendReading reading;
        for (size_t c = 0; c < 8; ++c)
            reading.raw[c] = raw[c];
        reading.divisor = divisor;
        emit temperaturesDecoded(reading);
    }
};

struct Rig {
    VirtualClock clock;
    AnsweredSource source;
    QStringList warnings, questions, proposals;
    bool answer = false, portOpen = true;
    QString csvPath, pngPath;
    TrendWindow window{&source,
                       {&clock, [this] { return T0 + qint64(clock.elapsed()); },
                        [this](const QString& text) { warnings << text; },
                        [this](const QString& offered) {
                            proposals << offered;
                            return csvPath;
                        },
                        [this](const QString& offered) {
                            proposals << offered;
                            return pngPath;
                        },
                        [this](const QString& text) {
                            questions << text;
                            return answer;
                        },
                        [this] { return portOpen; }}};
    Rig() {
        window.setAttribute(Qt::WA_DeleteOnClose, false); // the rig owns it
        window.resize(1100, 620);
    }
    // Samples n times at 1 s (starting the sampler when stopped), the reply's raw values made by
    // value(i, channel).
    void run(int n, const std::function<qint16(int, int)>& value, int divisor = 10) {
        for (int i = 0; i < n; ++i) {
            if (window.sampler().isRunning())
                clock.advance(1000);
            else
                window.sampleButton()->click();
            std::array<qint16, 8> raw;
            for (int c = 0; c < 8; ++c)
                raw[size_t(c)] = value(i, c);
            source.answer(raw, divisor);
        }
    }
};

// CIE L*a*b* of an sRGB colour (D65).
std::array<double, 3> Lab(const QColor& colour) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047,
                 y = 0.2126 * r + 0.7152 * g + 0.0722 * b,
                 z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double ContrastOnWhite(const QColor& colour) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    return 1.05 / (luminance + 0.05);
}

} // namespace

class TestTrendWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // Eight colours that tell apart (CIE76 distance at least 20) and read on white (contrast 3:1).
    void coloursDistinctAndReadable() {
        for (int a = 0; a < TrendChannels; ++a) {
            const QColor colour = TrendChart::ChannelColour(a);
            QVERIFY2(ContrastOnWhite(colour) >= 3, qPrintable(colour.name()));
            for (int b = a + 1; b < TrendChannels; ++b) {
                const auto p = Lab(colour), q = Lab(TrendChart::ChannelColour(b));
                const double distance = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
                QVERIFY2(distance >= 20,
                         qPrintable(QStringLiteral("CH%1/CH%2: %3").arg(a + 1).arg(b + 1).arg(distance)));
            }
        }
    }

    void titleAndStartStop() {
        Rig rig;
        QCOMPARE(rig.window.windowTitle(), QStringLiteral("KRT6080E 温度趋势"));
        QCOMPARE(rig.window.sampleButton()->text(), QStringLiteral("开始采样"));
        rig.window.sampleButton()->click();
        QCOMPARE(rig.window.sampleButton()->text(), QStringLiteral("停止采样"));
        QCOMPARE(rig.source.requests, 1); // the first sample at once
        rig.window.sampleButton()->click();
        rig.clock.advance(5000);
        QCOMPARE(rig.source.requests, 1);
        QCOMPARE(rig.window.sampleButton()->text(), QStringLiteral("开始采样"));
    }

    // The temperature axis holds every shown value and little more; a hidden channel does not
    // stretch it; fault marks sit on its bottom.
    void temperatureAxisFitsShownData() {
        Rig rig;
        rig.window.show();
        rig.run(120, [](int i, int c) -> qint16 {
            if (c == 1) return 800;              // CH2 at 80 degC
            if (c == 2 && i == 60) return -2048; // a CH3 fault
            return qint16(240 + (i % 21));       // 24.0 .. 26.0
        });
        rig.window.channelRow(1).shown->setChecked(false);
        QValueAxis* axis = rig.window.chart().temperatureAxis();
        QVERIFY2(axis->min() <= 24.0 && axis->min() >= 23.0, qPrintable(QString::number(axis->min())));
        QVERIFY2(axis->max() >= 26.0 && axis->max() <= 27.0, qPrintable(QString::number(axis->max())));
        QCOMPARE(rig.window.chart().trace(1).runs.size(), 0);
        QCOMPARE(rig.window.chart().trace(2).runs.size(), 2); // the fault splits CH3
        QScatterSeries* marks = rig.window.chart().faultSeries(2);
        QCOMPARE(marks->count(), 1);
        QCOMPARE(marks->at(0).y(), axis->min());
        QCOMPARE(marks->at(0).x(), qreal(T0 + 60'000));

        rig.window.channelRow(1).shown->setChecked(true);
        QVERIFY(axis->max() >= 80.0);
    }

    // The spans: ten minutes from the start while the run is shorter, then the last ten minutes
    // (ends on whole minutes); an hour; all of it. Statistics follow the span.
    void spansAndStatistics() {
        Rig rig;
        rig.window.show();
        rig.run(300, [](int i, int) { return qint16(i < 200 ? 200 : 300); });
        const QDateTimeAxis* x = rig.window.chart().timeAxis();
        QCOMPARE(x->min().toMSecsSinceEpoch(), T0);
        QCOMPARE(x->max().toMSecsSinceEpoch(), T0 + 600'000);
        rig.run(600, [](int i, int) { return qint16(i < 300 ? 300 : 250); }); // samples 300..899
        QCOMPARE(x->max().toMSecsSinceEpoch(), T0 + 900'000);
        QCOMPARE(x->min().toMSecsSinceEpoch(), T0 + 300'000);
        const TrendWindow::ChannelRow& ch5 = rig.window.channelRow(4);
        QCOMPARE(ch5.last->text(), QStringLiteral("25.0"));
        QCOMPARE(ch5.min->text(), QStringLiteral("25.0"));
        QCOMPARE(ch5.max->text(), QStringLiteral("30.0"));

        rig.window.spanButton(TrendSpan::All)->click();
        QCOMPARE(x->min().toMSecsSinceEpoch(), T0);
        QCOMPARE(ch5.min->text(), QStringLiteral("20.0"));
        QCOMPARE(ch5.mean->text(), QStringLiteral("26.11")); // (200*20 + 400*30 + 300*25) / 900
        rig.window.spanButton(TrendSpan::OneHour)->click();
        QCOMPARE(x->max().toMSecsSinceEpoch(), T0 + 3'600'000);
    }

    // A run that starts off the minute: its first samples stay in view.
    void spanStartOffTheMinute() {
        Rig rig;
        rig.window.show();
        rig.clock.advance(17'000);
        rig.run(30, [](int, int) { return qint16(250); });
        const QDateTimeAxis* x = rig.window.chart().timeAxis();
        QCOMPARE(x->min().toMSecsSinceEpoch(), T0);
        QCOMPARE(x->max().toMSecsSinceEpoch(), T0 + 600'000);
        QCOMPARE(rig.window.chart().trace(0).runs.value(0).size(), 30);
    }

    // The band and two decimals in the 0.01 degC mode; "错误" as the last value of a faulty channel.
    void hundredthsBandAndFault() {
        Rig rig;
        rig.window.show();
        rig.run(
            3, [](int, int c) { return qint16(c == 6 ? -2048 : 2500 + c); }, 100);
        QVERIFY(rig.window.chart().bandSeries()->isVisible());
        const QList<QPointF> low = rig.window.chart().bandSeries()->lowerSeries()->points();
        QCOMPARE(low.size(), 2);
        QCOMPARE(low[0].y(), 24.95);
        QCOMPARE(rig.window.chart().bandSeries()->upperSeries()->at(1).y(), 25.05);
        QCOMPARE(rig.window.channelRow(1).last->text(), QStringLiteral("25.01"));
        QCOMPARE(rig.window.channelRow(6).last->text(), QStringLiteral("错误"));
        QCOMPARE(rig.window.channelRow(6).min->text(), QStringLiteral("—"));
        rig.run(
            1, [](int, int) { return qint16(250); }, 10);
        QVERIFY(!rig.window.chart().bandSeries()->isVisible());
    }

    // Pixels in each channel's colour on the picture of the plot.
    void plotDrawsEveryChannel() {
        Rig rig;
        rig.window.show();
        rig.window.spanButton(TrendSpan::All)->click();
        rig.run(60, [](int i, int c) { return qint16(200 + 20 * c + i % 7); });
        const QImage image = rig.window.chart().grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int c = 0; c < TrendChannels; ++c) {
            const QRgb colour = TrendChart::ChannelColour(c).rgb();
            auto near = [colour](QRgb p) { // the line is antialiased: its pixels are mixed with white
                return std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                           std::abs(qBlue(p) - qBlue(colour)) <
                       48;
            };
            int pixels = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    pixels += near(image.pixel(x, y));
            QVERIFY2(pixels > 50, qPrintable(QStringLiteral("CH%1: %2 pixels").arg(c + 1).arg(pixels)));
        }
    }

    // Recording writes a row per sample from the click on; stopping closes the file.
    void recordingAndPicture() {
        Rig rig;
        QTemporaryDir dir;
        rig.csvPath = dir.filePath(QStringLiteral("记录.csv"));
        rig.pngPath = dir.filePath(QStringLiteral("趋势.png"));
        rig.run(2, [](int, int) { return qint16(250); });
        rig.window.recordButton()->click();
        QCOMPARE(rig.window.recordButton()->text(), QStringLiteral("停止记录"));
        rig.clock.advance(1000);
        rig.clock.advance(1000); // no answer: a gap row
        rig.source.answer({251, 252, 253, 254, 255, 256, 257, 258});
        rig.window.recordButton()->click();
        QCOMPARE(rig.window.recordButton()->text(), QStringLiteral("开始记录"));
        rig.run(1, [](int, int) { return qint16(250); });

        QFile file(rig.csvPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, the empty rest
        QVERIFY(lines[1].endsWith(",,,,,,,,,无应答\r"));
        QVERIFY(lines[2].endsWith(",25.1,25.2,25.3,25.4,25.5,25.6,25.7,25.8,\r"));

        rig.window.channelRow(2).shown->setChecked(false); // CH3 hidden: not in the legend
        rig.window.exportButton()->click();
        QImage picture(rig.pngPath, "PNG");
        QVERIFY(!picture.isNull());
        const QSize plot = rig.window.chart().size() * rig.window.chart().devicePixelRatio();
        QCOMPARE(picture.width(), plot.width());
        QVERIFY(picture.height() > plot.height());
        // The date and span above the plot, the legend below it: the colours of the shown channels.
        const auto coloursIn = [&](int fromRow, int toRow) {
            QSet<QRgb> colours;
            for (int y = fromRow; y < toRow; ++y)
                for (int x = 0; x < picture.width(); ++x)
                    colours.insert(picture.pixel(x, y) & 0xFFFFFF);
            return colours;
        };
        const int band = (picture.height() - plot.height()) / 2;
        const QSet<QRgb> legend =
            coloursIn(plot.height(), picture.height()); // the plot's axis labels and below
        for (int c = 0; c < 8; ++c)
            QCOMPARE(legend.contains(TrendChart::ChannelColour(c).rgb() & 0xFFFFFF), c != 2);
        // The heading's text: dark pixels (how dark depends on the font the locale picks).
        const QSet<QRgb> heading = coloursIn(0, band);
        QVERIFY(std::any_of(heading.begin(), heading.end(), [](QRgb c) { return qGray(c) < 96; }));
        QVERIFY(rig.warnings.isEmpty());
    }

    // Closing asks only while samples would be lost: none taken, or every one recorded, closes at once.
    void closeAsksForUnrecordedSamples_data() {
        QTest::addColumn<int>("before");   // samples before recording starts
        QTest::addColumn<int>("recorded"); // samples while recording
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no samples") << 0 << 0 << false << false << true;
        QTest::newRow("every sample recorded") << 0 << 3 << false << false << true;
        QTest::newRow("unrecorded, kept open") << 2 << 3 << false << true << false;
        QTest::newRow("unrecorded, closed") << 4 << 0 << true << true << true;
    }
    void closeAsksForUnrecordedSamples() {
        QFETCH(int, before);
        QFETCH(int, recorded);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        Rig rig;
        QTemporaryDir dir;
        rig.csvPath = dir.filePath(QStringLiteral("run.csv"));
        rig.answer = answer;
        rig.window.show();
        const auto value = [](int, int) { return qint16(250); };
        if (recorded) rig.window.recordButton()->click();
        rig.run(recorded, value);
        if (recorded) rig.window.recordButton()->click();
        rig.run(before, value);
        QCOMPARE(rig.window.unrecordedSamples(), before);
        QCOMPARE(rig.window.close(), closed);
        QCOMPARE(rig.questions.size(), int(asked));
        if (asked)
            QVERIFY2(rig.questions[0].contains(QStringLiteral("有 %1 个样本没有记录到文件").arg(before)),
                     qPrintable(rig.questions[0]));
        QCOMPARE(rig.window.isVisible(), !closed);
    }

    // The status line says when the main window's port is closed, and no more once it is open.
    void statusSaysPortClosed() {
        Rig rig;
        const QString closedText = QStringLiteral("串口未打开");
        QVERIFY(!rig.window.statusLabel()->text().contains(closedText));
        rig.portOpen = false;
        rig.window.portChanged();
        QVERIFY2(rig.window.statusLabel()->text().contains(closedText),
                 qPrintable(rig.window.statusLabel()->text()));
        rig.run(2, [](int, int) { return qint16(250); }); // refreshed with the counts, still said
        QVERIFY(rig.window.statusLabel()->text().contains(closedText));
        rig.portOpen = true;
        rig.window.portChanged();
        QVERIFY(!rig.window.statusLabel()->text().contains(closedText));
    }

    // Both save dialogs offer a name with the date and time, in the folder of the last file saved.
    void saveDialogsOfferDatedNameInLastFolder() {
        Rig rig;
        QTemporaryDir first, second;
        rig.pngPath = first.filePath(QStringLiteral("plot.png"));
        rig.window.exportButton()->click();
        rig.csvPath = second.filePath(QStringLiteral("run.csv"));
        rig.window.recordButton()->click();
        rig.window.recordButton()->click();
        rig.window.exportButton()->click();
        QCOMPARE(rig.proposals.size(), 3);
        const QString stamp = QDateTime::fromMSecsSinceEpoch(T0).toString(QStringLiteral("yyyyMMdd_HHmmss"));
        QCOMPARE(QFileInfo(rig.proposals[0]).fileName(), QStringLiteral("温度趋势_%1.png").arg(stamp));
        QCOMPARE(rig.proposals[1], first.filePath(QStringLiteral("温度趋势_%1.csv").arg(stamp)));
        QCOMPARE(rig.proposals[2], second.filePath(QStringLiteral("温度趋势_%1.png").arg(stamp)));
    }

    // A flat line is about two pixels high: neighbouring hues stay apart.
    void linesTwoPixelsWide() {
        Rig rig;
        rig.window.show();
        rig.window.spanButton(TrendSpan::All)->click();
        for (int c = 1; c < TrendChannels; ++c)
            rig.window.channelRow(c).shown->setChecked(false);
        rig.run(30,
                [](int i, int) { return qint16(i < 15 ? 240 : 260); }); // a step, so the line is not centred
        const QImage image = rig.window.chart().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb colour = TrendChart::ChannelColour(0).rgb();
        const QRectF area = rig.window.chart().chart()->plotArea();
        const int x = int(area.left() + area.width() / 4); // over the first flat part
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            rows += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                        std::abs(qBlue(p) - qBlue(colour)) <
                    96;
        }
        QVERIFY2(rows >= 2, qPrintable(QString::number(rows)));
    }

    // A folder that cannot be written: the user is told which file and why; sampling and the
    // plot go on.
    void unwritableFolderWarnsAndPlotGoesOn() {
        Rig rig;
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        rig.csvPath = blocker.fileName() + QStringLiteral("/run.csv");
        rig.pngPath = blocker.fileName() + QStringLiteral("/plot.png");
        rig.run(2, [](int, int) { return qint16(250); });
        rig.window.recordButton()->click();
        QCOMPARE(rig.warnings.size(), 1);
        QVERIFY2(rig.warnings[0].contains(QDir::toNativeSeparators(rig.csvPath)),
                 qPrintable(rig.warnings[0]));
        QVERIFY(rig.warnings[0].contains(QStringLiteral("曲线照常继续")));
        QCOMPARE(rig.window.recordButton()->text(), QStringLiteral("开始记录"));
        rig.run(3, [](int, int) { return qint16(260); });
        QCOMPARE(rig.window.store().size(), 5);
        QCOMPARE(rig.window.channelRow(0).last->text(), QStringLiteral("26.0"));
        rig.window.exportButton()->click();
        QCOMPARE(rig.warnings.size(), 2);
        QVERIFY(rig.warnings[1].contains(QDir::toNativeSeparators(rig.pngPath)));
    }
};

QTEST_MAIN(TestTrendWindow)
#include "tst_trendwindow.moc"
