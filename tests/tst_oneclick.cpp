// One click must not wipe a module: a write of offsets or B values the user neither read from the
// module nor typed asks first and names them; the first write or restart at station 0, which every
// module on the line takes, asks once a run; and a garbled take after a request to station 0 says
// that several modules seem to answer.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "ui_frmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

struct FrameUnderTest {
    const char* name;
    QStringList boxes, readButtons, setButtons;
    QString readAll, setAll, reset;
    QByteArray readAllRequest; // the read-all's frame, always to station 00
    QByteArray setAllZeros;    // set-all from station 1 with every box at 0
};

const FrameUnderTest Frames[] = {
    {"offsets",
     {"just1", "just2", "just3", "just4", "just5", "just6", "just7", "just8"},
     {"Command2", "Command14", "Command16", "Command18", "Command39", "Command36", "Command34", "Command32"},
     {"Command3", "Command13", "Command15", "Command17", "Command38", "Command37", "Command35", "Command33"},
     "Command22",
     "Command19",
     "Command24",
     Framed("000301F40008"),
     Framed("011001F4000810" + QByteArray(32, '0'))},
    {"B values",
     {"Array_type_CH1", "Array_type_CH2", "Array_type_CH3", "Array_type_CH4", "Array_type_CH5",
      "Array_type_CH6", "Array_type_CH7", "Array_type_CH8"},
     {"Command27", "Command40", "Command42", "Command44", "Command46", "Command48", "Command50", "Command52"},
     {"Command26", "Command41", "Command43", "Command45", "Command47", "Command49", "Command51", "Command53"},
     "Command54",
     "Command55",
     "Command56",
     Framed("000302580008"),
     Framed("01100258000810" + QByteArray(32, '0'))},
};

// The user's typing: what textEdited reports, unlike a program's setText.
void Type(QLineEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClicks(box, text);
}

// The reply of a module at station 1 to a read of eight registers, every word 0.
QByteArray EightZeros() {
    return Framed("010310" + QByteArray(32, '0'));
}

} // namespace

class tst_oneclick : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    // Which channels the question names before the click writes, and that "no" sends nothing and
    // leaves the boxes, "yes" sends what the click always sent.
    void unknownValuesAskFirst_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("before"); // what the user did since the window opened
        QTest::addColumn<int>("channel");    // the set button pressed; 0: set all
        QTest::addColumn<QList<int>>("named");
        for (int f = 0; f < 2; ++f) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", Frames[f].name, name) << f;
            };
            row("fresh window, set all") << "" << 0 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
            row("fresh window, set CH5") << "" << 5 << QList<int>{5};
            row("CH3 typed, set all") << "type 3" << 0 << QList<int>{1, 2, 4, 5, 6, 7, 8};
            row("CH3 typed, set CH3") << "type 3" << 3 << QList<int>{};
            row("CH2 read, set CH2") << "read 2" << 2 << QList<int>{};
            row("CH2 read, set CH4") << "read 2" << 4 << QList<int>{4};
            row("all read, set all") << "read all" << 0 << QList<int>{};
            row("Reset, set all") << "reset" << 0 << QList<int>{};
        }
    }
    void unknownValuesAskFirst() {
        QFETCH(int, frame);
        QFETCH(QString, before);
        QFETCH(int, channel);
        QFETCH(QList<int>, named);
        const FrameUnderTest& f = Frames[frame];
        WindowRig rig(WindowRig::Online);
        if (before == "type 3") Type(rig.box(f.boxes[2]), QStringLiteral("0"));
        if (before == "read 2") {
            rig.click(f.readButtons[1]);
            rig.reply(Framed("01030200"
                             "00"));
        }
        if (before == "read all") {
            QCOMPARE(rig.click(f.readAll), QList<QByteArray>{f.readAllRequest});
            rig.reply(EightZeros());
        }
        if (before == "reset") rig.click(f.reset);
        rig.sent();
        // Every box holds 0 now (3950 after the B values' Reset), so the written bytes are known.
        const QStringList boxes = rig.texts(f.boxes);
        const QString button = channel ? f.setButtons[channel - 1] : f.setAll;

        rig.answer = false;
        const QList<QByteArray> declined = rig.click(button);
        QCOMPARE(rig.questions.size(), named.isEmpty() ? 0 : 1);
        if (!named.isEmpty()) {
            const QString& question = rig.questions[0].text;
            for (int ch = 1; ch <= 8; ++ch)
                QVERIFY2(question.contains(QStringLiteral("CH%1 = 0").arg(ch)) == named.contains(ch),
                         qPrintable(question));
            QVERIFY(declined.isEmpty());
            QCOMPARE(rig.texts(f.boxes), boxes);
            rig.answer = true;
        } else {
            rig.answer = true;
            QCOMPARE(declined.size(), 1);
            rig.sent();
        }
        const QList<QByteArray> written = named.isEmpty() ? declined : rig.click(button);
        QCOMPARE(written.size(), 1);
        if (!channel && before != "reset") QCOMPARE(written[0], f.setAllZeros);
        if (!channel) QCOMPARE(written[0].left(7), f.setAllZeros.left(7));
        if (channel) QCOMPARE(quint8(written[0][1]), quint8(0x06));
        QCOMPARE(rig.texts(f.boxes), boxes);
    }

    // Station 0 (also 256, whose low byte is 0): the first write or restart asks, "no" sends
    // nothing and asks again next time, "yes" is not asked again in the run; reads never ask.
    void broadcastWriteAsksOnce_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("asks");
        QTest::newRow("station 0") << "0" << true;
        QTest::newRow("station 256") << "256" << true;
        QTest::newRow("station 1") << "1" << false;
    }
    void broadcastWriteAsksOnce() {
        QFETCH(QString, station);
        QFETCH(bool, asks);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        // Each request has its time-out and the quiet the line owes after it before the next click: a
        // click while the line is busy is queued.
        const int timeout = 2100;
        QCOMPARE(rig.click("Command20").size(), 1); // read the station address
        QVERIFY(rig.questions.isEmpty());
        rig.clock.advance(timeout);

        rig.answer = false;
        const QList<QByteArray> declined = rig.click("Command72"); // restart
        QCOMPARE(rig.questions.size(), asks ? 1 : 0);
        QCOMPARE(declined.size(), asks ? 0 : 1);
        rig.clock.advance(timeout);
        if (asks) {
            const QString& question = rig.questions[0].text;
            QVERIFY2(question.contains(QStringLiteral("重启模块")) &&
                         question.contains(QStringLiteral("每一个模块")),
                     qPrintable(question));
            rig.answer = true;
            QCOMPARE(rig.click("Command72").size(), 1);
            QCOMPARE(rig.questions.size(), 2);
            rig.clock.advance(timeout);
        }
        rig.answer = false; // not asked again: the answer does not matter
        rig.w().form().fhGPRSaddr->setText(QStringLiteral("7"));
        const QList<QByteArray> written = rig.click("Command21");
        QCOMPARE(written.size(), 1);
        QCOMPARE(quint8(written[0][0]), quint8(station == "1" ? 1 : 0));
        QCOMPARE(rig.questions.size(), asks ? 2 : 0);
    }

    // Replies of several modules overlap on the line: a garbled take after a request to station 0
    // says so; after a request to one station it is only the bad take.
    void collidingRepliesAreNamed_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("broadcast");
        QTest::newRow("offsets read all, always to station 0") << "Command22" << true;
        QTest::newRow("B values read all, always to station 0") << "Command54" << true;
        QTest::newRow("CH1 offset read at station 1") << "Command2" << false;
    }
    void collidingRepliesAreNamed() {
        QFETCH(QString, button);
        QFETCH(bool, broadcast);
        WindowRig rig(WindowRig::Online);
        QCOMPARE(rig.click(button).size(), 1);
        // Two modules' replies at once: the line holds the AND of their bits.
        const QByteArray first = Framed("0103100064" + QByteArray(28, '0')),
                         second = Framed("0503100F6E" + QByteArray(28, '1'));
        QByteArray take(first.size(), '\0');
        for (qsizetype i = 0; i < take.size(); ++i)
            take[i] = char(first[i] & second[i]);
        QVERIFY(ModbusCrc(take.left(take.size() - 2)) !=
                quint16(quint8(take[take.size() - 2]) | quint8(take[take.size() - 1]) << 8));
        rig.reply(take);
        const QString monitor = rig.monitor();
        QVERIFY2(monitor.contains(QStringLiteral("校验错误")), qPrintable(monitor));
        QCOMPARE(monitor.contains(QStringLiteral("多个模块同时应答")), broadcast);
    }
};

QTEST_MAIN(tst_oneclick)
#include "tst_oneclick.moc"
