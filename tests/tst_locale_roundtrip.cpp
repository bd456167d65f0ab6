// What the window shows in a value box it accepts back, in every test locale: a register word read
// into a box and sent with the box's set button (and with set-all) goes out as the same word. The
// locale is the C library's and the default QLocale at once, as on a contributor's machine.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <clocale>
#include <string>

namespace {

struct ValueBox {
    QString box, read, set;
    quint16 reg;
};

struct BoxGroup {
    const char* name;
    QList<ValueBox> boxes;
    QString readAll, setAll; // empty: the group has none
};

BoxGroup Channels(const char* name, const char* box, const QStringList& reads, const QStringList& sets,
                  quint16 firstReg, const char* readAll, const char* setAll) {
    BoxGroup group{name, {}, QString::fromLatin1(readAll), QString::fromLatin1(setAll)};
    for (int n = 0; n < 8; ++n)
        group.boxes.append({QString::fromLatin1(box).arg(n + 1), reads[n], sets[n], quint16(firstReg + n)});
    return group;
}

const QList<BoxGroup>& Groups() {
    static const QList<BoxGroup> groups = {
        Channels("offset", "just%1",
                 {"Command2", "Command14", "Command16", "Command18", "Command39", "Command36", "Command34",
                  "Command32"},
                 {"Command3", "Command13", "Command15", "Command17", "Command38", "Command37", "Command35",
                  "Command33"},
                 0x01F4, "Command22", "Command19"),
        Channels("B value", "Array_type_CH%1",
                 {"Command27", "Command40", "Command42", "Command44", "Command46", "Command48", "Command50",
                  "Command52"},
                 {"Command26", "Command41", "Command43", "Command45", "Command47", "Command49", "Command51",
                  "Command53"},
                 0x0258, "Command54", "Command55"),
        {"station address", {{"fhGPRSaddr", "Command20", "Command21", 0x001E}}, {}, {}},
    };
    return groups;
}
enum GroupIndex { Offset, BValue, StationAddress };

// The C library's locale and the default QLocale set to one locale for a scope.
class LocaleScope {
public:
    explicit LocaleScope(const QString& name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        const QByteArray cName = name == u"C" ? QByteArray("C") : name.toLatin1() + ".UTF-8";
        installed_ = std::setlocale(LC_ALL, cName.constData()) != nullptr;
        QLocale::setDefault(QLocale(name));
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, saved_.c_str());
        QLocale::setDefault(savedDefault_);
    }
    bool installed() const { return installed_; }

private:
    std::string saved_;
    QLocale savedDefault_;
    bool installed_ = false;
};

} // namespace

class tst_locale_roundtrip : public QObject {
    Q_OBJECT
private slots:
    void shownValueIsAcceptedBack_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("group");
        QTest::addColumn<quint16>("word");
        QTest::addColumn<QString>("shownInC"); // the locale's decimal separator in place of the point
        const struct {
            GroupIndex group;
            quint16 word;
            const char* shown;
        } values[] = {
            {Offset, 0xFF6A, "-1.5"},     {Offset, 0x8000, "-327.68"},
            {Offset, 0xFFFF, "-0.01"},    {Offset, 0x7FFF, "327.67"},
            {Offset, 5, "0.05"},          {BValue, 3950, "3950"},
            {BValue, 0x7FFF, "32767"},    {BValue, 0, "0"},
            {StationAddress, 300, "300"}, {StationAddress, 0xFFFF, "65535"},
        };
        for (const char* locale : {"C", "zh_CN", "de_DE", "sv_SE"})
            for (const auto& value : values)
                QTest::addRow("%s: %s %s", locale, Groups()[value.group].name, value.shown)
                    << QString::fromLatin1(locale) << int(value.group) << value.word
                    << QString::fromLatin1(value.shown);
    }
    void shownValueIsAcceptedBack() {
        QFETCH(QString, locale);
        QFETCH(int, group);
        QFETCH(quint16, word);
        QFETCH(QString, shownInC);
        LocaleScope scope(locale);
        if (!scope.installed())
            QSKIP(qPrintable(locale + " is not installed (scripts/install-deps --locale makes it)"));
        const BoxGroup& boxes = Groups()[group];
        const QString shown = QString(shownInC).replace(u'.', QLocale().decimalPoint());
        WindowRig rig(WindowRig::Online);

        for (const ValueBox& value : boxes.boxes) {
            rig.click(value.read);
            rig.reply(Framed("010302" + Words({word})));
            QCOMPARE(rig.text(value.box), shown);
            const QByteArray write = Framed("0106" + Words({value.reg, word}));
            QCOMPARE(rig.click(value.set), QList<QByteArray>{write});
            rig.reply(write);             // the echo: the next request goes out at once
            if (shown.startsWith(u'-')) { // typed with the minus sign some locales write
                rig.setText(value.box, QString(shown).replace(0, 1, u'\u2212'));
                QCOMPARE(rig.click(value.set), QList<QByteArray>{write});
                rig.reply(write);
            }
        }
        if (!boxes.readAll.isEmpty()) {
            const QByteArray words = Words({word}).repeated(8);
            rig.click(boxes.readAll);
            rig.reply(Framed("000310" + words));
            for (const ValueBox& value : boxes.boxes)
                QCOMPARE(rig.text(value.box), shown);
            QCOMPARE(rig.click(boxes.setAll),
                     QList<QByteArray>{Framed("0110" + Words({boxes.boxes[0].reg, 8}) + "10" + words)});
        }
        QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.value(0).text));
    }
};

QTEST_MAIN(tst_locale_roundtrip)
#include "tst_locale_roundtrip.moc"
