// The language of the texts: the choice from --lang, KRT6080E_LANG and the system's UI language; the
// English translation complete (every text lupdate finds has one, with the same place markers); the
// window in English with its layout unchanged and no text cut off, and in Chinese exactly as before.
#include "WindowRig.h"
#include "translations/Language.h"
#include "ui/main/MonitorBox.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/frmSplash.h"
#include "ui/trend/TrendWindow.h"
#include "ui_frmMain.h"
#include <QMenu>
#include <QMessageBox>
#include <QPainter>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Texts that do not fit their control: "name: text". Hidden controls do not count.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // The question is put relative to root, so a control counts if it would show once root is
        // shown, and the result does not depend on root itself being on screen.
        if (!widget->isVisibleTo(root)) continue;
        // Measured with each widget's own font, since controls in one window can differ in size or
        // face.
        const QFontMetrics metrics = widget->fontMetrics();
        QString text;
        int room = 0;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            text = button->text();
            room = button->width() - 4; // the frame and a pixel of air either side
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            text = check->text();
            room = check->width() - 20; // the box and its gap
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            // One line's width says nothing about a label that wraps or holds line breaks, so
            // those are not judged at all.
            if (label->wordWrap() || label->text().contains(u'\n')) continue;
            text = label->text();
            room = label->contentsRect().width();
        } else if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            // For example, a frame 160 wide gives 148 pixels of room; a visible direct child at x
            // 100 and y 0 lowers that to 90, while a child at y 5 leaves it alone.
            text = frame->title();
            room = frame->width() - 12; // the caption's indent and the line's end
            // A control on the frame's top edge (a Reset button) ends the caption's room.
            for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child->isVisibleTo(root) && child->y() <= 0) room = qMin(room, child->x() - 10);
        } else {
            // Other kinds of widget, combo boxes among them, are not measured, so an empty result
            // says nothing about their texts.
            continue;
        }
        // A text exactly as wide as its room still passes. The entry gives both widths, so a
        // failure shows how many pixels are missing.
        if (!text.isEmpty() && metrics.horizontalAdvance(text) > room)
            cut << QStringLiteral("%1: %2 (%3 > %4 px)")
                       .arg(widget->objectName(), text)
                       .arg(metrics.horizontalAdvance(text))
                       .arg(room);
    }
    return cut;
}

class AnsweredSource : public TrendSource {
public:
    bool requestTemperatures() override { return true; }
};

// One widget's name and place. The defaulted comparison takes both members, so two lists are equal
// only if the same names come in the same order with the same rectangles.
struct Geometry {
    QString name;
    QRect rect;
    bool operator==(const Geometry&) const = default;
};

// Lists root first, then its named descendants in the order findChildren gives. A child's
// rectangle is relative to its parent, so moving a frame changes the frame's entry and not those
// of the controls in it. Widgets without an object name are left out, and a change in them goes
// unnoticed.
QList<Geometry> Layout(QWidget* root) {
    QList<Geometry> layout{{root->objectName(), root->geometry()}};
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty()) layout.append({widget->objectName(), widget->geometry()});
    return layout;
}

} // namespace

// The messages of the translation that lupdate finds unfinished, after gathering the tree's texts
// into a copy of the .ts as the project's own script does; and translations that lost or gained a
// place marker (%1) of their source.
struct TranslationCheck {
    QString error; // the check could not run
    // Entries read "context: source" in the first list and "context: source -> translation" in the
    // second. Both mean something only while error is empty.
    QStringList unfinished, markers;
};

// Copies the .ts to a temporary directory, lets the update script merge the tree's current texts
// into the copy, then reads the result as XML. The project's own .ts is never written, and the
// copy goes with dir on return.
TranslationCheck CheckTranslation() {
    TranslationCheck check;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("krt6080e_en.ts"));
    if (!QFile::copy(QStringLiteral(KRT_SOURCE_DIR "/translations/krt6080e_en.ts"), copy)) {
        check.error = QStringLiteral("cannot copy the .ts");
        return check;
    }
    QProcess lupdate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The script is handed the path of the lupdate tool through this variable; the rest of the
    // environment is passed on as it is.
    env.insert(QStringLiteral("LUPDATE"), QStringLiteral(KRT_LUPDATE));
    lupdate.setProcessEnvironment(env);
    lupdate.start(QStringLiteral(KRT_SOURCE_DIR "/scripts/update-translations"), {copy});
    // The wait also returns false when the script could not be started or runs longer than two
    // minutes. The exit status is tested before the exit code because the code means nothing after
    // a crash.
    if (!lupdate.waitForFinished(120000) || lupdate.exitStatus() != QProcess::NormalExit ||
        lupdate.exitCode() != 0) {
        check.error =
            QStringLiteral("lupdate failed: ") + QString::fromLocal8Bit(lupdate.readAllStandardError());
        return check;
    }
    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly)) {
        check.error = QStringLiteral("cannot read the updated copy");
        return check;
    }
    // Matches a percent sign and a single digit, so "%12" would be found as "%1".
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    // Sorting and removing duplicates makes this a comparison of sets: a translation may reorder
    // or repeat markers. "%2 of %1, %1" gives %1 and %2, the same as "%1: %2".
    const auto markers = [](const QString& text) {
        QStringList found;
        for (const auto& match : marker.globalMatch(text))
            found << match.captured();
        found.sort();
        found.removeDuplicates();
        return found;
    };
    QXmlStreamReader xml(&file);
    // Both outlive a turn of the loop: a context's name comes before its messages and a message's
    // source before its translation, so at a translation they hold the values that belong to it.
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            // Child elements are read as part of the text; by default the reader would raise an
            // error on meeting one.
            source = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == QLatin1String("translation")) {
            // The attribute has to be fetched first, because readElementText moves the reader on
            // to the end tag, where the attributes are gone.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // These entries are kept for texts the sources no longer contain, so they need no
            // translation.
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete")) continue;
            // An empty translation counts as unfinished even without the mark. Markers are
            // compared only for finished entries, so a text lands in at most one of the two lists.
            if (type == QLatin1String("unfinished") || translation.isEmpty())
                check.unfinished << context + QStringLiteral(": ") + source;
            else if (markers(source) != markers(translation))
                check.markers << context + QStringLiteral(": ") + source + QStringLiteral(" -> ") +
                                     translation;
        }
    }
    // Malformed XML also ends the loop, since atEnd turns true on an error. Without this check a
    // file read halfway would look complete.
    if (xml.hasError()) check.error = xml.errorString();
    return check;
}

class tst_language : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function and data row, also after a failed check has left a function
    // early, so English installed by one test cannot leak into the next.
    void cleanup() { InstallLanguage(Language::Chinese); }

    void choice_data() {
        // A QString column cannot hold "no value", hence the dash. The empty string is a case of
        // its own: the option was given without a value.
        QTest::addColumn<QString>("option"); // "-" for none
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<Language>("expected");
        QTest::addColumn<bool>("badOption");
        QTest::addColumn<bool>("badEnvironment");
        const Language zh = Language::Chinese, en = Language::English;
        QTest::newRow("Chinese system")
            << "-"
            << "" << QStringList{"zh-CN", "zh-Hans-CN", "zh"} << zh << false << false;
        QTest::newRow("Taiwan") << "-"
                                << "" << QStringList{"zh-TW", "zh-Hant-TW"} << zh << false << false;
        QTest::newRow("C locale") << "-"
                                  << "" << QStringList{"C"} << zh << false << false;
        QTest::newRow("POSIX") << "-"
                               << "" << QStringList{"POSIX"} << zh << false << false;
        QTest::newRow("nothing known") << "-"
                                       << "" << QStringList{} << zh << false << false;
        QTest::newRow("US English") << "-"
                                    << "" << QStringList{"en-US", "en"} << en << false << false;
        QTest::newRow("German") << "-"
                                << "" << QStringList{"de-DE", "de"} << en << false << false;
        // The first entry of the list decides; a Chinese entry further down does not bring
        // Chinese.
        QTest::newRow("German first, Chinese second")
            << "-"
            << "" << QStringList{"de-DE", "zh-CN"} << en << false << false;
        QTest::newRow("variable over system") << "-"
                                              << "zh" << QStringList{"en-US"} << zh << false << false;
        QTest::newRow("variable, any case") << "-"
                                            << "EN" << QStringList{"zh-CN"} << en << false << false;
        QTest::newRow("option over variable") << "zh"
                                              << "en" << QStringList{"en-US"} << zh << false << false;
        QTest::newRow("option over system") << "en"
                                            << "" << QStringList{"C"} << en << false << false;
        // An unknown value is reported and then passed over: the choice goes on to the system's
        // list, here en-US, and gives English.
        QTest::newRow("bad variable: system") << "-"
                                              << "fr" << QStringList{"en-US"} << en << false << true;
        QTest::newRow("bad option") << "de"
                                    << "" << QStringList{"zh-CN"} << zh << true << false;
        // A bad option falls back one step at a time: the variable is asked before the system, so
        // "en" wins over zh-CN while badOption is still reported.
        QTest::newRow("option without value") << ""
                                              << "en" << QStringList{"zh-CN"} << en << true << false;
    }
    void choice() {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QStringList, uiLanguages);
        QFETCH(Language, expected);
        const auto choice = ChooseLanguage(
            option == QLatin1String("-") ? std::nullopt : std::optional(option), environment, uiLanguages);
        QCOMPARE(choice.language, expected);
        QFETCH(bool, badOption);
        QFETCH(bool, badEnvironment);
        QCOMPARE(choice.badOption.has_value(), badOption);
        QCOMPARE(choice.badEnvironment.has_value(), badEnvironment);
    }

    void optionIsTakenFromTheArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("value"); // "-" for none
        QTest::newRow("none") << QStringList{"read", "temps"} << QStringList{"read", "temps"} << "-";
        QTest::newRow("two words") << QStringList{"--lang", "en", "--port", "COM1"}
                                   << QStringList{"--port", "COM1"} << "en";
        QTest::newRow("with =") << QStringList{"ports", "--lang=zh"} << QStringList{"ports"} << "zh";
        // Both spellings are taken out wherever they stand, and the later value wins, here "en"
        // over "zh".
        QTest::newRow("last counts") << QStringList{"--lang=zh", "ports", "--lang", "en"}
                                     << QStringList{"ports"} << "en";
        // The option without a value yields an empty string, not nothing; choice() expects that to
        // be reported as a bad option.
        QTest::newRow("no value") << QStringList{"ports", "--lang"} << QStringList{"ports"} << "";
    }
    void optionIsTakenFromTheArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, left);
        QFETCH(QString, value);
        // The call changes the list it is given, so the comparison below checks what is left in
        // arguments after the option has been removed.
        const auto taken = TakeLanguageOption(arguments);
        QCOMPARE(arguments, left);
        QCOMPARE(taken.has_value(), value != QLatin1String("-"));
        // Reached only if presence matched the row, so the value is skipped just for the rows
        // marked with a dash.
        if (taken) QCOMPARE(*taken, value);
    }

    // Every text the code and the forms hold has its English, with the same place markers.
    void everyTextIsTranslated() {
        // The error is checked first: when the check could not run both lists are empty, and the
        // later checks would pass without having looked at anything.
        const TranslationCheck check = CheckTranslation();
        QVERIFY2(check.error.isEmpty(), qPrintable(check.error));
        QVERIFY2(
            check.unfinished.isEmpty(),
            qPrintable(QStringLiteral("untranslated (cmake --build build --target update_translations, then "
                                      "translate in translations/krt6080e_en.ts):\n") +
                       check.unfinished.join(u'\n')));
        QVERIFY2(check.markers.isEmpty(), qPrintable(check.markers.join(u'\n')));
    }

    // English in the window: its texts, its messages and the monitor's lines; every control where it
    // was, every text within its control.
    void windowInEnglish() {
        PrepareApplication(*qApp); // the fonts as the program sets them
        // What the English window is compared with is copied out here, because the Chinese window
        // is destroyed at the end of the inner block.
        QList<Geometry> chinese;
        qreal chineseSize = 0;
        {
            WindowRig rig;
            rig.w().show();
            chinese = Layout(&rig.w());
            QCOMPARE(rig.w().form().Command8->text(), QStringLiteral("读取CH1"));
            QCOMPARE(rig.w().form().Command8->font().family(), QStringLiteral("宋体"));
            chineseSize = rig.w().form().Command8->font().pointSizeF();
            QCOMPARE(CutTexts(&rig.w()), QStringList());
        }
        // The switch comes between the two windows, so the second one is built in English from the
        // start. A window that is already open while the language changes is not covered.
        InstallLanguage(Language::English);
        WindowRig rig;
        rig.w().show();
        const Ui::frmMain& ui = rig.w().form();
        // The system's UI face at the laid-out sizes, on every control (none keeps the Song face).
        const QString uiFace = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
        // The face may change with the language but the point size may not.
        QCOMPARE(ui.Command8->font().pointSizeF(), chineseSize);
        // Both sides go through QFontInfo, which gives the family really in use, so an alias and
        // the font it resolves to compare as equal.
        for (QWidget* widget : rig.w().findChildren<QWidget*>())
            QVERIFY2(
                QFontInfo(widget->font()).family() == uiFace,
                qPrintable(widget->objectName() + QLatin1Char(' ') + QFontInfo(widget->font()).family()));
        QVERIFY(rig.w().windowTitle().startsWith(
            QStringLiteral("KRT6080E Thermistor Transmitter Commissioning Tool ")));
        QCOMPARE(ui.Command8->text(), QStringLiteral("Read CH1"));
        QCOMPARE(ui.Frame3->title(), QStringLiteral("Temperature (℃)"));
        QCOMPARE(ui.Frame15->title(), QStringLiteral("Station"));
        QCOMPARE(ui.bt->itemText(0), QStringLiteral("not supported"));
        QCOMPARE(ui.Combt->itemText(5), QStringLiteral("9600")); // numbers as they are
        QVERIFY(ui.txtMonitor->toPlainText().startsWith(
            QStringLiteral("This tool does not support 43000 baud\n")));
        // Compares every named widget and the window itself, so a control that moved or grew by
        // one pixel fails the test.
        QCOMPARE(Layout(&rig.w()), chinese);
        QVERIFY2(CutTexts(&rig.w()).isEmpty(), qPrintable(CutTexts(&rig.w()).join(QLatin1Char('\n'))));

        rig.click("Command8"); // the port is closed
        // value(0) gives a default entry if no message was recorded, so the comparison fails
        // instead of reading past the end of the list.
        QCOMPARE(rig.messages.value(0).text, QStringLiteral("Port not open!"));
        QVERIFY(rig.open());
        rig.click("Command8");
        // Station 01, then function 03 with its high bit set to mark an exception (83), the code
        // 02 and two checksum bytes. The monitor must turn the code into its English text.
        rig.reply(QByteArray::fromHex("018302C0F1")); // an exception reply, code 02
        QVERIFY2(rig.monitor().contains(QStringLiteral("Sent: \n00 03 00 28 00 01")),
                 qPrintable(rig.monitor()));
        QVERIFY2(rig.monitor().contains(QStringLiteral("Exception 02: Illegal data address")),
                 qPrintable(rig.monitor()));
    }
};
// Widgets need a QApplication. This macro creates it before the tests run, and windowInEnglish
// reaches it through qApp.
QTEST_MAIN(tst_language)
#include "tst_language.moc"
