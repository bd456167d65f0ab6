// What the monitor says about each exchange of the window, on the scripted serial library and the
// driven clock: the no-answer line at the reply time-out, exception replies by name, bad takes, and
// the lines that were there before, byte for byte, with times off. (Bad takes: tst_cycle and
// tst_faults_cycle.)
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui/main/MonitorBox.h"
#include "ui_frmMain.h"

#include <QtTest>

namespace {
const QString StartText = QStringLiteral("本软件不支持43000波特率\n自动查找功能只能接一个设备\n"
                                         "传感器B值可随便设置正负温测量，\n温度精确到一位小数点\n");
const QString ReadCh1Sent = QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n");
const QByteArray Ch1Reply = QByteArray::fromHex("01030200FA3807"); // 25.0 °C
const QString Ch1Received = QStringLiteral("接收: \n01 03 02 00 FA 38 07\n");

// COM1 open at a rate, station 1, times off.
struct Rig : WindowRig {
    explicit Rig(const QString& rate = QStringLiteral("9600"), int stopBitsItem = 0, int parityItem = 0) {
        w().monitor().setShowTimes(false);
        w().form().StopBit->setCurrentIndex(stopBitsItem);
        w().form().Parity->setCurrentIndex(parityItem);
        open(1, rate);
        w().form().Slaveaddr->setText(QStringLiteral("1"));
    }
    void readCh1() { w().form().Command8->click(); }
    int noReplyLines() const { return int(monitor().count(QStringLiteral("无应答"))); }
};
} // namespace

class tst_feedback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // From the send: the request's 8 bytes on the wire, then one second plus the longest reply a read of
    // one register can get (7 bytes), each rounded up to whole milliseconds, worked by hand.
    void noReplyGivesOneLineAtTheTimeout_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("stopBitsItem");
        QTest::addColumn<int>("parityItem");
        QTest::addColumn<int>("timeout");
        QTest::newRow("300 8N1") << "300" << 0 << 0 << 267 + 1234;     // 80 bits 266.7 ms, 70 bits 233.3 ms
        QTest::newRow("9600 8N1") << "9600" << 0 << 0 << 9 + 1008;     // 8.3 ms, 7.3 ms
        QTest::newRow("9600 8E2") << "9600" << 1 << 2 << 10 + 1009;    // 96 bits 10 ms, 84 bits 8.75 ms
        QTest::newRow("115200 8N1") << "115200" << 0 << 0 << 1 + 1001; // 0.7 ms, 0.6 ms
    }
    void noReplyGivesOneLineAtTheTimeout() {
        QFETCH(QString, rate);
        QFETCH(int, stopBitsItem);
        QFETCH(int, parityItem);
        QFETCH(int, timeout);
        Rig rig(rate, stopBitsItem, parityItem);
        rig.readCh1();
        rig.clock.advance(timeout - 1);
        QCOMPARE(rig.noReplyLines(), 0);
        rig.clock.advance(1);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + QStringLiteral("无应答 (%1 ms)\n").arg(timeout));
        rig.clock.advance(10 * timeout);
        QCOMPARE(rig.noReplyLines(), 1);
        QCOMPARE(Inside(rig.w()).PendingCmd, 2);

        rig.reply(Ch1Reply); // late: still decoded and logged as usual
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral("25"));
        QVERIFY(rig.monitor().endsWith(QStringLiteral("无应答 (%1 ms)\n").arg(timeout) + Ch1Received));
        rig.clock.advance(10 * timeout);
        QCOMPARE(rig.noReplyLines(), 1);
    }

    void replyInTimeGivesNoLine() {
        Rig rig;
        rig.readCh1();
        rig.reply(Ch1Reply);
        rig.clock.advance(5000);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + Ch1Received);
    }

    // A request made while another waits goes out once the line has been quiet for the time-out after
    // that one's time-out (its reply may still be on its way), with a time-out of its own; clicked
    // again before it went out, it is the same request.
    void nextRequestWaitsForTheTimeout() {
        Rig rig;
        rig.readCh1();
        rig.clock.advance(1000);
        QVERIFY(rig.click("Command8").isEmpty());
        QVERIFY(rig.click("Command8").isEmpty());
        rig.clock.advance(17);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + QStringLiteral("无应答 (1017 ms)\n"));
        QCOMPARE(rig.sent().size(), 1);
        rig.clock.advance(1016);
        QCOMPARE(rig.sent().size(), 0);
        rig.clock.advance(1);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + QStringLiteral("无应答 (1017 ms)\n") + ReadCh1Sent);
        QCOMPARE(rig.sent().size(), 1);
        rig.clock.advance(1016);
        QCOMPARE(rig.noReplyLines(), 1);
        rig.clock.advance(1);
        QCOMPARE(rig.noReplyLines(), 2);
        rig.clock.advance(5000);
        QCOMPARE(rig.sent().size(), 0);
    }

    // Closing the port or losing it while a request waits, with another queued: nothing is awaited
    // any more, so no "无应答" comes and nothing is sent later.
    void endOfThePortCancelsTheWait_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed") << "close";
        QTest::newRow("lost") << "lost";
    }
    void endOfThePortCancelsTheWait() {
        QFETCH(QString, how);
        Rig rig;
        rig.readCh1();
        rig.w().form().Command12->click(); // queued behind it
        rig.clock.advance(500);
        if (how == QLatin1String("close")) {
            rig.w().form().cmdClosePort->click();
        } else {
            rig.lib.port(1).exists = false;
            rig.clock.advance(cComm::PollInterval);
        }
        QVERIFY(!rig.lib.port(1).open);
        rig.clock.advance(10000);
        QCOMPARE(rig.noReplyLines(), 0);
        QCOMPARE(rig.sent().size(), 1);
        QVERIFY(!rig.monitor().contains(QStringLiteral("01 03 00 28 00 08")));
    }

    // A reply that has begun is no longer awaited: a bad one is shown as a bad take, and no
    // "无应答" follows it.
    void badTakeEndsTheWait() {
        Rig rig;
        rig.readCh1();
        rig.reply(QByteArray::fromHex("01030200FA3808"));
        rig.clock.advance(5000);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + QStringLiteral("校验错误: 01 03 02 00 FA 38 08\n"));
    }

    void searchTriesDoNotUseIt() {
        Rig rig;
        rig.readCh1();
        rig.w().form().cmdClosePort->click();
        rig.w().form().Command1->click(); // the search: its own tries, its own waits
        rig.clock.advance(30000);
        QVERIFY(rig.monitor().contains(QStringLiteral("开始检测")));
        QCOMPARE(rig.noReplyLines(), 0);
    }

    void exceptionRepliesAreNamed_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("01") << 0x01 << "异常 01: 非法功能";
        QTest::newRow("02") << 0x02 << "异常 02: 非法数据地址";
        QTest::newRow("03") << 0x03 << "异常 03: 非法数据值";
        QTest::newRow("04") << 0x04 << "异常 04: 从站设备故障";
        QTest::newRow("05") << 0x05 << "异常 05: 确认";
        QTest::newRow("06") << 0x06 << "异常 06: 从站设备忙";
        QTest::newRow("07") << 0x07 << "异常 07: 否定确认";
        QTest::newRow("08") << 0x08 << "异常 08: 存储奇偶性差错";
        QTest::newRow("09, not a Modbus code") << 0x09 << "异常 09: 未知异常";
        QTest::newRow("0A") << 0x0A << "异常 0A: 网关路径不可用";
        QTest::newRow("0B") << 0x0B << "异常 0B: 网关目标设备响应失败";
        QTest::newRow("00") << 0x00 << "异常 00: 未知异常";
        QTest::newRow("0C") << 0x0C << "异常 0C: 未知异常";
        QTest::newRow("FF") << 0xFF << "异常 FF: 未知异常";
    }
    void exceptionRepliesAreNamed() {
        QFETCH(int, code);
        QFETCH(QString, line);
        Rig rig;
        rig.readCh1();
        const QByteArray reply = WithCrc(QByteArray::fromHex("0183") + char(code));
        rig.reply(reply);
        const QString hex = QString::fromLatin1(reply.toHex(' ').toUpper());
        QCOMPARE(rig.monitor(),
                 StartText + ReadCh1Sent + QStringLiteral("接收: \n") + hex + u'\n' + line + u'\n');
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral(" ")); // nothing decoded
        rig.clock.advance(2000);
        QCOMPARE(rig.noReplyLines(), 0); // an exception reply is an answer
    }

    // A frame that is not the reply to the request on the line (a late reply to an earlier one, or
    // another station's) is shown and named, and not decoded under this request's id.
    void frameForAnotherRequestIsNamed_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("line");
        QTest::newRow("another station")
            << WithCrc(QByteArray::fromHex("02030200FA")) << "应答来自另一站地址 2";
        QTest::newRow("another function")
            << WithCrc(QByteArray::fromHex("010600280001")) << "应答的功能码不符 (06)";
        QTest::newRow("eight registers")
            << WithCrc(QByteArray::fromHex("01031000FA") + QByteArray(14, '\0')) << "应答的寄存器数不符";
    }
    void frameForAnotherRequestIsNamed() {
        QFETCH(QByteArray, frame);
        QFETCH(QString, line);
        Rig rig;
        rig.readCh1();
        rig.reply(frame);
        const QString hex = QString::fromLatin1(frame.toHex(' ').toUpper());
        QCOMPARE(rig.monitor(),
                 StartText + ReadCh1Sent + QStringLiteral("接收: \n") + hex + u'\n' + line + u'\n');
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral(" "));
        rig.clock.advance(2000);
        QCOMPARE(rig.noReplyLines(), 0);
    }

    // The window's own lines as they always were, through CLR and the context menu's "清除".
    void existingLinesAreUnchangedWithTimesOff() {
        Rig rig;
        rig.readCh1();
        rig.reply(Ch1Reply);
        Inside(rig.w()).PendingCmd = CommandId::ReplyOnlyLogged;
        rig.reply(Ch1Reply);
        QCOMPARE(rig.monitor(), StartText + ReadCh1Sent + Ch1Received + Ch1Received);
        rig.w().form().Command23->click(); // "CLR"
        rig.readCh1();
        QCOMPARE(rig.monitor(), QStringLiteral(" ") + ReadCh1Sent);
        rig.w().form().cmdClosePort->click();
        rig.readCh1();
        QCOMPARE(rig.messages.size(), 1); // "串口未打开!", nothing logged
        QCOMPARE(rig.monitor(), QStringLiteral(" ") + ReadCh1Sent);
    }
};

QTEST_MAIN(tst_feedback)
#include "tst_feedback.moc"
