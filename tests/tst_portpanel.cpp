// Port panel and window load: the port list, the stored choice, open and close, the button states.
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QSettings>
#include <QtTest>

namespace {
QSettings Store() {
    const QString name = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}
} // namespace

class tst_portpanel : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings store = Store();
        store.clear();
        qputenv("KRT6080E_PORTS", "");
    }

    void firstRunSelectsFirstPortAnd300() {
        WindowRig rig({1, 3});
        auto& ui = rig.w().form();
        QCOMPARE(ui.ComboPort->count(), 2);
        QCOMPARE(ui.ComboPort->itemText(0), QStringLiteral("COM1"));
        QCOMPARE(ui.ComboPort->itemText(1), QStringLiteral("COM3"));
        QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM1"));
        QCOMPARE(ui.Combt->currentText(), QStringLiteral("300"));
        QCOMPARE(ui.StopBit->currentText(), QStringLiteral("1"));
        QCOMPARE(ui.Parity->currentText(), QStringLiteral("None"));
        QVERIFY(ui.ComboPort->isEnabled());
        QVERIFY(ui.cmdOpenPort->isEnabled());
        QVERIFY(!ui.cmdClosePort->isEnabled());
        QVERIFY(Inside(rig.w()).AllowMonitor);
        QVERIFY(!Inside(rig.w()).timerPCComm->isActive());
        QVERIFY(rig.messages.isEmpty());
        QVERIFY(!rig.lib.port(1).open && !rig.lib.port(3).open); // the listing closed what it opened
    }

    void openedChoiceIsRestoredNextRun() {
        {
            WindowRig rig({1, 3});
            QVERIFY(rig.open(3, QStringLiteral("19200")));
            auto& ui = rig.w().form();
            QVERIFY(!ui.ComboPort->isEnabled());
            QVERIFY(!ui.cmdOpenPort->isEnabled());
            QVERIFY(ui.cmdClosePort->isEnabled());
            QVERIFY(Inside(rig.w()).timerPCComm->isActive());
        }
        QCOMPARE(Store().value(QStringLiteral("Config/ComPort")).toString(), QStringLiteral("1"));
        QCOMPARE(Store().value(QStringLiteral("Config/Baudrate")).toString(), QStringLiteral("6"));
        WindowRig next({1, 3});
        QCOMPARE(next.w().form().ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(next.w().form().Combt->currentText(), QStringLiteral("19200"));
    }

    void portNumberFollowsTheEntry() {
        WindowRig rig({12});
        rig.w().form().StopBit->setCurrentIndex(1);
        rig.w().form().Parity->setCurrentIndex(1);
        QVERIFY(rig.open(12, QStringLiteral("115200")));
        QVERIFY(rig.lib.calls.contains(QStringLiteral("ioctl 12 16 15"))); // 115200, 8 data, odd, 2 stop
    }

    void unsupportedRateStaysClosedSilently() {
        WindowRig rig({1});
        rig.lib.calls.clear();
        QVERIFY(!rig.open(1, QStringLiteral("43000")));
        QVERIFY(!rig.w().form().cmdClosePort->isEnabled());
        QVERIFY(rig.w().form().cmdOpenPort->isEnabled());
        QVERIFY(rig.messages.isEmpty());
        QCOMPARE(Store().value(QStringLiteral("Config/Baudrate")).toString(), QStringLiteral("8"));
        QVERIFY(!rig.lib.calls.contains(QStringLiteral("open 1"))); // refused before the library is called
    }

    void noPortWarnsAndOpenDoesNothing() {
        WindowRig rig(QList<int>{});
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("未发现串口!"));
        QCOMPARE(rig.messages[0].title, QStringLiteral("警告"));
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
        QCOMPARE(rig.w().form().ComboPort->count(), 0);
        const qsizetype calls = rig.lib.calls.size();
        rig.w().form().cmdOpenPort->click();
        QCOMPARE(rig.lib.calls.size(), calls);
        QVERIFY(!Store().contains(QStringLiteral("Config/ComPort")));
    }

    void storedGarbageOpensAsUsual_data() {
        QTest::addColumn<QString>("comPort");
        QTest::addColumn<QString>("baudrate");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<int>("rateIndex");
        QTest::newRow("letters") << "abc"
                                 << "x9" << -1 << 0;
        QTest::newRow("outside the lists") << "2"
                                           << "12" << -1 << 0;
        QTest::newRow("negative") << "-1"
                                  << "-3" << -1 << 0;
        QTest::newRow("valid") << "1"
                               << "11" << 1 << 11;
    }
    void storedGarbageOpensAsUsual() {
        QFETCH(QString, comPort);
        QFETCH(QString, baudrate);
        QFETCH(int, portIndex);
        QFETCH(int, rateIndex);
        {
            QSettings store = Store();
            store.setValue(QStringLiteral("Config/ComPort"), comPort);
            store.setValue(QStringLiteral("Config/Baudrate"), baudrate);
        }
        WindowRig rig({1, 3});
        QCOMPARE(rig.w().form().ComboPort->currentIndex(), portIndex);
        QCOMPARE(rig.w().form().Combt->currentIndex(), rateIndex);
        QVERIFY(rig.messages.isEmpty());
    }

    // The line lists stay enabled while the port is open; a change reaches the line at the next open.
    void lineListChangeWaitsForTheNextOpen_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("baudCode");
        QTest::addColumn<int>("mode");
        QTest::newRow("parity even") << "Parity" << 2 << 12 << 0x1B;
        QTest::newRow("two stop bits") << "StopBit" << 1 << 12 << 0x07;
        QTest::newRow("rate 19200") << "Combt" << 6 << 13 << 0x03;
    }
    void lineListChangeWaitsForTheNextOpen() {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, baudCode);
        QFETCH(int, mode);
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        QCOMPARE(rig.lib.port(1).baudCode, 12);
        QCOMPARE(rig.lib.port(1).mode, 0x03);
        auto& ui = rig.w().form();
        for (QComboBox* line : {ui.Combt, ui.StopBit, ui.Parity})
            QVERIFY2(line->isEnabled(), qPrintable(line->objectName()));
        rig.w().findChild<QComboBox*>(list)->setCurrentIndex(index);
        QCOMPARE(rig.lib.port(1).baudCode, 12);
        QCOMPARE(rig.lib.port(1).mode, 0x03);
        ui.cmdClosePort->click();
        QVERIFY(!rig.lib.port(1).open);
        for (QComboBox* line : {ui.ComboPort, ui.Combt, ui.StopBit, ui.Parity})
            QVERIFY2(line->isEnabled(), qPrintable(line->objectName()));
        ui.cmdOpenPort->click();
        QVERIFY(rig.lib.port(1).open);
        QCOMPARE(rig.lib.port(1).baudCode, baudCode);
        QCOMPARE(rig.lib.port(1).mode, mode);
    }

    void searchButtonFollowsTheOpenPort() {
        WindowRig rig({1});
        rig.w().form().Command1->setEnabled(true);
        QVERIFY(rig.open(1));
        QVERIFY(!rig.w().form().Command1->isEnabled());
        rig.w().form().cmdClosePort->click();
        QVERIFY(rig.w().form().Command1->isEnabled());
    }

    void clearLeavesOneSpace() {
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        rig.w().form().Command23->click();
        QCOMPARE(rig.monitor(), QStringLiteral(" "));
        rig.w().SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(rig.monitor(), QStringLiteral(" 发送: \n01 03 00 28 00 01 04 02\n"));
    }

    void entriesNameTheirDevice() {
        qputenv("KRT6080E_PORTS", "1=/dev/pts/77,3=/tmp/sim-link");
        WindowRig rig({1, 3});
        QCOMPARE(rig.w().form().ComboPort->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("/dev/pts/77"));
        QCOMPARE(rig.w().form().ComboPort->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("/tmp/sim-link"));
    }

    // Torn down with the port open and its poll running: nothing touches what is already gone.
    void unloadClosesThePort() {
        WindowRig rig({1});
        QVERIFY(rig.open(1));
        rig.window.reset();
        QVERIFY(!rig.lib.port(1).open);
        rig.clock.advance(100);
    }
};

QTEST_MAIN(tst_portpanel)
#include "tst_portpanel.moc"
