// Hostile texts in the station address and in every box a write takes its value from: nothing is
// sent, one message says which box holds what cannot be sent, and a 10,000-character text is not
// repeated in it.
#include "WindowRig.h"
#include "ui_frmMain.h"

#include <QPushButton>
#include <QtTest>

namespace {

void HostileTexts() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("number and letters") << QStringLiteral("12abc");
    QTest::newRow("exponent") << QStringLiteral("1e400");
    QTest::newRow("NaN") << QStringLiteral("NaN");
    QTest::newRow("inf") << QStringLiteral("inf");
    QTest::newRow("10,000 digits") << QString(10000, u'9');
    QTest::newRow("10,000 letters") << QString(10000, u'x');
    QTest::newRow("full-width digits") << QStringLiteral("１２");
    QTest::newRow("hex") << QStringLiteral("0x10");
}

// Empty when the messages are one clear message naming what, else what is wrong with them.
QString Unclear(const QList<CapturedMessage>& messages, const QString& what) {
    if (messages.size() != 1) return QStringLiteral("%1 messages").arg(messages.size());
    const QString& text = messages[0].text;
    if (!text.contains(what)) return QStringLiteral("\"%1\" does not name %2").arg(text.left(80), what);
    if (!text.contains(QStringLiteral("未发送")))
        return QStringLiteral("\"%1\" does not say so").arg(text.left(80));
    if (text.size() > 120) return QStringLiteral("%1 characters long").arg(text.size());
    return {};
}

// COM1 open, station 1, and the lists with an item picked, so that their writes get as far as the
// station address.
struct Rig : WindowRig {
    Rig() : WindowRig(Online) {
        for (QComboBox* list : {w().form().bt, w().form().usart_stop, w().form().usart_PS})
            list->setCurrentIndex(1);
    }
};

// Clicks and says what went wrong, if anything.
QString ClickFault(Rig& rig, QPushButton* button, const QString& what) {
    rig.messages.clear();
    const QString sent = rig.click(button).isEmpty() ? QString() : QStringLiteral("sent a frame; ");
    const QString unclear = Unclear(rig.messages, what);
    if (sent.isEmpty() && unclear.isEmpty()) return {};
    return QStringLiteral("%1: %2%3").arg(button->objectName(), sent, unclear);
}

} // namespace

class tst_faults_input : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void stationStopsEveryCommandThatNeedsIt_data() { HostileTexts(); }
    void stationStopsEveryCommandThatNeedsIt() {
        QFETCH(QString, text);
        Rig rig;
        rig.w().form().Slaveaddr->setText(text);
        // Everything but the port panel, the search, CLR, the Reset buttons and the two read-alls that
        // always go to station 00.
        const QStringList noStation = {QStringLiteral("cmdOpenPort"), QStringLiteral("cmdClosePort"),
                                       QStringLiteral("Command1"),    QStringLiteral("Command23"),
                                       QStringLiteral("Command24"),   QStringLiteral("Command56"),
                                       QStringLiteral("Command22"),   QStringLiteral("Command54")};
        QStringList faults;
        const auto buttons = rig.w().findChildren<QPushButton*>();
        QVERIFY(!buttons.isEmpty());
        for (QPushButton* button : buttons) {
            if (noStation.contains(button->objectName())) continue;
            // Values the writes can send: a read before may have cleared them.
            rig.w().form().Command24->click();
            rig.w().form().Command56->click();
            rig.w().form().fhGPRSaddr->setText(QStringLiteral("1"));
            if (const QString fault = ClickFault(rig, button, QStringLiteral("地址")); !fault.isEmpty())
                faults << fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void valueBoxesStopTheirWrites_data() { HostileTexts(); }
    void valueBoxesStopTheirWrites() {
        QFETCH(QString, text);
        Rig rig;
        Ui::frmMain& ui = rig.w().form();
        QLineEdit* const offsets[] = {ui.just1, ui.just2, ui.just3, ui.just4,
                                      ui.just5, ui.just6, ui.just7, ui.just8};
        QPushButton* const offsetSets[] = {ui.Command3,  ui.Command13, ui.Command15, ui.Command17,
                                           ui.Command38, ui.Command37, ui.Command35, ui.Command33};
        QLineEdit* const bValues[] = {ui.Array_type_CH1, ui.Array_type_CH2, ui.Array_type_CH3,
                                      ui.Array_type_CH4, ui.Array_type_CH5, ui.Array_type_CH6,
                                      ui.Array_type_CH7, ui.Array_type_CH8};
        QPushButton* const bValueSets[] = {ui.Command26, ui.Command41, ui.Command43, ui.Command45,
                                           ui.Command47, ui.Command49, ui.Command51, ui.Command53};
        struct Write {
            QLineEdit* box;
            QPushButton* button;
            QString names;
        };
        QList<Write> writes = {{ui.fhGPRSaddr, ui.Command21, QStringLiteral("站地址设置")}};
        for (int n = 0; n < 8; ++n) {
            const QString channel = QStringLiteral("CH%1").arg(n + 1);
            writes << Write{offsets[n], offsetSets[n], channel} << Write{offsets[n], ui.Command19, channel}
                   << Write{bValues[n], bValueSets[n], channel} << Write{bValues[n], ui.Command55, channel};
        }
        QStringList faults;
        for (const Write& write : writes) {
            const QString before = write.box->text();
            write.box->setText(text);
            if (const QString fault = ClickFault(rig, write.button, write.names); !fault.isEmpty())
                faults << write.box->objectName() + u' ' + fault;
            write.box->setText(before);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(tst_faults_input)
#include "tst_faults_input.moc"
