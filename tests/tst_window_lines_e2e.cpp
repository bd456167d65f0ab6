// The window against the simulator on lines that behave like real ones: replies cut into pieces, late
// and doubled replies, quick clicks, clicks while the trend window samples, and a close while a
// request waits. One request is on the line at a time, each reply is decoded under its own request,
// and "无应答" comes only for a reply that did not begin in time.
#include "LiveWindow.h"
#include "SimProcess.h"
#include "ui/trend/TrendWindow.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QtTest>

namespace {

const QStringList TemperatureBoxes = {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"};

// The simulator with line faults, and the window open on it at 9600.
struct Line {
    SimProcess sim;
    std::unique_ptr<LiveWindow> live;
    explicit Line(const QStringList& faults) : sim(QStringList{"--seed", "7", "--verbose"} + faults) {}
    bool start() {
        if (!sim.start()) return false;
        live = std::make_unique<LiveWindow>(QStringLiteral("1=") + sim.devicePath());
        return live->open();
    }
    Ui::frmMain& ui() { return live->w.form(); }
    QString monitor() { return ui().txtMonitor->toPlainText(); }
    int count(const QString& text) { return int(monitor().count(text)); }
    QStringList texts(const QStringList& names) {
        QStringList result;
        for (const QString& name : names)
            result << live->w.findChild<QLineEdit*>(name)->text();
        return result;
    }
    // Every box holds a number (not the click's space).
    bool decoded(const QStringList& names) {
        for (const QString& text : texts(names)) {
            bool ok = false;
            text.toDouble(&ok);
            if (!ok) return false;
        }
        return true;
    }
};

// The temperatures of every reply the simulator logged ("-> ...") to a read-all of the temperatures
// at 0.1 degC ("<- 01 03 00 28 00 08 ...").
QList<std::array<float, 8>> LoggedReadAlls(const QByteArray& log) {
    QList<std::array<float, 8>> readAlls;
    QByteArray request;
    for (const QByteArray& line : log.split('\n')) {
        if (line.startsWith("<- ")) request = QByteArray::fromHex(line.mid(3));
        if (!line.startsWith("-> ") || request.mid(1, 5) != QByteArray::fromHex("0300280008")) continue;
        const QByteArray reply = QByteArray::fromHex(line.mid(3));
        if (reply.size() != 21) continue;
        std::array<float, 8> values;
        for (int c = 0; c < 8; ++c)
            values[size_t(c)] = float(qint16(quint8(reply[3 + 2 * c]) << 8 | quint8(reply[4 + 2 * c]))) / 10;
        readAlls << values;
    }
    return readAlls;
}

} // namespace

class tst_window_lines_e2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: run through ctest");
        // The window shows numbers as the locale writes them; the values are read back with a point.
        QLocale::setDefault(QLocale::c());
    }

    // A reply in pieces (a USB adapter's 16 ms latency timer, paced at the line's rate) or one that
    // begins 900 ms after the request (inside one second plus its wire time) is decoded once, with no
    // "无应答" and no "校验错误".
    void slowOrSplitReplyIsDecoded_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("8 bytes, 16 ms, wire rate") << QStringList{"--wire-rate", "--split", "8:16"};
        QTest::newRow("900 ms late") << QStringList{"--delay", "900"};
    }
    void slowOrSplitReplyIsDecoded() {
        QFETCH(QStringList, faults);
        Line line(faults);
        QVERIFY(line.start());
        line.ui().Command12->click(); // "读取所有"
        QTRY_VERIFY_WITH_TIMEOUT(line.decoded(TemperatureBoxes), 5000);
        QTest::qWait(1500);
        QCOMPARE(line.count(QStringLiteral("接收: ")), 1);
        QCOMPARE(line.count(QStringLiteral("无应答")), 0);
        QCOMPARE(line.count(QStringLiteral("校验错误")), 0);
    }

    // Two clicks on "读取所有" 150 ms apart, then a read of CH1 and of the B values: each request goes
    // out after the one before has its reply, and every reply is decoded.
    void quickClicksAreAllAnswered() {
        Line line({"--wire-rate", "--split", "8:16"});
        QVERIFY(line.start());
        line.ui().Command12->click();
        QTest::qWait(150);
        line.ui().Command12->click();
        line.ui().Command8->click();
        line.ui().Command54->click();
        QTRY_COMPARE_WITH_TIMEOUT(line.count(QStringLiteral("接收: ")), 4, 8000);
        QTest::qWait(1500);
        QCOMPARE(line.count(QStringLiteral("发送: ")), 4);
        QCOMPARE(line.count(QStringLiteral("无应答")), 0);
        QCOMPARE(line.count(QStringLiteral("校验错误")), 0);
        QVERIFY(line.decoded(TemperatureBoxes));
        // Sends and receipts alternate: never two requests on the line.
        const QString log = line.monitor();
        qsizetype at = 0;
        for (int n = 0; n < 4; ++n) {
            at = log.indexOf(QStringLiteral("发送: "), at);
            const qsizetype received = log.indexOf(QStringLiteral("接收: "), at);
            QVERIFY(received > at);
            QVERIFY(log.indexOf(QStringLiteral("发送: "), at + 1) == -1 ||
                    log.indexOf(QStringLiteral("发送: "), at + 1) > received);
            at = received;
        }
    }

    // Every reply sent twice, back to back: the two copies are one take, shown as a bad take; the
    // next request goes out only after it, and nothing is decoded under another request's id.
    void doubledReplyIsNeverAnotherRequests() {
        Line line({"--twice", "100"});
        QVERIFY(line.start());
        line.ui().Command8->click();  // CH1
        line.ui().Command54->click(); // the B values
        QTRY_COMPARE_WITH_TIMEOUT(line.count(QStringLiteral("校验错误")), 2, 5000);
        QTest::qWait(1500);
        QCOMPARE(line.count(QStringLiteral("发送: ")), 2);
        QCOMPARE(line.count(QStringLiteral("无应答")), 0);
        QCOMPARE(line.texts({"CH1"}), QStringList{" "});
        const QString log = line.monitor();
        QVERIFY(log.indexOf(QStringLiteral("校验错误")) < log.lastIndexOf(QStringLiteral("发送: ")));
    }

    // A module that answers 1.5 s late, after the time-out: "无应答" for the read of CH1, whose reply
    // then comes while the read-all waits. It is decoded under CH1's own id, the wait grows to cover
    // the module, and the read-all goes out only after that take, and is decoded from its own reply.
    void lateReplyIsNotTakenForTheNext() {
        Line line({"--delay", "1500"});
        QVERIFY(line.start());
        line.ui().Command8->click();  // CH1
        line.ui().Command12->click(); // "读取所有"
        QTRY_COMPARE_WITH_TIMEOUT(line.count(QStringLiteral("无应答")), 1, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(line.count(QStringLiteral("模块应答较慢 (1.5 s)")), 1, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(line.decoded(TemperatureBoxes), 6000);
        QCOMPARE(line.count(QStringLiteral("无应答")), 1); // the read-all had the longer wait
        QCOMPARE(line.count(QStringLiteral("应答的寄存器数不符")), 0);
        const QList<std::array<float, 8>> readAlls = LoggedReadAlls(line.sim.standardError());
        QCOMPARE(readAlls.size(), 1);
        QCOMPARE(line.texts({"CH1"}), QStringList{QString::number(readAlls[0][0], 'f', 1)});
        QCOMPARE(line.count(QStringLiteral("发送: ")), 2);
        const QString log = line.monitor();
        QVERIFY(log.indexOf(QStringLiteral("接收: ")) < log.lastIndexOf(QStringLiteral("发送: ")));
    }

    // Closing the port while a request waits for a late reply: no "无应答" comes, and the queued
    // request never goes out.
    void closeWhileARequestWaits() {
        Line line({"--delay", "800"});
        QVERIFY(line.start());
        line.ui().Command12->click();
        line.ui().Command8->click();
        QTest::qWait(200);
        line.ui().cmdClosePort->click();
        QTest::qWait(2500);
        QCOMPARE(line.count(QStringLiteral("无应答")), 0);
        QCOMPARE(line.count(QStringLiteral("发送: ")), 1);
        QCOMPARE(line.count(QStringLiteral("接收: ")), 0);
    }

    // The trend window samples every second while the user clicks a read every 350 ms:
    // every click is answered, every sample is one of the module's read-all replies (never a B
    // value or an offset taken for a temperature), and nothing is lost to glued replies.
    void clicksDuringTrendSampling() {
        Line line({"--wire-rate", "--split", "8:16"});
        QVERIFY(line.start());
        QAction* open = nullptr;
        for (QAction* action : line.live->w.actions())
            if (action->text() == QStringLiteral("温度趋势…")) open = action;
        QVERIFY(open);
        open->trigger();
        TrendWindow* trend = line.live->w.findChild<TrendWindow*>();
        QVERIFY(trend);
        trend->sampleButton()->click();
        const QList<QPushButton*> buttons = {line.ui().Command8, line.ui().Command54, line.ui().Command9,
                                             line.ui().Command20, line.ui().Command12};
        QElapsedTimer sampling;
        sampling.start();
        for (int n = 0; n < 20; ++n) {
            QTest::qWait(350);
            buttons[n % buttons.size()]->click();
        }
        QTest::qWait(3000);
        trend->sampleButton()->click();
        const qint64 seconds = sampling.elapsed() / 1000;
        QTest::qWait(1500);

        QCOMPARE(line.count(QStringLiteral("校验错误")), 0);
        QCOMPARE(line.count(QStringLiteral("无应答")), 0);
        QCOMPARE(line.count(QStringLiteral("接收: ")), line.count(QStringLiteral("发送: ")));
        const TrendStore& store = trend->store();
        // The line is busier than it can serve (about 0.47 s an exchange): samples still queued at
        // the next second are dropped and counted; every second has one or the other.
        const qint64 taken = store.size() + trend->sampler().dropped();
        QVERIFY2(store.size() >= 3 && taken >= seconds, qPrintable(QStringLiteral("%1 + %2 in %3 s")
                                                                       .arg(store.size())
                                                                       .arg(trend->sampler().dropped())
                                                                       .arg(seconds)));
        QCOMPARE(trend->sampler().unanswered(), 0);
        const QList<std::array<float, 8>> readAlls = LoggedReadAlls(line.sim.standardError());
        for (qsizetype i = 0; i < store.size(); ++i) {
            QVERIFY(store.at(i).hasValue(0));
            std::array<float, 8> sample;
            for (int c = 0; c < 8; ++c)
                sample[size_t(c)] = store.at(i).value[size_t(c)];
            QVERIFY2(readAlls.contains(sample), qPrintable(QString::number(i)));
        }
    }
};

QTEST_MAIN(tst_window_lines_e2e)
#include "tst_window_lines_e2e.moc"
