// The trend window against the simulated module in real time: opened from the context menu of the
// frame "实时温度(℃)" and with Ctrl+T, then a minute of sampling at 1 s, compared with the replies the
// simulator logged for each of its requests.
#include "LiveWindow.h"
#include "SimProcess.h"
#include "ui/trend/TrendWindow.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

namespace {

// The eight raw temperatures of every read-all reply ("-> 01 03 10 ...") in the simulator's log.
QList<std::array<qint16, 8>> LoggedReadAlls(const QByteArray& log) {
    QList<std::array<qint16, 8>> replies;
    for (const QByteArray& line : log.split('\n')) {
        if (!line.startsWith("-> ")) continue;
        const QByteArray bytes = QByteArray::fromHex(line.mid(3));
        if (bytes.size() != 21 || bytes[1] != 3 || bytes[2] != 16) continue;
        std::array<qint16, 8> raw;
        for (int c = 0; c < 8; ++c)
            raw[size_t(c)] = qint16(quint8(bytes[3 + 2 * c]) << 8 | quint8(bytes[4 + 2 * c]));
        replies << raw;
    }
    return replies;
}

QList<TrendWindow*> TrendWindows(frmMain& w) {
    return w.findChildren<TrendWindow*>();
}

} // namespace

class TestTrendE2E : public QObject {
    Q_OBJECT
private slots:
    void minuteAtOneSecond() {
        SimProcess sim({QStringLiteral("--verbose")});
        if (!sim.start()) QSKIP("the simulator did not start (KRT6080E_SIM not set?)");
        LiveWindow live(QStringLiteral("1=%1").arg(sim.devicePath()));
        QVERIFY(live.open());
        live.w.show();
        live.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&live.w));

        // The context menu: a right click on the frame, "温度趋势…" picked in the menu that opens.
        QWidget* frame = live.w.form().Frame3;
        bool picked = false;
        QTimer::singleShot(300, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions())
                if (action->text() == QStringLiteral("温度趋势…")) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    picked = true;
                }
            if (menu->isVisible()) menu->close();
        });
        const QPoint spot(8, frame->height() - 8);
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, spot, frame->mapToGlobal(spot));
        QApplication::sendEvent(frame, &rightClick);
        QVERIFY(picked);
        QTRY_COMPARE(TrendWindows(live.w).size(), 1);
        QCOMPARE(TrendWindows(live.w)[0]->windowTitle(), QStringLiteral("KRT6080E 温度趋势"));
        QVERIFY(TrendWindows(live.w)[0]->isVisible());
        TrendWindows(live.w)[0]->close();
        QTRY_COMPARE(TrendWindows(live.w).size(), 0);

        // Ctrl+T in the main window.
        live.w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&live.w));
        QTest::keyClick(&live.w, Qt::Key_T, Qt::ControlModifier);
        QTRY_COMPARE(TrendWindows(live.w).size(), 1);
        TrendWindow* trend = TrendWindows(live.w)[0];
        QCOMPARE(trend->intervalBox()->currentData().toInt(), 1);

        sim.standardError(); // what was logged so far
        trend->sampleButton()->click();
        QTest::qWait(60'000);
        trend->sampleButton()->click();
        QTest::qWait(1000); // the last reply comes in

        const TrendStore& store = trend->store();
        for (int c = 0; c < TrendChannels; ++c) {
            int values = 0;
            for (qsizetype i = 0; i < store.size(); ++i)
                values += store.at(i).hasValue(c);
            QVERIFY2(values >= 59 && values <= 61,
                     qPrintable(QStringLiteral("CH%1: %2").arg(c + 1).arg(values)));
        }
        QCOMPARE(trend->sampler().dropped(), 0);

        // Sample by sample the values of the simulator's reply to that sample's request.
        const QList<std::array<qint16, 8>> replies = LoggedReadAlls(sim.standardError());
        QVERIFY2(replies.size() >= store.size(), qPrintable(QString::number(replies.size())));
        QSet<float> distinct;
        for (qsizetype i = 0; i < store.size(); ++i)
            for (int c = 0; c < TrendChannels; ++c) {
                QCOMPARE(store.at(i).value[size_t(c)], float(replies[i][size_t(c)]) / 10.0f);
                distinct << store.at(i).value[size_t(c)];
            }
        QVERIFY(distinct.size() > 8); // the readings drift
    }
};

QTEST_MAIN(TestTrendE2E)
#include "tst_trend_e2e.moc"
