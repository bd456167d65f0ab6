#include "ui/splash/frmSplash.h"

#include "BuildSettings.h"
#include "serial/WinTimer.h"
#include "ui/main/frmMain.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/Module1.h"
#include "ui/splash/SplashPicture.h"
#include "ui_frmSplash.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <utility>

frmSplash::frmSplash(frmSplashEnv env, QWidget* parent)
    : QWidget(parent), ui(new Ui::frmSplash), env_(std::move(env)) {
    ui->setupUi(this);
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    // Qt lets no splash end the program; this one is the only window until the main window is shown,
    // so closing it then must end the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFixedSize(size());

    if (!env_.createMain)
        env_.createMain = [] {
            auto* window = new frmMain;
            window->setAttribute(Qt::WA_DeleteOnClose);
            return window;
        };
    if (!env_.shellOpen) env_.shellOpen = ShellOpen;

    Timer1 = (env_.clock ? env_.clock : &SystemClock::instance())->newTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &WinTimer::Timer, this, &frmSplash::Timer1_Timer);

    // Moves over the frame's labels reach the frame only when they track the mouse too.
    for (QWidget* widget : {static_cast<QWidget*>(ui->Frame1), static_cast<QWidget*>(ui->Label1),
                            static_cast<QWidget*>(ui->labURL)})
        widget->setMouseTracking(true);
    ui->Frame1->installEventFilter(this);
    ui->labURL->installEventFilter(this);
    ui->Frame1->setAutoFillBackground(true);

    picture_ = SplashPicture(size());
    Form_Load();
    CenterOnScreen(this);
}

frmSplash::~frmSplash() {
    delete ui;
}

void frmSplash::Form_Load() {
    ui->Label1->setText(frmSplash::tr("KRT6080E 温度变送模块调试软件 宁川市岚峰电子科技有限公司") +
                        QLatin1Char(' ') + QStringLiteral("V1.0"));
    // Sized to its text with its right edge kept where it was laid out.
    const QRect slot = ui->labURL->geometry();
    ui->labURL->setText(QLatin1String(BuildSettings::MakerUrl));
    const QSize fit = ui->labURL->sizeHint();
    ui->labURL->setGeometry(slot.x() + slot.width() - fit.width(), slot.y(), fit.width(), fit.height());
}

bool frmSplash::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

void frmSplash::Form_Activate() {
    if (SplashRunning)
        Timer1->start();
    else
        Timer1->stop();
}

void frmSplash::Timer1_Timer() {
    ++SplashTicks;
    if (SplashTicks == MainWindowTick) {
        SplashRunning = false;
        if (QWidget* window = env_.createMain()) {
            CenterOnScreen(window);
            window->show();
            CenterOnScreen(window); // again, now that the window frame is known
            window->raise();
            window->activateWindow();
        }
    } else if (SplashTicks == CloseTick) {
        Timer1->stop();
        SplashTicks = 0;
        close();
    }
}

bool frmSplash::OnPicture(const QMouseEvent* e) const {
    const QPoint at = e->position().toPoint();
    return e->button() == Qt::LeftButton && rect().contains(at) && !ui->Frame1->geometry().contains(at);
}

// A click on the picture: pressed and released there. Clicks on the frame's labels reach the window
// from below the frame and do not count.
void frmSplash::mousePressEvent(QMouseEvent* e) {
    pressedOnPicture_ = OnPicture(e);
}

void frmSplash::mouseReleaseEvent(QMouseEvent* e) {
    if (!std::exchange(pressedOnPicture_, false) || !OnPicture(e)) return;
    Timer1->stop();
    close();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseMove) {
        if (watched == ui->labURL) {
            SetLinkColour(QColor(0, 0, 255));
            return true; // not on to the frame, which would turn it black again
        }
        if (watched == ui->Frame1) SetLinkColour(QColor(0, 0, 0));
    } else if (e->type() == QEvent::MouseButtonRelease && watched == ui->labURL) {
        const auto* mouse = static_cast<QMouseEvent*>(e);
        if (mouse->button() == Qt::LeftButton && ui->labURL->rect().contains(mouse->position().toPoint())) {
            labURL_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void frmSplash::labURL_Click() {
    constexpr qint32 ShowNoActivate = 4; // show the handler's window without taking the focus
    env_.shellOpen(ui->labURL->text(), QString(), ShowNoActivate);
}

void frmSplash::SetLinkColour(const QColor& colour) {
    QPalette palette = ui->labURL->palette();
    palette.setColor(QPalette::WindowText, colour);
    ui->labURL->setPalette(palette);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
