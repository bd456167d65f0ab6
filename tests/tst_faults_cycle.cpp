// Faults on the line as the cycle sees them, on the scripted serial library with a driven clock: a
// flood of garbage, and takes that are not one valid reply. None may be decoded, each is shown as one
// bad take, and none may cost anything of the valid reply that follows.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QtTest>

namespace {
// The worked example: channel 1 reads 250, shown as 25.
const QByteArray Reply = QByteArray::fromHex("01030200FA3807");
const QString ReplyLog = QStringLiteral("接收: \n01 03 02 00 FA 38 07\n");

bool IsFrame(const QByteArray& bytes) {
    return bytes.size() >= 3 && WithCrc(bytes.left(bytes.size() - 2)) == bytes;
}

// A bad take's line: its hex text, cut after 256 bytes with its length.
QString BadTakeLog(const QByteArray& take) {
    QString line = QStringLiteral("校验错误: ") + QString::fromLatin1(take.left(256).toHex(' ').toUpper());
    if (take.size() > 256) line += QStringLiteral(" … (共 %1 字节)").arg(take.size());
    return line + u'\n';
}
} // namespace

class tst_faults_cycle : public QObject {
    Q_OBJECT

    struct Rig : WindowRig {
        Rig() : WindowRig(Online) {
            QLocale::setDefault(QLocale::c());
            click("Command8"); // 读取CH1: PendingCmd 2, CH1 " "
            sent();
        }
        QString ch1() const { return window->form().CH1->text(); }
    };

    // The valid reply after a fault decodes and is logged whole, and only it.
    static void validReplyFollows(Rig& rig) {
        const QString logBefore = rig.monitor();
        rig.reply(Reply);
        QCOMPARE(rig.ch1(), QStringLiteral("25"));
        QCOMPARE(Inside(rig.w()).RecvBuf, Reply);
        QCOMPARE(rig.monitor(), logBefore + ReplyLog);
    }

private slots:
    // A mebibyte of garbage is a line that never goes quiet: the take is cut at the longest reply
    // plus a margin, named once, nothing of it decoded or kept, and the valid reply after it decodes.
    void mebibyteOfGarbageIsALineThatNeverGoesQuiet() {
        Rig rig;
        QByteArray garbage(1 << 20, '\0');
        for (qsizetype i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7 + 3) % 251);
        QVERIFY(!IsFrame(garbage.left(cComm::StoreSize)));
        const QString logBefore = rig.monitor();
        rig.lib.queue(1, garbage);
        // The port is drained within a second; no quiet time within the burst.
        int polls = 0;
        while (!rig.lib.port(1).incoming.isEmpty() && polls < 2000) {
            rig.clock.advance(cComm::PollInterval);
            ++polls;
            QVERIFY(Inside(rig.w()).oComm->DataLen() <= 7 + 256);
        }
        QVERIFY2(polls * cComm::PollInterval <= 1000, qPrintable(QStringLiteral("%1 polls").arg(polls)));
        rig.clock.advance(WindowRig::ReplyCycleMs);
        QCOMPARE(rig.ch1(), QStringLiteral(" "));
        QCOMPARE(rig.monitor(), logBefore + QStringLiteral("线路上一直有数据\n"));
        QVERIFY(rig.lib.port(1).open);
        validReplyFollows(rig);
        QVERIFY(rig.messages.isEmpty());
    }

    void takeThatIsNotOneReply_data() {
        QTest::addColumn<QByteArray>("take");
        QByteArray badCrc = Reply;
        badCrc[6] = char(badCrc[6] ^ 0x01);
        QTest::newRow("noise") << QByteArray::fromHex("5AA5FF0013370042C0FFEE");
        QTest::newRow("one byte") << QByteArray::fromHex("01");
        QTest::newRow("half a frame") << Reply.left(4);
        QTest::newRow("wrong CRC byte") << badCrc;
        QTest::newRow("two replies") << Reply + Reply;
        QTest::newRow("reply and a stray byte") << Reply + QByteArray::fromHex("55");
        QTest::newRow("stray byte and reply") << QByteArray::fromHex("00") + Reply;
        QTest::newRow("reply cut by its CRC") << Reply.left(5);
    }
    void takeThatIsNotOneReply() {
        QFETCH(QByteArray, take);
        QVERIFY(!IsFrame(take));
        Rig rig;
        const QString logBefore = rig.monitor();
        rig.reply(take);
        QCOMPARE(Inside(rig.w()).RecvBuf, take); // taken whole and dropped
        QCOMPARE(rig.ch1(), QStringLiteral(" "));
        QCOMPARE(rig.monitor(), logBefore + BadTakeLog(take));
        validReplyFollows(rig);
        QVERIFY(rig.messages.isEmpty());
    }
};

QTEST_MAIN(tst_faults_cycle)
#include "tst_faults_cycle.moc"
