// The main window's device search on the scripted serial library and a driven clock: the click, the
// log of every try, the selection of what answered, the port panel during a search, a new search.
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "record/SettingsStore.h"
#include "search/cAutoComm.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QPointer>
#include <QtTest>

namespace {
// The probe of the worked example: 00 03 00 00 00 05 and its CRC.
const QByteArray Probe = QByteArray::fromHex("0003000000058418");
const QByteArray Reply = QByteArray::fromHex("01030A00010002000300040005CF24");
const QString ReplyText = QStringLiteral("01 03 0A 00 01 00 02 00 03 00 04 00 05 CF 24");
const QString Done = QStringLiteral("检测完成!");

// Answers the probe on one port at one rate.
auto AnswerOn(int port, int rate) {
    return [=](int p, int r, const QByteArray& frame) {
        return p == port && r == rate && frame == Probe ? Reply : QByteArray();
    };
}

QStringList TimedOut(int port, QList<int> rates) {
    QStringList lines;
    for (int rate : rates)
        lines << QStringLiteral("开始检测: COM-%1, 波特率 = %2").arg(port).arg(rate)
              << QStringLiteral("完成检测: COM-%1, 波特率 = %2, 通讯超时").arg(port).arg(rate);
    return lines;
}
const QList<int> UpTo56000 = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000};

struct SearchRig : WindowRig {
    using WindowRig::WindowRig;
    // Monitor lines added since the window loaded.
    QStringList logged() const {
        QStringList lines = monitor().mid(startText.size()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    // Drives the clock until the search has logged its end.
    void runToEnd(int limitMs = 60000) {
        for (int t = 0; t < limitMs && !monitor().endsWith(Done + QLatin1Char('\n')); t += 10)
            clock.advance(10);
    }
    const QString startText = monitor();
};
} // namespace

class tst_search : public QObject {
    Q_OBJECT
private slots:
    void init() { SettingsStore().clear(); } // a port opened by one test picks no rate for the next

    void searchLogsEveryTryAndSelectsWhatAnswered() {
        SearchRig rig({1, 3, 4});
        rig.lib.responder = AnswerOn(4, 300);
        auto& ui = rig.w().form();
        ui.Combt->setCurrentIndex(ui.Combt->findText(QStringLiteral("9600")));
        ui.CH1->setText(QStringLiteral("21.5"));
        ui.just1->setText(QStringLiteral("0"));
        ui.fhGPRSaddr->setText(QStringLiteral("1"));
        ui.bt->setCurrentIndex(5);
        Inside(rig.w()).AllowMonitor = false; // the search logs all the same

        ui.Command1->click();
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        QCOMPARE(ui.just1->text(), QStringLiteral(" "));
        QCOMPARE(ui.fhGPRSaddr->text(), QStringLiteral(" "));
        QCOMPARE(ui.bt->currentIndex(), 0);
        QCOMPARE(ui.bt->currentText(), QStringLiteral("不支持"));
        QCOMPARE(Inside(rig.w()).PendingCmd, -1);
        // The search owns the port object: nothing of the port panel may open or close it meanwhile.
        QVERIFY(!ui.Command1->isEnabled());
        QVERIFY(!ui.ComboPort->isEnabled());
        QVERIFY(!ui.cmdOpenPort->isEnabled());
        QVERIFY(!ui.cmdClosePort->isEnabled());

        // On the shared tick the window's handler stops Timer1 before the scanner arms the 300 baud wait.
        rig.clock.advance(300);
        QCOMPARE(rig.logged(), QStringList{QStringLiteral("开始检测: COM-1, 波特率 = 300")});
        QVERIFY(Inside(rig.w()).Timer1->isActive());
        QCOMPARE(Inside(rig.w()).Timer1->interval(), 1200);

        rig.runToEnd();
        const QStringList expected =
            TimedOut(1, UpTo56000) + TimedOut(2, {300}) + TimedOut(3, UpTo56000) +
            QStringList{QStringLiteral("开始检测: COM-4, 波特率 = 300"), QStringLiteral("收到: "),
                        QStringLiteral("    ") + ReplyText,
                        QStringLiteral("完成检测: COM-4, 波特率 = 300, 通讯正常"), Done};
        QCOMPARE(rig.logged(), expected);
        QCOMPARE(rig.lib.port(4).written, QList<QByteArray>{Probe});

        QCOMPARE(ui.ComboPort->currentIndex(), 2);
        QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM4"));
        QCOMPARE(ui.Combt->currentText(), QStringLiteral("300"));
        // The port is left closed, ready to be opened from the panel.
        QVERIFY(!Inside(rig.w()).oComm->PortOpen());
        QVERIFY(ui.Command1->isEnabled());
        QVERIFY(ui.ComboPort->isEnabled());
        QVERIFY(ui.cmdOpenPort->isEnabled());
        QVERIFY(!ui.cmdClosePort->isEnabled());
        QCOMPARE(Inside(rig.w()).PendingCmd, -1);
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        QVERIFY(rig.messages.isEmpty());
    }

    void selectionFollowsTheAnswer_data() {
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("shownPort");
        QTest::addColumn<QString>("shownRate");
        QTest::newRow("COM2 at 1200") << QList<int>{1, 2} << 2 << 1200 << "COM2"
                                      << "1200";
        // Above 2400 baud the wait is the 100 ms floor, over before the port object announces the
        // answer: the rate that answered is shown all the same.
        QTest::newRow("COM1 at 19200") << QList<int>{1} << 1 << 19200 << "COM1"
                                       << "19200";
        // A port that appeared after the list was made has no item: the selection stays.
        QTest::newRow("port not listed") << QList<int>{1} << 2 << 300 << "COM1"
                                         << "300";
    }
    void selectionFollowsTheAnswer() {
        QFETCH(QList<int>, ports);
        QFETCH(int, port);
        QFETCH(int, rate);
        QFETCH(QString, shownPort);
        QFETCH(QString, shownRate);
        SearchRig rig(ports);
        rig.lib.port(port).exists = true; // present now, listed or not
        rig.lib.responder = AnswerOn(port, rate);
        auto& ui = rig.w().form();
        ui.Combt->setCurrentIndex(ui.Combt->findText(QStringLiteral("9600")));
        ui.Command1->click();
        rig.runToEnd();
        QVERIFY(rig.logged().contains(QStringLiteral("收到: ")));
        QCOMPARE(ui.ComboPort->currentText(), shownPort);
        QCOMPARE(ui.Combt->currentText(), shownRate);
    }

    void nothingFoundThenANewSearchStartsAtPort1() {
        SearchRig rig({1});
        auto& ui = rig.w().form();
        const QString portShown = ui.ComboPort->currentText();
        ui.Command1->click();
        QPointer<cAutoComm> first = Inside(rig.w()).oAC;
        rig.runToEnd();
        const QStringList once = TimedOut(1, UpTo56000) + [] {
            QStringList lines;
            for (int port = 2; port <= 16; ++port)
                lines += TimedOut(port, {300});
            return lines;
        }() + QStringList{Done};
        QCOMPARE(rig.logged(), once);
        QCOMPARE(ui.ComboPort->currentText(), portShown);
        QCOMPARE(ui.Combt->currentText(), QStringLiteral("300"));
        QCOMPARE(Inside(rig.w()).Timer1->interval(), 10);
        QVERIFY(rig.messages.isEmpty());
        // Dropped, but not destroyed inside its own tick.
        QVERIFY(Inside(rig.w()).oAC == nullptr);
        QVERIFY(!first.isNull());
        QVERIFY(ui.Command1->isEnabled());

        // A new click before the dropped scanner is released: only the new scan runs, from port 1.
        ui.Command1->click();
        rig.clock.advance(300);
        QCOMPARE(rig.logged().last(), QStringLiteral("开始检测: COM-1, 波特率 = 300"));
        rig.runToEnd();
        QCOMPARE(rig.logged(), once + once);

        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
    }

    // The port the scanner is trying goes away: the panel stays the scanner's until the search ends.
    // A port lost after a search, with the scanner gone, closes the panel as any lost port does.
    void lostPortDuringAndAfterASearch() {
        SearchRig rig({1});
        auto& ui = rig.w().form();
        ui.Command1->click();
        for (int t = 0; t < 2000 && !rig.lib.port(1).open; t += 10)
            rig.clock.advance(10);
        QVERIFY(rig.lib.port(1).open);
        rig.lib.port(1).exists = false;
        rig.clock.advance(cComm::PollInterval);
        QVERIFY(rig.monitor().contains(QStringLiteral("已断开")));
        QVERIFY(!ui.ComboPort->isEnabled() && !ui.cmdOpenPort->isEnabled() && !ui.cmdClosePort->isEnabled());
        QVERIFY(!ui.Command1->isEnabled());
        rig.lib.port(1).exists = true;
        rig.runToEnd();
        QVERIFY(Inside(rig.w()).oAC == nullptr);
        QVERIFY(ui.ComboPort->isEnabled() && ui.cmdOpenPort->isEnabled() && ui.Command1->isEnabled());

        ui.Combt->setCurrentIndex(ui.Combt->findText(QStringLiteral("9600")));
        QVERIFY(rig.open(1));
        const qsizetype lines = rig.monitor().count(QStringLiteral("已断开"));
        rig.lib.port(1).exists = false;
        rig.clock.advance(cComm::PollInterval);
        QCOMPARE(rig.monitor().count(QStringLiteral("已断开")), lines + 1);
        QVERIFY(ui.cmdOpenPort->isEnabled() && !ui.cmdClosePort->isEnabled() && ui.Command1->isEnabled());
    }
};

QTEST_MAIN(tst_search)
#include "tst_search.moc"
