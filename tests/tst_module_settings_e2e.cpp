// The module settings in real time: the window on the Qt Serial Port backend, the simulator on the
// other end of its pseudo-terminal. Reads, a write that the module stores, the guarded restart that
// applies it, and the guarded reset inside the module's power-up window.
#include "LiveWindow.h"
#include "SimProcess.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QtTest>

class tst_module_settings_e2e : public QObject {
    Q_OBJECT

private slots:
    void readWriteRestartReset() {
        if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
        QLocale::setDefault(QLocale::c());
        SimProcess sim;
        QVERIFY(sim.start());
        LiveWindow live(QStringLiteral("1=%1").arg(sim.devicePath()));
        const QStringList& messages = live.messages;
        Ui::frmMain& ui = live.w.form();
        QVERIFY(live.open());

        // Every write is echoed; the echo is only logged.
        int echoes = 0;
        const auto waitForEcho = [&] {
            ++echoes;
            return QTest::qWaitFor(
                [&] {
                    return ui.txtMonitor->toPlainText().count(QStringLiteral("接收: \n01 06 ")) == echoes;
                },
                3000);
        };

        ui.Command20->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.fhGPRSaddr->text(), QStringLiteral("1"), 3000);
        ui.Command7->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.bt->currentText(), QStringLiteral("9600"), 3000);
        ui.Command65->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.usart_stop->currentText(), QStringLiteral("1.0"), 3000);
        ui.Command57->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.usart_PS->currentText(), QStringLiteral("NONE"), 3000);
        ui.Command58->click();
        QTRY_VERIFY_WITH_TIMEOUT(!ui.random_ID->text().isEmpty(), 3000);
        bool isNumber = false;
        ui.random_ID->text().toUShort(&isNumber);
        QVERIFY2(isNumber, qPrintable(ui.random_ID->text()));
        ui.NtcTemp->clear();
        ui.Command25->click();
        QTRY_VERIFY_WITH_TIMEOUT(!ui.NtcTemp->text().isEmpty(), 3000);
        const double board = ui.NtcTemp->text().toDouble();
        QVERIFY2(board > 0 && board < 85, qPrintable(ui.NtcTemp->text()));

        // Stored at once, applied by the restart.
        ui.usart_PS->setCurrentIndex(ui.usart_PS->findText(QStringLiteral("ODD")));
        ui.Command60->click();
        QVERIFY(waitForEcho());
        ui.fhGPRSaddr->setText(QStringLiteral("7"));
        ui.Command21->click();
        QVERIFY(waitForEcho());
        ui.Command57->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.usart_PS->currentText(), QStringLiteral("ODD"), 3000);

        ui.Command72->click();
        QVERIFY(waitForEcho());
        // Right after the restart the module is in its reset window; it now answers at station 7.
        ui.Slaveaddr->setText(QStringLiteral("7"));
        ui.Command71->click();
        QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{QStringLiteral("复位成功")}, 3000);

        // Back to station 1 with no parity.
        ui.Slaveaddr->setText(QStringLiteral("1"));
        ui.Command20->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.fhGPRSaddr->text(), QStringLiteral("1"), 3000);
        ui.Command57->click();
        QTRY_COMPARE_WITH_TIMEOUT(ui.usart_PS->currentText(), QStringLiteral("NONE"), 3000);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(sim.stop(), 0);
    }
};

QTEST_MAIN(tst_module_settings_e2e)
#include "tst_module_settings_e2e.moc"
