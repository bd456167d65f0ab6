// The module settings frames and the reset and restart buttons, on the scripted serial library with a
// driven clock: whole request frames at station 1, replies decoded into the controls, the 43000 guard
// of bt, and the messages of the list writes and of the reset.
#include "BuildSettings.h"
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QtTest>

namespace {

// Taking ints lets a test put fetched int columns such as high, low and reg straight into the
// braces, which a list of char would refuse as narrowing. The cast keeps only the low eight bits,
// so 0xFF becomes one byte and a larger value would be cut without notice: 0x12C would go in as
// 0x2C.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

} // namespace

// Each test builds a WindowRig of its own, so an unanswered read or a shown message cannot reach
// the next one. The usual path is to set a control, compare the frames that click() returns, feed
// reply(), then look at the control, rig.messages or PendingCmd.
class tst_module_settings : public QObject {
    Q_OBJECT

private slots:
    // The locale is set before the first window is built, because typed texts such as "2.5" and
    // expected ones such as "-0.5" have a decimal point.
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        // The frame of the worked example: the helper above agrees with it.
        QCOMPARE(WithCrc(Bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01})),
                 Bytes({0x01, 0x03, 0x00, 0x28, 0x00, 0x01, 0x04, 0x02}));
    }

    // The afterClick column records a difference between the controls: the station address turns
    // into one space, stop bits and parity are emptied, while baud, ID and temperature keep the
    // old text until the reply is in.
    void readShowsReply_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("before");     // shown before the click
        QTest::addColumn<QString>("afterClick"); // shown while the reply is awaited
        QTest::addColumn<int>("reg");
        QTest::addColumn<QByteArray>("value"); // the reply's two data bytes
        QTest::addColumn<QString>("expected");

        // The high byte of the register address is fixed at 0 in the request, so reg has to fit in
        // one byte. The shown texts go through UTF-8 because one of the expected texts is Chinese.
        auto row = [](const char* name, const char* button, const char* control, const char* before,
                      const char* afterClick, int reg, int high, int low, const QString& expected) {
            QTest::newRow(name) << QString::fromLatin1(button) << QString::fromLatin1(control)
                                << QString::fromUtf8(before) << QString::fromUtf8(afterClick) << reg
                                << Bytes({high, low}) << expected;
        };
        // The two data bytes are high byte first: 0x01 * 256 + 0x2C = 256 + 44 = 300.
        row("station address 01 2C", "Command20", "fhGPRSaddr", "1", " ", 0x1E, 0x01, 0x2C, "300");
        row("station address FF FF", "Command20", "fhGPRSaddr", "1", " ", 0x1E, 0xFF, 0xFF, "65535");
        // The low byte is an index into bt. Index 8 is 43000, which the guard replaces with index
        // 5, 9600.
        row("baud 00 08 becomes 9600", "Command7", "bt", "2400", "2400", 0x1F, 0x00, 0x08, "9600");
        row("baud 00 0B", "Command7", "bt", "2400", "2400", 0x1F, 0x00, 0x0B, "115200");
        // As a whole word 0x0105 would be 261 and match no item; the low byte alone is 5, hence
        // 9600.
        row("baud 01 05: high byte ignored", "Command7", "bt", "2400", "2400", 0x1F, 0x01, 0x05, "9600");
        // 0x0C is 12, one past 115200 at index 11. The click did not empty bt, so the old 2400
        // stays.
        row("baud 00 0C: not an item", "Command7", "bt", "2400", "2400", 0x1F, 0x00, 0x0C, "2400");
        row("stop bits 00 01", "Command65", "usart_stop", "2.0", "", 0x22, 0x00, 0x01, "1.5");
        // The click has already emptied this list, so a code without an item leaves it empty and
        // does not bring back 2.0.
        row("stop bits 00 03: not an item", "Command65", "usart_stop", "2.0", "", 0x22, 0x00, 0x03, "");
        row("parity 01 02: high byte ignored", "Command57", "usart_PS", "ODD", "", 0x23, 0x01, 0x02, "EVEN");
        // 0x80 is 128, or -128 if taken as a signed char; neither may pick an item.
        row("parity 00 80: not an item", "Command57", "usart_PS", "ODD", "", 0x23, 0x00, 0x80, "");
        row("ID 01 2C", "Command58", "random_ID", "7", "7", 0x21, 0x01, 0x2C, "300");
        row("ID FF FF is unsigned", "Command58", "random_ID", "7", "7", 0x21, 0xFF, 0xFF, "65535");
        // The word is signed and counts tenths: 00 FA is 250, shown as 25, and FF FB is -5, shown
        // as -0.5. F8 00 would be -204.8 by that rule, but this one value is shown as an error
        // text.
        row("module temperature F8 00", "Command25", "NtcTemp", "1", "1", 0x20, 0xF8, 0x00, "错误");
        row("module temperature 00 FA", "Command25", "NtcTemp", "1", "1", 0x20, 0x00, 0xFA, "25");
        row("module temperature FF FB", "Command25", "NtcTemp", "1", "1", 0x20, 0xFF, 0xFB, "-0.5");
    }
    void readShowsReply() {
        QFETCH(QString, button);
        QFETCH(QString, control);
        QFETCH(QString, before);
        QFETCH(QString, afterClick);
        QFETCH(int, reg);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        WindowRig rig(WindowRig::Online);
        rig.setText(control, before);
        // A list may not accept a text it has no item for. Without this check an unchanged control
        // further down would prove nothing.
        QCOMPARE(rig.text(control), before);

        // Function 03 with a register count of 1. Comparing with a one-element list also proves
        // that the click sent nothing else.
        QCOMPARE(rig.click(button), QList<QByteArray>{WithCrc(Bytes({0x01, 0x03, 0x00, reg, 0x00, 0x01}))});
        QCOMPARE(rig.text(control), afterClick);

        // The third byte is the count of data bytes. The CRC covers the value too, so the frame is
        // joined before WithCrc is applied.
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02}) + value));
        QCOMPARE(rig.text(control), expected);
        QVERIFY(rig.messages.isEmpty());
    }

    // A reply is shown in the control of the read it answers: a second read clicked before the
    // first is answered waits for that answer, and its own reply goes to its own control.
    void readsHaveTheirOwnIds() {
        WindowRig rig(WindowRig::Online);
        const QString idBefore = rig.text(QStringLiteral("random_ID"));
        QCOMPARE(rig.click(QStringLiteral("Command20")).size(), 1);
        // The empty list means the second read is held back, not lost: it goes out once the first
        // one is answered.
        QVERIFY(rig.click(QStringLiteral("Command58")).isEmpty());
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02, 0x00, 0x07})));
        QCOMPARE(rig.text(QStringLiteral("fhGPRSaddr")), QStringLiteral("7"));
        QCOMPARE(rig.text(QStringLiteral("random_ID")), idBefore);
        // sent() covers the frames since the rig was built, so 2 means that the reply above
        // released the held read.
        QCOMPARE(rig.sent().size(), 2);
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02, 0x01, 0x2C})));
        QCOMPARE(rig.text(QStringLiteral("random_ID")), QStringLiteral("300"));
        QCOMPARE(rig.text(QStringLiteral("fhGPRSaddr")), QStringLiteral("7"));
    }

    void baudListNeverKeeps43000() {
        WindowRig rig(WindowRig::Online);
        QComboBox* bt = rig.w().form().bt;
        // 38400 is the neighbour just above 43000, so a single Down key lands on index 8 with the
        // change signal a user would cause.
        bt->setCurrentIndex(bt->findText(QStringLiteral("38400")));
        QTest::keyClick(bt, Qt::Key_Down); // the user steps onto "43000"
        QCOMPARE(bt->currentIndex(), 5);
        QCOMPARE(bt->currentText(), QStringLiteral("9600"));

        // Reached without a change signal, 43000 is still dropped when bt loses the focus.
        {
            // The inner braces end the blocking before the focus event is sent, so only the change
            // to index 8 goes unnoticed.
            const QSignalBlocker quiet(bt);
            bt->setCurrentIndex(8);
        }
        // Sending the event directly makes the check independent of whether the window really has
        // the focus. sendEvent returns after the event is handled, so the text can be compared at
        // once.
        QFocusEvent focusOut(QEvent::FocusOut);
        QCoreApplication::sendEvent(bt, &focusOut);
        QCOMPARE(bt->currentText(), QStringLiteral("9600"));

        // The counter-check: losing the focus must leave an allowed rate alone.
        bt->setCurrentIndex(bt->findText(QStringLiteral("19200")));
        QCoreApplication::sendEvent(bt, &focusOut);
        QCOMPARE(bt->currentText(), QStringLiteral("19200"));
    }

    // The index itself is the value written, so 115200 at index 11 goes out as 00 0B. Items 0 and
    // 1 have the same text, and only the index can tell them apart.
    void listWriteSendsPickedIndex_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("reg");
        QTest::newRow("baud, first 不支持") << "Command6"
                                            << "bt" << 0 << 0x1F;
        QTest::newRow("baud, second 不支持") << "Command6"
                                             << "bt" << 1 << 0x1F;
        QTest::newRow("baud 9600") << "Command6"
                                   << "bt" << 5 << 0x1F;
        QTest::newRow("baud 115200") << "Command6"
                                     << "bt" << 11 << 0x1F;
        QTest::newRow("stop bits 2.0") << "Command64"
                                       << "usart_stop" << 2 << 0x22;
        QTest::newRow("parity ODD") << "Command60"
                                    << "usart_PS" << 1 << 0x23;
    }
    void listWriteSendsPickedIndex() {
        QFETCH(QString, button);
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, reg);
        WindowRig rig(WindowRig::Online);
        rig.click(QStringLiteral("Command20")); // a read is awaited before the write
        rig.w().findChild<QComboBox*>(list)->setCurrentIndex(index);
        QVERIFY(rig.click(button).isEmpty()); // it waits for the read's answer
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02, 0x00, 0x01})));
        // The first frame sent is the read from Command20, so mid(1) leaves just the write, which
        // the read's answer released.
        QCOMPARE(rig.sent().mid(1), QList<QByteArray>{WithCrc(Bytes({0x01, 0x06, 0x00, reg, 0x00, index}))});
        // The write has had no reply yet, and still PendingCmd is 0: a list write does not
        // register as an awaited read.
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
        QVERIFY(rig.messages.isEmpty());
    }

    void listWriteWithNothingPicked_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("list");
        QTest::newRow("baud") << "Command6"
                              << "bt";
        QTest::newRow("stop bits") << "Command64"
                                   << "usart_stop";
        QTest::newRow("parity") << "Command60"
                                << "usart_PS";
    }
    void listWriteWithNothingPicked() {
        QFETCH(QString, button);
        QFETCH(QString, list);
        WindowRig rig(WindowRig::Online);
        rig.click(QStringLiteral("Command58"));
        const int pending = Inside(rig.w()).PendingCmd;
        // The comparison at the end only means something if a read is really being awaited here.
        QVERIFY(pending != 0);
        // Index -1 is how QComboBox expresses that no item is picked. It must not reach the frame
        // as a value.
        rig.w().findChild<QComboBox*>(list)->setCurrentIndex(-1);

        QVERIFY(rig.click(button).isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("请先选择\r\n"));
        QCOMPARE(rig.messages[0].icon, QMessageBox::NoIcon);
        // A refused write must not disturb the read that is still waiting for its reply.
        QCOMPARE(Inside(rig.w()).PendingCmd, pending);
    }

    // The expected bytes come from rounding to a whole number with ties to even, then dividing by
    // 256: the quotient gives the high byte, the remainder the low one, each cut to eight bits.
    // 300 gives 1 and 44, so 01 2C.
    void stationAddressWrite_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::newRow("1") << "1" << 0x00 << 0x01;
        QTest::newRow("247") << "247" << 0x00 << 0xF7;
        QTest::newRow("300") << "300" << 0x01 << 0x2C;
        QTest::newRow("65535") << "65535" << 0xFF << 0xFF;
        // 65536 / 256 is 256, which is cut to 00, and the remainder is 0.
        QTest::newRow("65536 wraps") << "65536" << 0x00 << 0x00;
        // -1 / 256 is 0 toward zero with remainder -1, so the frame has 00 FF and not the two's
        // complement word FF FF.
        QTest::newRow("-1") << "-1" << 0x00 << 0xFF;
        // -300 / 256 is -1 toward zero (not -2), remainder -44.
        QTest::newRow("-300") << "-300" << 0xFF << 0xD4;
        QTest::newRow("2.5 ties to even") << "2.5" << 0x00 << 0x02;
        QTest::newRow("3.5 ties to even") << "3.5" << 0x00 << 0x04;
        // Rounding comes before the split: 255.5 becomes 256, which carries into the high byte.
        QTest::newRow("255.5 ties to even") << "255.5" << 0x01 << 0x00;
        QTest::newRow("-2.5 ties to even") << "-2.5" << 0x00 << 0xFE;
        QTest::newRow("-3.5 ties to even") << "-3.5" << 0x00 << 0xFC;
        QTest::newRow("blanks around") << " 300 " << 0x01 << 0x2C;
    }
    void stationAddressWrite() {
        QFETCH(QString, text);
        QFETCH(int, high);
        QFETCH(int, low);
        WindowRig rig(WindowRig::Online);
        rig.click(QStringLiteral("Command20"));
        // The answer leaves the line idle, so the write below goes out within the click. It also
        // puts 1 into fhGPRSaddr, so the text under test has to be set after it.
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02, 0x00, 0x01})));
        rig.w().form().fhGPRSaddr->setText(text);
        QCOMPARE(rig.click(QStringLiteral("Command21")),
                 QList<QByteArray>{WithCrc(Bytes({0x01, 0x06, 0x00, 0x1E, high, low}))});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
        QVERIFY(rig.messages.isEmpty());
    }

    // 2147483648 is 2^31, one more than a signed 32-bit number holds. The limit is not the
    // register's range, since 65536 is accepted and wraps.
    void stationAddressWriteRefusesBadText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("beyond 32 bits") << "2147483648";
    }
    void stationAddressWriteRefusesBadText() {
        QFETCH(QString, text);
        WindowRig rig(WindowRig::Online);
        rig.w().form().fhGPRSaddr->setText(text);
        // Bad text sends no frame at all; the user gets one message that names the setting.
        QVERIFY(rig.click(QStringLiteral("Command21")).isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        QVERIFY2(rig.messages[0].text.contains(QStringLiteral("站地址设置")),
                 qPrintable(rig.messages[0].text));
    }

    void resetSendsGuardAndReportsEcho() {
        WindowRig rig(WindowRig::Online);
        // The guard word comes from BuildSettings and is split high byte first, so the test
        // follows the constant when it changes.
        const int high = BuildSettings::ResetGuard >> 8, low = BuildSettings::ResetGuard & 0xFF;
        const QByteArray request = WithCrc(Bytes({0x01, 0x06, 0x01, 0x09, high, low}));
        QCOMPARE(rig.click(QStringLiteral("Command71")), QList<QByteArray>{request});
        rig.reply(request); // the module echoes the write
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("复位成功"));
        QCOMPARE(rig.messages[0].icon, QMessageBox::NoIcon);
    }

    // An exception reply has the function code with its top bit set, 0x06 + 0x80 = 0x86. The
    // second row has the right register and a valid CRC, so only its value differs from the
    // request.
    void resetShowsNothingForOtherReplies_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("exception reply") << WithCrc(Bytes({0x01, 0x86, 0x04}));
        QTest::newRow("another value echoed") << WithCrc(Bytes({0x01, 0x06, 0x01, 0x09, 0x00, 0x01}));
    }
    void resetShowsNothingForOtherReplies() {
        QFETCH(QByteArray, reply);
        WindowRig rig(WindowRig::Online);
        rig.click(QStringLiteral("Command71"));
        rig.reply(reply);
        // Success may be reported only for an exact echo, so neither reply may lead to a message.
        QVERIFY(rig.messages.isEmpty());
        // The reply was taken and logged; it just shows no message.
        QVERIFY(rig.w().form().txtMonitor->toPlainText().contains(
            QString::fromLatin1(reply.toHex(' ').toUpper())));
    }

    void restartSendsGuard() {
        WindowRig rig(WindowRig::Online);
        rig.click(QStringLiteral("Command20"));
        // With the read answered, nothing is queued ahead of the restart, and its frame is the
        // only one the click returns.
        rig.reply(WithCrc(Bytes({0x01, 0x03, 0x02, 0x00, 0x01})));
        const int high = BuildSettings::RestartGuard >> 8, low = BuildSettings::RestartGuard & 0xFF;
        QCOMPARE(rig.click(QStringLiteral("Command72")),
                 QList<QByteArray>{WithCrc(Bytes({0x01, 0x06, 0x00, 0x25, high, low}))});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
    }
};

// The window needs a QApplication, which this macro creates because Qt Widgets is in use.
QTEST_MAIN(tst_module_settings)
#include "tst_module_settings.moc"
