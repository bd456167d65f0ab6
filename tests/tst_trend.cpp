// The trend window on the main window, on the scripted serial library and the driven clock: how it
// is opened, and its sampling through the window's request queue with the read-all request and
// decoder (the interval, a click during sampling, no answer, a sensor fault, the 0.01 degC resolution).
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui/trend/TrendWindow.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QtTest>
#include <cmath>

namespace {

// The module: register words as a function 03 read gives them, answering every request unless silent.
struct Module {
    std::array<qint16, 8> tenths{253, 250, 249, 210, 300, -5, 0, 1000};
    std::array<qint16, 8> hundredths{2530, 2500, 2495, 2100, 3000, -50, 0, 10000};
    bool silent = false;
    bool slowReadAll = false; // the read-all is answered only when the test releases it
    QList<QByteArray> held;

    QByteArray answer(const QByteArray& frame) {
        if (silent || frame.size() != 8 || frame[1] != 3) return {};
        if (slowReadAll && frame[5] == 8 && frame[2] == 0) {
            slowReadAll = false;
            held << reply(frame);
            return {};
        }
        return reply(frame);
    }
    QByteArray reply(const QByteArray& frame) const {
        const int first = quint8(frame[2]) << 8 | quint8(frame[3]), count = quint8(frame[5]);
        QByteArray reply{frame.left(2) + char(2 * count)};
        for (int reg = first; reg < first + count; ++reg) {
            qint16 word = 3950; // B values and whatever else
            if (reg >= 0x28 && reg < 0x30) word = tenths[size_t(reg - 0x28)];
            if (reg >= 0x3C && reg < 0x44) word = hundredths[size_t(reg - 0x3C)];
            reply += char(quint16(word) >> 8);
            reply += char(word & 0xFF);
        }
        return WithCrc(reply);
    }
};

// COM1 open at station 1 to the module above.
class TrendRig : public WindowRig {
public:
    Module module;
    frmMain& w = *window;
    Ui::frmMain& ui = window->form();

    TrendRig() : WindowRig(Online) {
        lib.responder = [this](int, int, const QByteArray& frame) { return module.answer(frame); };
    }
    QAction* openAction() {
        for (QAction* action : w.actions())
            if (action->text() == QStringLiteral("温度趋势…")) return action;
        return nullptr;
    }
    // Opens the trend window and starts sampling at the given interval.
    TrendWindow* start(int seconds) {
        openAction()->trigger();
        TrendWindow* trend = w.findChild<TrendWindow*>();
        trend->intervalBox()->setCurrentIndex(trend->intervalBox()->findData(seconds));
        trend->sampleButton()->click();
        return trend;
    }
};

// The read-all request at station 1, with its CRC from the reference.
QByteArray ReadAll(bool hundredths) {
    return Framed(hundredths ? "0103003C0008" : "010300280008");
}

QList<float> Values(const TrendSample& s) {
    return QList<float>(s.value.begin(), s.value.end());
}

} // namespace

class TestTrend : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // The context menu of "实时温度(℃)" and Ctrl+T both trigger the one action; a second opening
    // shows the same window; closing the main window closes it.
    void openingOneWindow() {
        TrendRig rig;
        QAction* action = rig.openAction();
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        QCOMPARE(rig.ui.Frame3->contextMenuPolicy(), Qt::ActionsContextMenu);
        QVERIFY(rig.ui.Frame3->actions().contains(action));
        action->trigger();
        action->trigger();
        const QList<TrendWindow*> windows = rig.w.findChildren<TrendWindow*>();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows[0]->windowTitle(), QStringLiteral("KRT6080E 温度趋势"));
        QVERIFY(windows[0]->isVisible());
        QPointer<TrendWindow> trend = windows[0];
        rig.w.close();
        QVERIFY(!trend || !trend->isVisible());
    }

    // A sample per interval, each through the read-all request the window logs; the time stamps
    // step by the interval and the values are the module's.
    void samplesAtInterval_data() {
        QTest::addColumn<int>("seconds");
        for (int seconds : TrendSampler::IntervalSeconds)
            QTest::addRow("%d s", seconds) << seconds;
    }
    void samplesAtInterval() {
        QFETCH(int, seconds);
        TrendRig rig;
        Inside(rig.w).AllowMonitor = true;
        TrendWindow* trend = rig.start(seconds);
        rig.clock.advance(3 * seconds * 1000 + 900); // four requests, each answered within its interval
        QCOMPARE(rig.sent(), QList<QByteArray>(4, ReadAll(false)));
        QCOMPARE(rig.monitor().count(QStringLiteral("发送: ")), 4);
        QCOMPARE(rig.monitor().count(QStringLiteral("接收: ")), 4);
        const TrendStore& store = trend->store();
        QCOMPARE(store.size(), 4);
        for (qsizetype i = 0; i < store.size(); ++i) {
            QCOMPARE(Values(store.at(i)),
                     (QList<float>{25.3f, 25.0f, 24.9f, 21.0f, 30.0f, -0.5f, 0.0f, 100.0f}));
            if (i) QCOMPARE(store.timeAt(i) - store.timeAt(i - 1), qint64(seconds) * 1000);
        }
        QCOMPARE(trend->sampler().dropped(), 0);
        QCOMPARE(trend->channelRow(0).last->text(), QStringLiteral("25.3"));
    }

    // A main-window button clicked while a sample is on the line waits for it in the window's queue,
    // and a sample due while the user's request is on the line goes out after it: each reply is
    // decoded under its own request, so the sample draws the temperatures, never the B values (3950
    // as 395.0 degC), and the click fills its own box. A sample still queued at the next interval is
    // dropped and counted, not asked for twice.
    void clickDuringSamplingIsQueued() {
        TrendRig rig;
        TrendWindow* trend = rig.start(2);
        rig.clock.advance(100);
        QVERIFY(rig.click("Command8").isEmpty()); // "读取CH1" while the first read-all is awaited
        rig.clock.advance(1700);
        QCOMPARE(trend->store().size(), 1);
        QCOMPARE(trend->store().last().value[0], 25.3f);
        QCOMPARE(rig.ui.CH1->text(), QStringLiteral("25.3"));
        QCOMPARE(rig.sent(), (QList<QByteArray>{ReadAll(false), Framed("010300280001")}));

        QCOMPARE(rig.click("Command54").size(), 1); // B values, 200 ms before the sample at 2 s
        rig.clock.advance(1000);
        QCOMPARE(trend->store().size(), 2);
        QCOMPARE(trend->store().last().value[0], 25.3f);
        QCOMPARE(rig.sent(), (QList<QByteArray>{Framed("000302580008"), ReadAll(false)}));

        // 3.6 s: a request no one answers, with its time-out of about 1.02 s and as long again of quiet
        // that the line owes after it, ahead of the sample at 4 s, which is still on the line at 6 s.
        rig.clock.advance(800);
        rig.module.silent = true;
        rig.click("Command8");
        rig.clock.advance(1400);
        rig.module.silent = false;
        rig.clock.advance(1000);
        QCOMPARE(trend->sampler().dropped(), 1);
        QCOMPARE(trend->sampler().unanswered(), 0);
        rig.clock.advance(1000); // it went out at about 5.63 s, and is decoded after 6 s
        QCOMPARE(trend->store().size(), 3);
        QCOMPARE(trend->store().last().value[0], 25.3f);
        QVERIFY(trend->statusLabel()->text().contains(QStringLiteral("丢弃 1")));
        QCOMPARE(rig.sent().count(ReadAll(false)), 1); // the sample of 4 s, once
    }

    // No answer by the request's time-out is a gap (no value, not zero), counted; the interval due
    // while it still waits is dropped, not asked for twice. A port that is closed is a gap each time,
    // without a message.
    void noAnswerIsAGap() {
        TrendRig rig;
        TrendWindow* trend = rig.start(1);
        rig.clock.advance(900);
        rig.module.silent = true;
        rig.clock.advance(1000); // the request at 1 s is not answered: its time-out is at 2.03 s
        rig.module.silent = false;
        rig.clock.advance(2000);
        QCOMPARE(trend->sampler().dropped(), 1); // the sample at 2 s
        const TrendStore& store = trend->store();
        QCOMPARE(store.size(), 3);
        QVERIFY(store.at(1).noAnswer);
        for (int c = 0; c < TrendChannels; ++c)
            QVERIFY(!store.at(1).hasValue(c));
        QCOMPARE(store.timeAt(1) - store.timeAt(0), qint64(1000));
        QCOMPARE(trend->chart().trace(0).runs.size(), 2);
        QCOMPARE(trend->sampler().unanswered(), 1);

        // The status says why: the port is closed (and no more once it is open again).
        const QString closedText = QStringLiteral("串口未打开");
        QVERIFY(!trend->statusLabel()->text().contains(closedText));
        rig.ui.cmdClosePort->click();
        QVERIFY2(trend->statusLabel()->text().contains(closedText), qPrintable(trend->statusLabel()->text()));
        rig.clock.advance(3000);
        QCOMPARE(trend->sampler().unanswered(), 4);
        QVERIFY(rig.messages.isEmpty());
        QCOMPARE(store.size(), 6);
        QVERIFY(rig.open(1));
        QVERIFY(!trend->statusLabel()->text().contains(closedText));
    }

    // A sample leaves the main window's boxes showing the last values until its reply is decoded;
    // the user's own "读取所有" blanks them as before.
    void sampleKeepsTheBoxes() {
        TrendRig rig;
        TrendWindow* trend = rig.start(5);
        rig.clock.advance(900);
        QCOMPARE(rig.ui.CH1->text(), QStringLiteral("25.3"));
        rig.module.tenths[0] = 260;
        rig.module.slowReadAll = true;
        rig.clock.advance(5000); // the sample at 5 s is requested and held back
        QCOMPARE(rig.module.held.size(), 1);
        QCOMPARE(rig.ui.CH1->text(), QStringLiteral("25.3"));
        QCOMPARE(rig.ui.CH8->text(), QStringLiteral("100"));
        rig.lib.queue(1, rig.module.held.takeFirst());
        rig.clock.advance(WindowRig::ReplyCycleMs);
        QCOMPARE(rig.ui.CH1->text(), QStringLiteral("26"));
        QCOMPARE(trend->store().last().value[0], 26.0f);
        trend->sampleButton()->click(); // stopped
        rig.module.slowReadAll = true;
        rig.click("Command12");
        QCOMPARE(rig.ui.CH1->text(), QStringLiteral(" "));
    }

    // Closing the main window closes the trend window, which first asks (over itself) when samples
    // would be lost: "no" keeps both open.
    void closingAsksOverTheTrendWindow() {
        TrendRig rig;
        rig.w.show();
        TrendWindow* trend = rig.start(1);
        rig.clock.advance(2900);
        QCOMPARE(trend->unrecordedSamples(), 3);
        rig.answer = false;
        QVERIFY(!rig.w.close());
        QCOMPARE(rig.questions.size(), 1);
        QCOMPARE(rig.questions[0].over, trend);
        QCOMPARE(rig.questions[0].title, QStringLiteral("KRT6080E 温度趋势"));
        QVERIFY(rig.w.isVisible() && trend->isVisible());
        rig.answer = true;
        QPointer<TrendWindow> watched = trend;
        QVERIFY(rig.w.close());
        QCOMPARE(rig.questions.size(), 2);
        QVERIFY(!watched || !watched->isVisible());
    }

    // While the device search has the port (it opens it at one rate after another) the trend asks
    // for nothing: those samples are gaps.
    void nothingSentDuringSearch() {
        TrendRig rig;
        rig.lib.responder = {}; // nothing answers the search's probes
        rig.ui.cmdClosePort->click();
        TrendWindow* trend = rig.start(1);
        rig.click("Command1");
        rig.clock.advance(3000);
        const QList<QByteArray> sent = rig.sent();
        QVERIFY(!sent.isEmpty()); // the probes
        QVERIFY(!sent.contains(ReadAll(false)));
        QCOMPARE(trend->sampler().unanswered(), 4);
    }

    // "错误" on a channel: a gap with a mark there, the other channels as usual.
    void faultIsAGapWithAMark_data() {
        QTest::addColumn<bool>("hundredths");
        QTest::newRow("0.1 degC") << false;
        QTest::newRow("0.01 degC") << true;
    }
    void faultIsAGapWithAMark() {
        QFETCH(bool, hundredths);
        TrendRig rig;
        rig.ui.temp_High->setChecked(hundredths);
        TrendWindow* trend = rig.start(1);
        rig.clock.advance(900);
        rig.module.tenths[2] = rig.module.hundredths[2] = -2048;
        rig.clock.advance(1000);
        rig.module.tenths[2] = 249;
        rig.module.hundredths[2] = 2495;
        rig.clock.advance(1000);
        QCOMPARE(rig.box(QStringLiteral("CH3"))->text(),
                 hundredths ? QStringLiteral("24.95") : QStringLiteral("24.9"));
        const TrendSample fault = trend->store().at(1);
        QVERIFY(fault.isFault(2) && !fault.hasValue(2));
        QVERIFY(!fault.noAnswer);
        QCOMPARE(fault.value[0], 25.3f);
        QCOMPARE(trend->chart().trace(2).runs.size(), 2);
        QCOMPARE(trend->chart().trace(2).faultTimes, QList<qreal>{qreal(trend->store().timeAt(1))});
        QCOMPARE(trend->chart().faultSeries(2)->count(), 1);
        QCOMPARE(trend->chart().trace(0).runs.size(), 1);
    }

    // temp_High ticked: the 0.01 degC request, the values in hundredths, two decimals, the band.
    void hundredthsFollowed() {
        TrendRig rig;
        rig.ui.temp_High->setChecked(true);
        TrendWindow* trend = rig.start(5);
        rig.clock.advance(5900);
        QCOMPARE(rig.sent(), QList<QByteArray>(2, ReadAll(true)));
        QCOMPARE(Values(trend->store().last()),
                 (QList<float>{25.3f, 25.0f, 24.95f, 21.0f, 30.0f, -0.5f, 0.0f, 100.0f}));
        QCOMPARE(trend->channelRow(2).last->text(), QStringLiteral("24.95"));
        QVERIFY(trend->chart().toleranceBand());
        rig.ui.temp_High->setChecked(false);
        rig.clock.advance(5000);
        QCOMPARE(rig.sent(), QList<QByteArray>{ReadAll(false)});
        QCOMPARE(trend->channelRow(2).last->text(), QStringLiteral("24.9"));
        QVERIFY(!trend->chart().toleranceBand());
    }
};

QTEST_MAIN(TestTrend)
#include "tst_trend.moc"
