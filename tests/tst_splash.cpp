// The splash on a driven clock: the main window at the 15th tick, the close at the 20th, a click on
// the picture that ends it all early, and the maker's link with its colours and its open request.
#include "BuildSettings.h"
#include "VirtualClock.h"
#include "WindowRig.h"
#include "translations/Language.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/Module1.h"
#include "ui/splash/frmSplash.h"
#include "ui_frmSplash.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

namespace {

// Filled by the callback that SplashRig hands to the splash, so a click on the link leaves its
// three arguments here to be compared and nothing is launched.
struct OpenRequest {
    QString document, directory;
    qint32 showCommand;
};

// A splash as the program starts it, shown and active, whose main window is a scripted one.
struct SplashRig {
    // Members are destroyed in reverse order. The clock comes first because the splash holds a
    // pointer to it and must be gone before it.
    VirtualClock clock;
    // Counted apart from main, since a second call would replace the window there and leave no
    // other trace of having happened.
    int mainWindowsMade = 0;
    std::unique_ptr<WindowRig> main;
    QList<OpenRequest> opened;
    // Declared last and so destroyed first, while the clock and the members its callbacks write to
    // still exist.
    std::unique_ptr<frmSplash> splash;

    SplashRig() {
        // The flag outlives a rig, and a run past the 15th tick leaves it false, so every rig sets
        // it again before the splash is made.
        SplashRunning = true;
        splash = std::make_unique<frmSplash>(
            frmSplashEnv{&clock,
                         [this] {
                             ++mainWindowsMade;
                             main = std::make_unique<WindowRig>();
                             // The rig keeps ownership of the main window; the splash gets a bare
                             // pointer that stays valid as long as the rig does.
                             return static_cast<QWidget*>(main->window.get());
                         },
                         [this](const QString& document, const QString& directory, qint32 show) {
                             opened.append({document, directory, show});
                         }});
        splash->show();
        splash->activateWindow();
    }
    // One tick is 100 ms of driven time: ticks(14) advances the clock by 1400 ms, and no real time
    // has to pass.
    void ticks(int count) { clock.advance(count * 100); }
    // main is null until the splash asks for its window, so the pointer is tested before the
    // visibility.
    bool mainShown() const { return main && main->window->isVisible(); }
};

// The available geometry leaves out areas the desktop reserves, such as a task bar, so this centre
// can differ from that of the whole screen.
QPoint CentreOfFreeArea(const QWidget* window) {
    return window->screen()->availableGeometry().center();
}

} // namespace

class tst_splash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void applicationSetup();
    void englishLooks();
    void window();
    void ticksShowMainThenClose();
    void clicks_data();
    void clicks();
    void clickBeforeMainWindowEndsProgram();
    void reactivationAfterMainWindowStopsTimer();
    void linkColourFollowsMouse();
};

// The splash is drawn as the program draws it.
void tst_splash::initTestCase() {
    // Runs once, before every other slot. The later tests expect Chinese texts, which is why
    // englishLooks has to install Chinese again at its end.
    InstallLanguage(Language::Chinese);
    PrepareApplication(*qApp);
}

void tst_splash::applicationSetup() {
    // 宋体 is drawn with the first installed face of the list; here the Song face that has ℃.
    if (QFontDatabase::families().contains(QStringLiteral("AR PL SungtiL GB")) &&
        !QFontDatabase::families().contains(QStringLiteral("SimSun")))
        QCOMPARE(QFontInfo(QFont(QStringLiteral("宋体"))).family(), QStringLiteral("AR PL SungtiL GB"));

    // The test gives the button no text of its own, so the Chinese caption shows that the
    // application's set-up reaches Qt's standard buttons.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));

    const QImage icon = QApplication::windowIcon().pixmap(32).toImage();
    QVERIFY(!icon.isNull());
    // An icon that loaded but was fully transparent would pass the null check; this one looks for
    // something drawn.
    QVERIFY(icon.pixelColor(16, 20).alpha() > 0); // the thermometer in the middle

    // A frame's line runs through its caption's height, not below it.
    QGroupBox frame(QStringLiteral("通迅口"));
    frame.resize(200, 60);
    const QImage drawn = frame.grab().toImage();
    // Column 150 lies to the right of the short caption, so going down from here the first pixel
    // of another colour belongs to the frame's line.
    const QColor background = drawn.pixelColor(150, 0); // above the frame
    int line = 0;
    // The height bound ends the scan if the column holds no line at all. The result is then the
    // full image height, which fails the check below.
    while (line < drawn.height() && drawn.pixelColor(150, line) == background)
        ++line;
    QVERIFY2(line < frame.fontMetrics().height(), qPrintable(QString::number(line)));
}

// Under English: the system's UI face for the splash and its picture's line; a message box wide
// enough that the title bar shows the program's name whole.
void tst_splash::englishLooks() {
    InstallLanguage(Language::English);
    // QFontInfo gives the face really used after font matching. Both sides go through it, so an
    // alias for the system font can't make them differ.
    const QString uiFace = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    QCOMPARE(WindowFontFamily(), uiFace);
    {
        // The inner scope destroys this splash before the language is switched back, so it lives
        // under English only.
        SplashRig rig;
        QCOMPARE(QFontInfo(rig.splash->ui->Label1->font()).family(), uiFace);
        QCOMPARE(rig.splash->ui->Label1->font().pointSizeF(), 9.0);
    }
    QMessageBox box(QMessageBox::Information, QStringLiteral("krt6080e"), QStringLiteral("Port not open!"),
                    QMessageBox::Ok);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The message itself is short and would not widen the box, so the width must come from the
    // title: its text measured in the box's font, plus 160 pixels.
    QVERIFY2(box.width() >= box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160,
             qPrintable(QString::number(box.width())));
    box.close();
    InstallLanguage(Language::Chinese);
    QCOMPARE(WindowFontFamily(), QStringLiteral("宋体"));
}

void tst_splash::window() {
    SplashRig rig;
    frmSplash& s = *rig.splash;
    // The position is compared only after the window is exposed, because the window system may
    // still move or frame it until then.
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(s.size(), QSize(801, 712));
    QCOMPARE(s.windowType(), Qt::SplashScreen);
    QVERIFY(s.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(s.frameGeometry().center(), CentreOfFreeArea(&s));
    QCOMPARE(s.ui->Frame1->title(), QStringLiteral("版权信息"));
    QCOMPARE(s.ui->Frame1->geometry(), QRect(0, 642, 802, 67));
    QCOMPARE(s.ui->Label1->text(),
             QStringLiteral("KRT6080E 温度变送模块调试软件 宁川市岚峰电子科技有限公司 V1.0"));
    QCOMPARE(s.ui->Label1->font().pointSizeF(), 9.0);

    const QLabel* link = s.ui->labURL;
    QCOMPARE(link->text(), QLatin1String(BuildSettings::MakerUrl));
    QCOMPARE(link->font().pointSizeF(), 9.0);
    QVERIFY(link->alignment().testFlag(Qt::AlignRight));
    // The label is exactly as large as its text needs, so its width follows the font and can't be
    // a fixed number here.
    QCOMPARE(link->size(), link->sizeHint());
    // QRect::right() is left + width - 1, so a laid-out left of 346 and width of 144 give 489. A
    // change of width must therefore move the left edge.
    QCOMPARE(link->geometry().right(), 346 + 144 - 1); // the laid-out right edge stays
    QCOMPARE(link->palette().color(QPalette::WindowText), s.palette().color(QPalette::WindowText));

    // The picture is drawn: not one flat colour.
    const QImage picture = s.grab(QRect(0, 0, 801, 640)).toImage();
    // The grabbed part ends at row 639, above Frame1, which starts at 642, so the frame can't
    // supply the difference in colour.
    QVERIFY(picture.pixelColor(20, 20) != picture.pixelColor(400, 400));
}

void tst_splash::ticksShowMainThenClose() {
    SplashRig rig;
    // The timer is looked at only once the window is active, as activation is what the splash's
    // timer depends on.
    QVERIFY(QTest::qWaitForWindowActive(rig.splash.get()));
    QVERIFY(rig.splash->Timer1->isActive());

    // The counts add up through the test: 14, then 15 for the main window, 19 with the splash
    // still there, and 20 for the close.
    rig.ticks(14);
    QCOMPARE(rig.mainWindowsMade, 0);
    QVERIFY(SplashRunning);

    rig.ticks(1);
    QCOMPARE(rig.mainWindowsMade, 1);
    QVERIFY(!SplashRunning);
    QVERIFY(rig.mainShown());
    // The main window must take the activation although the splash is still visible for five more
    // ticks.
    QVERIFY(QTest::qWaitForWindowActive(rig.main->window.get()));
    QCOMPARE(rig.main->window->frameGeometry().center(), CentreOfFreeArea(rig.main->window.get()));
    QVERIFY(rig.splash->isVisible());

    rig.ticks(4);
    QVERIFY(rig.splash->isVisible());
    rig.ticks(1);
    QVERIFY(!rig.splash->isVisible());
    QVERIFY(!rig.splash->Timer1->isActive());
    QCOMPARE(rig.splash->SplashTicks, 0);

    // The count is back at 0, so a timer still running would make a second main window after 15 of
    // these 50 ticks.
    rig.ticks(50);
    QCOMPARE(rig.mainWindowsMade, 1);
    QVERIFY(rig.mainShown());
}

// The target is an object name, and the point is in that widget's own coordinates, not the
// splash's.
void tst_splash::clicks_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("opensLink");
    QTest::newRow("picture") << "frmSplash" << QPoint(400, 300) << true << false;
    QTest::newRow("frame") << "Frame1" << QPoint(700, 40) << false << false;
    QTest::newRow("product line") << "Label1" << QPoint(20, 8) << false << false;
    QTest::newRow("link") << "labURL" << QPoint(4, 4) << false << true;
}

void tst_splash::clicks() {
    QFETCH(QString, target);
    QFETCH(QPoint, at);
    QFETCH(bool, closes);
    QFETCH(bool, opensLink);
    SplashRig rig;
    QVERIFY(QTest::qWaitForWindowActive(rig.splash.get()));
    rig.ticks(5);

    // findChild looks at descendants only, so the splash itself, which carries the picture, has to
    // be matched by name first.
    QWidget* widget =
        target == rig.splash->objectName() ? rig.splash.get() : rig.splash->findChild<QWidget*>(target);
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QCOMPARE(rig.splash->isVisible(), !closes);
    QCOMPARE(rig.splash->Timer1->isActive(), !closes);
    if (opensLink) {
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.opened[0].document, QLatin1String(BuildSettings::MakerUrl));
        QCOMPARE(rig.opened[0].directory, QString());
        QCOMPARE(rig.opened[0].showCommand, 4);
    } else {
        QVERIFY(rig.opened.isEmpty());
    }

    // With the 5 ticks before the click this reaches the 15th, where the main window appears
    // unless the click has closed the splash.
    rig.ticks(10);
    QCOMPARE(rig.mainWindowsMade, closes ? 0 : 1);
    // This is the 20th tick in all, so the splash is gone in every row, whether by the click or by
    // its own count.
    rig.ticks(5);
    QCOMPARE(rig.splash->isVisible(), false);
}

void tst_splash::clickBeforeMainWindowEndsProgram() {
    SplashRig rig;
    QVERIFY(QTest::qWaitForWindowActive(rig.splash.get()));
    rig.ticks(3);
    // Queued on a real timer, so that the click arrives inside exec(). A quit requested before the
    // loop starts would have no effect on it.
    QTimer::singleShot(0, rig.splash.get(), [&rig] {
        QTest::mouseClick(rig.splash.get(), Qt::LeftButton, {}, {50, 50});
    });
    // The program's loop must end by itself once its last window is gone.
    bool timedOut = false;
    // Guards against a loop that never ends: after 5 s of real time it exits with 1, where the
    // expected end returns 0.
    QTimer::singleShot(5000, qApp, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!timedOut);
    QCOMPARE(rig.mainWindowsMade, 0);
}

void tst_splash::reactivationAfterMainWindowStopsTimer() {
    SplashRig rig;
    QVERIFY(QTest::qWaitForWindowActive(rig.splash.get()));
    // One tick past the main window's appearance, with four still to go before the splash would
    // close by itself.
    rig.ticks(16);
    // The main window must be active first, or activating the splash would change nothing and the
    // test would prove nothing.
    QVERIFY(QTest::qWaitForWindowActive(rig.main->window.get()));
    rig.splash->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(rig.splash.get()));
    QVERIFY(!rig.splash->Timer1->isActive());
    // With the timer stopped the 20th tick never comes, so the splash stays until the click below
    // closes it, and the main window remains.
    rig.ticks(50);
    QVERIFY(rig.splash->isVisible());
    QCOMPARE(rig.mainWindowsMade, 1);
    QTest::mouseClick(rig.splash.get(), Qt::LeftButton, {}, {50, 50});
    QVERIFY(!rig.splash->isVisible());
    QVERIFY(rig.mainShown());
}

void tst_splash::linkColourFollowsMouse() {
    SplashRig rig;
    QVERIFY(QTest::qWaitForWindowExposed(rig.splash.get()));
    const auto* ui = rig.splash->ui;
    const auto colour = [ui] { return ui->labURL->palette().color(QPalette::WindowText); };
    const QColor blue(0, 0, 255), black(0, 0, 0);
    // The expected colours alternate, so each row needs a real change and can't pass on the colour
    // the row before it left. Both a label and the frame around it must end the blue.
    const struct {
        QWidget* over;
        QPoint at;
        QColor expected;
    } moves[] = {
        {ui->labURL, {3, 3}, blue},
        {ui->Label1, {30, 8}, black},
        {ui->labURL, {10, 5}, blue},
        {ui->Frame1, {700, 40}, black},
    };
    // The event goes straight to the widget, so the real cursor plays no part. sendEvent returns
    // after delivery, and the colour can be read at once.
    for (const auto& move : moves) {
        QMouseEvent event(QEvent::MouseMove, move.at, move.over->mapToGlobal(move.at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(move.over, &event);
        QCOMPARE(colour(), move.expected);
    }
}

QTEST_MAIN(tst_splash)
#include "tst_splash.moc"
