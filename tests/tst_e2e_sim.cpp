// The tool against the simulated module in real time: krt6080e-sim on its pseudo-terminal, the main
// window on the Qt Serial Port backend at the other end, clicked as a user would. The module's
// values drift, so readings are checked against the sensor formula applied to the resistances the
// module reports, within what the drift can move in a few seconds.
#include "LiveWindow.h"
#include "SimProcess.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QtTest>
#include <cmath>
#include <optional>

namespace {

// What a module with B value b reads from a sensor of r ohms, in degrees Celsius.
double Reading(double ohms, double b) {
    return 1 / (1 / 298.15 + std::log(ohms / 10000) / b) - 273.15;
}

// The drift moves a reading by well under 0.05 degC in the seconds between two reads; the 0.1 degC
// display adds its rounding.
constexpr double Tolerance = 0.15;

class Session {
public:
    explicit Session(const QStringList& simArguments) : sim(simArguments) {}

    bool start() {
        if (!sim.start()) return false;
        live.emplace(QStringLiteral("1=%1").arg(sim.devicePath()));
        return ui().ComboPort->currentText() == QStringLiteral("COM1");
    }
    Ui::frmMain& ui() { return live->w.form(); }
    bool open(const QString& rate) { return live->open(rate); }
    const QStringList& messages() const { return live->messages; }

    int replies() { return int(ui().txtMonitor->toPlainText().count(QStringLiteral("接收: "))); }
    QString lastReply() {
        const QString log = ui().txtMonitor->toPlainText();
        return log.mid(log.lastIndexOf(QStringLiteral("接收: \n")) + 5).section(u'\n', 0, 0);
    }
    // Clicks and waits until the reply is decoded and logged.
    bool exchange(QAbstractButton* button) {
        const int before = replies();
        button->click();
        return QTest::qWaitFor([&] { return replies() > before; }, 5000);
    }
    double number(QLineEdit* box) {
        bool ok = false;
        const double value = box->text().toDouble(&ok);
        return ok ? value : qQNaN();
    }

    SimProcess sim;
    std::optional<LiveWindow> live; // declared after the simulator, so it closes the port first
};

QString Near(double shown, double expected) {
    return QStringLiteral("shown %1, formula %2").arg(shown).arg(expected);
}

} // namespace

class tst_e2e_sim : public QObject {
    Q_OBJECT
private slots:
    void init();
    void channelFrames();
    void searchFindsTheModuleAtItsSpeed();
};

void tst_e2e_sim::init() {
    if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
    QLocale::setDefault(QLocale::c());
}

void tst_e2e_sim::channelFrames() {
    Session s(
        {QStringLiteral("--fault"), QStringLiteral("3"), QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY2(s.start(), s.sim.standardError().constData());
    QVERIFY(s.open(QStringLiteral("9600")));
    Ui::frmMain& ui = s.ui();
    QLineEdit* const ch[] = {ui.CH1, ui.CH2, ui.CH3, ui.CH4, ui.CH5, ui.CH6, ui.CH7, ui.CH8};
    QLineEdit* const res[] = {ui.RES0, ui.RES1, ui.RES2, ui.RES3, ui.RES4, ui.RES5, ui.RES6, ui.RES7};
    QLineEdit* const offsets[] = {ui.just1, ui.just2, ui.just3, ui.just4,
                                  ui.just5, ui.just6, ui.just7, ui.just8};
    QLineEdit* const bValues[] = {ui.Array_type_CH1, ui.Array_type_CH2, ui.Array_type_CH3, ui.Array_type_CH4,
                                  ui.Array_type_CH5, ui.Array_type_CH6, ui.Array_type_CH7, ui.Array_type_CH8};

    // The resistances (32-bit range), then the temperatures computed from them.
    ui.H_RES->setChecked(true);
    QVERIFY(s.exchange(ui.Command66));
    QCOMPARE(ui.RES2->text(), QStringLiteral("65535")); // the open sensor
    QVERIFY(s.exchange(ui.Command12));
    QCOMPARE(ui.CH3->text(), QStringLiteral("错误"));
    double ohms[8];
    for (int i = 0; i < 8; ++i) {
        ohms[i] = s.number(res[i]);
        if (i == 2) continue;
        const double expected = Reading(ohms[i], 3950);
        QVERIFY2(expected > 15 && expected < 35, qPrintable(Near(s.number(ch[i]), expected)));
        QVERIFY2(std::abs(s.number(ch[i]) - expected) <= Tolerance,
                 qPrintable(Near(s.number(ch[i]), expected)));
    }
    QVERIFY(s.exchange(ui.Command10));
    QCOMPARE(ui.CH3->text(), QStringLiteral("错误"));
    // The 16-bit range of one channel agrees with the 32-bit one.
    ui.H_RES->setChecked(false);
    QVERIFY(s.exchange(ui.Command70));
    QVERIFY2(std::abs(s.number(ui.RES0) - ohms[0]) < 60, qPrintable(ui.RES0->text()));

    // An offset of +1.50 on CH1 raises its reading by 1.5 degC.
    QVERIFY(s.exchange(ui.Command8));
    const double ch1 = s.number(ui.CH1);
    ui.just1->setText(QStringLiteral("1.5"));
    QVERIFY(s.exchange(ui.Command3));
    QVERIFY2(s.lastReply().startsWith(QStringLiteral("01 06 01 F4 00 96")), qPrintable(s.lastReply()));
    QVERIFY(s.exchange(ui.Command8));
    QVERIFY2(std::abs(s.number(ui.CH1) - (ch1 + 1.5)) <= Tolerance,
             qPrintable(Near(s.number(ui.CH1), ch1 + 1.5)));
    ui.Command24->click(); // Reset: every box 0, nothing sent
    QVERIFY(s.exchange(ui.Command22));
    QCOMPARE(ui.just1->text(), QStringLiteral("1.5"));
    for (int i = 1; i < 8; ++i)
        QCOMPARE(offsets[i]->text(), QStringLiteral("0"));
    // Set all puts the zeros back; one read shows it.
    ui.Command24->click();
    QVERIFY(s.exchange(ui.Command19));
    QVERIFY2(s.lastReply().startsWith(QStringLiteral("01 10 01 F4 00 08")), qPrintable(s.lastReply()));
    QVERIFY(s.exchange(ui.Command2));
    QCOMPARE(ui.just1->text(), QStringLiteral("0"));

    // B values: all 3950; CH2 set to 3000 reads as the formula says for that B.
    QVERIFY(s.exchange(ui.Command54));
    for (QLineEdit* box : bValues)
        QCOMPARE(box->text(), QStringLiteral("3950"));
    ui.Array_type_CH2->setText(QStringLiteral("3000"));
    QVERIFY(s.exchange(ui.Command41));
    QVERIFY2(s.lastReply().startsWith(QStringLiteral("01 06 02 59 0B B8")), qPrintable(s.lastReply()));
    QVERIFY(s.exchange(ui.Command40));
    QCOMPARE(ui.Array_type_CH2->text(), QStringLiteral("3000"));
    ui.H_RES->setChecked(true);
    QVERIFY(s.exchange(ui.Command69));
    QVERIFY(s.exchange(ui.Command9));
    const double expected = Reading(s.number(ui.RES1), 3000);
    QVERIFY2(std::abs(s.number(ui.CH2) - expected) <= Tolerance,
             qPrintable(Near(s.number(ui.CH2), expected)));
    // Far enough from 25 degC, the smaller B moves the reading away from it by a visible step.
    if (std::abs(Reading(s.number(ui.RES1), 3950) - 25) > 0.5)
        QVERIFY(std::abs(expected - Reading(s.number(ui.RES1), 3950)) >= 0.1);
    // Reset and set all: every channel back to 3950.
    ui.Command56->click();
    QVERIFY(s.exchange(ui.Command55));
    QVERIFY2(s.lastReply().startsWith(QStringLiteral("01 10 02 58 00 08")), qPrintable(s.lastReply()));
    for (QLineEdit* box : bValues)
        box->clear();
    QVERIFY(s.exchange(ui.Command54));
    for (QLineEdit* box : bValues)
        QCOMPARE(box->text(), QStringLiteral("3950"));

    QCOMPARE(s.messages(), QStringList());
    ui.cmdClosePort->click();
    QCOMPARE(s.sim.stop(), 0);
}

void tst_e2e_sim::searchFindsTheModuleAtItsSpeed() {
    // A slow module: silent at 300 and 600, found at its own 1200.
    Session s({QStringLiteral("--baud"), QStringLiteral("1200")});
    QVERIFY2(s.start(), s.sim.standardError().constData());
    Ui::frmMain& ui = s.ui();
    ui.Combt->setCurrentIndex(0);
    ui.Command1->click();
    QTRY_VERIFY_WITH_TIMEOUT(ui.txtMonitor->toPlainText().contains(QStringLiteral("检测完成!")), 15000);
    const QString log = ui.txtMonitor->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("完成检测: COM-1, 波特率 = 300, 通讯超时")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("完成检测: COM-1, 波特率 = 600, 通讯超时")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("完成检测: COM-1, 波特率 = 1200, 通讯正常")), qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("通讯正常")), 1);
    QVERIFY2(log.contains(QStringLiteral("收到: \n    01 03 0A ")), qPrintable(log));
    QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM1"));
    QCOMPARE(ui.Combt->currentText(), QStringLiteral("1200"));

    // Opened at what the search found, the module answers.
    QVERIFY(ui.cmdOpenPort->isEnabled());
    ui.cmdOpenPort->click();
    ui.Slaveaddr->setText(QStringLiteral("1"));
    QVERIFY(s.exchange(ui.Command8));
    QVERIFY2(s.number(ui.CH1) > 15 && s.number(ui.CH1) < 35, qPrintable(ui.CH1->text()));
    QCOMPARE(s.sim.stop(), 0);
}

QTEST_MAIN(tst_e2e_sim)
#include "tst_e2e_sim.moc"
