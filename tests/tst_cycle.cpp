// The request/response cycle of the main window: framing, logging, the reply timer, the frame check
// and the dispatch on PendingCmd.
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString StartText = QStringLiteral("本软件不支持43000波特率\n自动查找功能只能接一个设备\n"
                                         "传感器B值可随便设置正负温测量，\n温度精确到一位小数点\n");
constexpr int TestId = 999; // an id no command uses
const QByteArray Request = QByteArray::fromHex("0103002800010402");
const QByteArray Reply = QByteArray::fromHex("01030200FA3807");
} // namespace

class tst_cycle : public QObject {
    Q_OBJECT

    struct Rig : WindowRig {
        int decoded = 0;
        QByteArray decodedFrom;
        Rig() {
            w().AddDecoder(TestId, [this] {
                ++decoded;
                decodedFrom = Inside(w()).RecvBuf;
            });
        }
    };

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // An id that has a decoder, or that has none by definition, is refused: fatal in a debug build,
    // and otherwise the first decoder stays.
    void takenIdIsRefused_data() {
        QTest::addColumn<int>("id");
        QTest::newRow("a frame's") << 2;
        QTest::newRow("added before") << TestId;
        QTest::newRow("reply only logged") << 0;
        QTest::newRow("no reply awaited") << -1;
    }
    void takenIdIsRefused() {
        QFETCH(int, id);
        Rig rig;
#ifdef QT_NO_DEBUG
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("id %1 is taken").arg(id)));
        QVERIFY(!rig.w().AddDecoder(id, [] { QFAIL("the refused decoder ran"); }));
        if (id == TestId) {
            QVERIFY(rig.open());
            Inside(rig.w()).PendingCmd = TestId;
            rig.reply(Reply);
            QCOMPARE(rig.decoded, 1);
        }
#else
        // The child ends at the fatal message, before the test library's crash report.
        constexpr int FatalExit = 86;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
                if (type == QtFatalMsg) _exit(FatalExit);
            });
            rig.w().AddDecoder(id, [] {});
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), FatalExit);
#endif
    }

    void sendsFramesAndLogsTwoLines() {
        Rig rig;
        QVERIFY(rig.open());
        rig.w().SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(rig.sent(), QList<QByteArray>{Request});
        QCOMPARE(rig.monitor(), StartText + QStringLiteral("发送: \n01 03 00 28 00 01 04 02\n"));
        QVERIFY(rig.messages.isEmpty());
    }

    void closedPortShowsMessageAndLogsNothing() {
        Rig rig;
        Inside(rig.w()).PendingCmd = TestId;
        rig.w().SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("串口未打开!"));
        QCOMPARE(rig.messages[0].title, QString());
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
        QCOMPARE(rig.monitor(), StartText);
        QCOMPARE(Inside(rig.w()).PendingCmd, TestId);
    }

    void badCommandTextSendsNothing() {
        Rig rig;
        QVERIFY(rig.open());
        rig.w().SendCommand(QStringLiteral("01  03"));
        rig.w().SendCommand(QString());
        QVERIFY(rig.sent().isEmpty());
        QVERIFY(rig.messages.isEmpty());
        QCOMPARE(rig.monitor(), StartText);
    }

    void validReplyIsDecodedThenLogged() {
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = TestId;
        rig.lib.queue(1, Reply);
        rig.clock.advance(WindowRig::UntilReadMs + WindowRig::UntilAnnouncedMs); // OnComm starts Timer1
        QVERIFY(Inside(rig.w()).Timer1->isActive());
        rig.clock.advance(WindowRig::ReplyTimerMs - 10);
        QCOMPARE(rig.decoded, 0); // Timer1 runs its full time from OnComm
        rig.clock.advance(20);
        QCOMPARE(rig.decoded, 1);
        QCOMPARE(rig.decodedFrom, Reply);
        QVERIFY(!Inside(rig.w()).Timer1->isActive());
        QCOMPARE(rig.monitor(), StartText + QStringLiteral("接收: \n01 03 02 00 FA 38 07\n"));
        QCOMPARE(Inside(rig.w()).PendingCmd, TestId); // a reply does not reset the pending id
    }

    void pendingZeroOnlyLogs() {
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = CommandId::ReplyOnlyLogged;
        rig.reply(Reply);
        QCOMPARE(rig.decoded, 0);
        QVERIFY(rig.monitor().endsWith(QStringLiteral("接收: \n01 03 02 00 FA 38 07\n")));
    }

    void badTakesAreShownNotDecoded_data() {
        QTest::addColumn<QByteArray>("take");
        QTest::addColumn<QString>("line");
        QTest::newRow("wrong CRC byte")
            << QByteArray::fromHex("01030200FA3808") << "校验错误: 01 03 02 00 FA 38 08";
        QTest::newRow("one stray byte") << QByteArray::fromHex("01") << "校验错误: 01";
        QTest::newRow("two bytes") << QByteArray::fromHex("0103") << "校验错误: 01 03";
        QTest::newRow("two replies in one take")
            << Reply + Reply << "校验错误: 01 03 02 00 FA 38 07 01 03 02 00 FA 38 07";
    }
    void badTakesAreShownNotDecoded() {
        QFETCH(QByteArray, take);
        QFETCH(QString, line);
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = TestId;
        rig.reply(take);
        QCOMPARE(rig.decoded, 0);
        QCOMPARE(rig.monitor(), StartText + line + u'\n');
        QCOMPARE(Inside(rig.w()).oComm->DataLen(), 0); // the take emptied the store
        rig.reply(Reply);                              // the next valid reply is decoded as usual
        QCOMPARE(rig.decoded, 1);
    }

    void exceptionReplyIsLoggedNotDecoded() {
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = TestId;
        rig.reply(QByteArray::fromHex("018302C0F1"));
        QCOMPARE(rig.decoded, 0);
        QVERIFY(rig.monitor().endsWith(QStringLiteral("接收: \n01 83 02 C0 F1\n异常 02: 非法数据地址\n")));
    }

    void replyInTwoBurstsIsProcessedOnce() {
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = TestId;
        rig.lib.queue(1, Reply.left(3));
        rig.clock.advance(50);  // first burst read at t=50
        rig.clock.advance(150); // t=200: its OnComm starts Timer1
        QVERIFY(Inside(rig.w()).Timer1->isActive());
        rig.lib.queue(1, Reply.mid(3));
        rig.clock.advance(50);  // second burst read at t=250, 200 ms after the first
        rig.clock.advance(150); // t=400: the second OnComm restarts Timer1
        rig.clock.advance(290);
        QCOMPARE(rig.decoded, 0);
        rig.clock.advance(20);
        QCOMPARE(rig.decoded, 1);
        QCOMPARE(rig.decodedFrom, Reply);
        rig.clock.advance(1000);
        QCOMPARE(rig.decoded, 1);
    }

    void noReplyAwaitedIgnoresBytes() {
        Rig rig;
        QVERIFY(rig.open());
        Inside(rig.w()).PendingCmd = CommandId::NoReplyAwaited;
        rig.reply(Reply);
        QVERIFY(!Inside(rig.w()).Timer1->isActive());
        QCOMPARE(Inside(rig.w()).oComm->DataLen(), int(Reply.size())); // left in the store for the next take
        QCOMPARE(rig.monitor(), StartText);
        Inside(rig.w()).PendingCmd = TestId;
        rig.reply(Reply); // comes behind the stale bytes: the take fails the check
        QCOMPARE(rig.decoded, 0);
    }

    void accessorsNeverReadTheCrc() {
        Rig rig;
        Inside(rig.w()).RecvBuf = QByteArray::fromHex("01030200FA3807");
        QCOMPARE(rig.w().RecvByte(4).value_or(0), quint8(0xFA));
        QVERIFY(!rig.w().RecvByte(5)); // CRC
        QVERIFY(!rig.w().RecvByte(-1));
        QCOMPARE(rig.w().RecvWord(3).value_or(0), quint16(250));
        QVERIFY(!rig.w().RecvWord(4));
        Inside(rig.w()).RecvBuf = QByteArray::fromHex("0103028000C5B0");
        QCOMPARE(rig.w().RecvInt16(3).value_or(0), qint16(-32768));
        QCOMPARE(rig.w().RecvWord(3).value_or(0), quint16(0x8000));
    }

    // The user has put the caret at the top of a long log; the next line moves it to the end, and
    // the newest line is in view.
    void monitorFollowsNewLines() {
        Rig rig;
        QVERIFY(rig.open());
        QPlainTextEdit* monitor = rig.w().form().txtMonitor;
        rig.w().show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.w()));
        for (int i = 0; i < 100; ++i) // requests go one at a time: the lines a long session leaves
            rig.w().AppendMonitor(QStringLiteral("发送: \r\n01 03 00 28 00 01 04 02"));
        monitor->setFocus();
        monitor->moveCursor(QTextCursor::Start);
        QCOMPARE(monitor->verticalScrollBar()->value(), 0);

        rig.click("Command8");
        QVERIFY(monitor->textCursor().atEnd());
        QCoreApplication::processEvents();
        const QRect view = monitor->viewport()->rect();
        QVERIFY(view.contains(monitor->cursorRect()));
        // The last line of text, above the caret's empty line, is in view too.
        const int lastShown = monitor->cursorForPosition(view.bottomLeft()).blockNumber();
        QVERIFY2(lastShown >= monitor->document()->blockCount() - 2, qPrintable(QString::number(lastShown)));
    }

    void monitorAppendCostDoesNotGrow() {
        // 1,000 appends to a full box cost about what they cost on a small box.
        Rig rig;
        const auto timeBatch = [&] {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 1000; ++i)
                rig.w().AppendMonitor(QStringLiteral("01 03 00 28 00 01 04 02"));
            return timer.nsecsElapsed();
        };
        const qint64 small = timeBatch();
        for (int i = 0; i < 98; ++i)
            timeBatch();
        const qint64 large = timeBatch();
        QVERIFY2(large < small * 5 + 20'000'000,
                 qPrintable(QStringLiteral("%1 vs %2 ns").arg(large).arg(small)));
        QCOMPARE(rig.w().form().txtMonitor->document()->blockCount(), MonitorBox::MaxLines + 1); // full
    }
};

QTEST_MAIN(tst_cycle)
#include "tst_cycle.moc"
