#include "ui/splash/frmSplash.h"

#include "BuildSettings.h"
#include "serial/WinTimer.h"
#include "ui/main/frmMain.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/Module1.h"
#include "ui_frmSplash.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <cmath>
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

namespace {

// The NTC curve: resistance relative to 25 °C for a B value of 3950.
double RelativeResistance(double celsius) {
    constexpr double B = 3950, T25 = 298.15;
    return std::exp(B * (1 / (celsius + 273.15) - 1 / T25));
}

void DrawModule(QPainter& p, const QRectF& box) {
    // Housing with shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(box.translated(8, 10), 14, 14);
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, QColor(246, 248, 250));
    body.setColorAt(1, QColor(196, 204, 214));
    p.setBrush(body);
    p.setPen(QPen(QColor(120, 132, 148), 1.5));
    p.drawRoundedRect(box, 14, 14);

    // Terminal strip: eight two-pole sensor terminals.
    const QRectF strip(box.left() + 18, box.top() + 18, box.width() - 36, 46);
    p.setBrush(QColor(34, 120, 76));
    p.setPen(QPen(QColor(20, 80, 50), 1));
    p.drawRoundedRect(strip, 4, 4);
    const double pitch = strip.width() / 8;
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(11);
    p.setFont(small);
    for (int ch = 0; ch < 8; ++ch) {
        const double x = strip.left() + ch * pitch;
        for (int pole = 0; pole < 2; ++pole) {
            const QPointF screw(x + pitch * (0.3 + 0.4 * pole), strip.top() + 17);
            p.setBrush(QColor(200, 205, 210));
            p.setPen(QPen(QColor(90, 95, 100), 1));
            p.drawEllipse(screw, 6, 6);
            p.drawLine(screw + QPointF(-4, 0), screw + QPointF(4, 0));
        }
        p.setPen(QColor(230, 245, 235));
        p.drawText(QRectF(x, strip.top() + 28, pitch, 16), Qt::AlignCenter,
                   QStringLiteral("CH%1").arg(ch + 1));
    }

    // Name plate and status lights.
    const QRectF plate(box.left() + 18, box.top() + 84, box.width() - 36, 70);
    p.setBrush(QColor(28, 52, 86));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(plate, 6, 6);
    QFont name(QStringLiteral("Sans Serif"));
    name.setPixelSize(26);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(plate.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KRT6080E"));
    const QColor lights[] = {QColor(80, 220, 90), QColor(255, 180, 40), QColor(80, 220, 90)};
    for (int i = 0; i < 3; ++i) {
        const QPointF centre(plate.right() - 24 - i * 22, plate.center().y());
        QRadialGradient glow(centre, 9);
        glow.setColorAt(0, lights[i].lighter(150));
        glow.setColorAt(1, lights[i].darker(130));
        p.setBrush(glow);
        p.drawEllipse(centre, 6.5, 6.5);
    }

    // One channel light under each terminal pair.
    for (int ch = 0; ch < 8; ++ch) {
        const QPointF centre(strip.left() + (ch + 0.5) * pitch, plate.bottom() + 30);
        QRadialGradient glow(centre, 7);
        glow.setColorAt(0, QColor(170, 255, 170));
        glow.setColorAt(1, QColor(40, 160, 60));
        p.setBrush(glow);
        p.setPen(QPen(QColor(60, 90, 70), 1));
        p.drawEllipse(centre, 5, 5);
    }
    p.setFont(small);
    p.setPen(QColor(80, 92, 108));
    p.drawText(QRectF(strip.left(), plate.bottom() + 44, strip.width(), 18), Qt::AlignCenter,
               QStringLiteral("8 × NTC"));

    // Bus terminals at the bottom.
    const QRectF bus(box.left() + 18, box.bottom() - 58, 120, 40);
    p.setBrush(QColor(40, 90, 160));
    p.setPen(QPen(QColor(25, 60, 110), 1));
    p.drawRoundedRect(bus, 4, 4);
    p.setFont(small);
    p.setPen(QColor(235, 240, 250));
    p.drawText(bus, Qt::AlignCenter, QStringLiteral("RS-485  A  B"));
    p.setPen(QColor(80, 92, 108));
    p.drawText(QRectF(bus.right() + 12, bus.top(), box.right() - bus.right() - 30, bus.height()),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Modbus RTU"));
}

void DrawCurve(QPainter& p, const QRectF& area) {
    // Chart paper.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    for (int i = 0; i <= 6; ++i) {
        const double x = area.left() + area.width() * i / 6, y = area.top() + area.height() * i / 6;
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());

    // Resistance from -20 to 100 °C.
    constexpr double From = -20, To = 100;
    const double top = RelativeResistance(From);
    QPainterPath curve;
    for (int i = 0; i <= 120; ++i) {
        const double t = From + (To - From) * i / 120;
        const QPointF point(area.left() + area.width() * i / 120,
                            area.bottom() - area.height() * RelativeResistance(t) / top);
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 150, 60, 60), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);
    p.setPen(QPen(QColor(255, 170, 70), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);

    QFont axis(QStringLiteral("Sans Serif"));
    axis.setPixelSize(13);
    p.setFont(axis);
    p.setPen(QColor(220, 230, 245));
    p.drawText(QRectF(area.left() - 30, area.top() - 24, 60, 18), Qt::AlignCenter, QStringLiteral("R"));
    p.drawText(QRectF(area.right() - 40, area.bottom() + 6, 80, 18), Qt::AlignCenter, QStringLiteral("T"));
    p.drawText(QRectF(area.left(), area.bottom() + 6, 60, 18), Qt::AlignLeft, QStringLiteral("-20"));
    p.drawText(QRectF(area.right() - 90, area.bottom() + 6, 60, 18), Qt::AlignRight, QStringLiteral("100"));
}

} // namespace

QPixmap SplashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, size.width() * 0.35, size.height());
    sky.setColorAt(0, QColor(12, 30, 58));
    sky.setColorAt(1, QColor(34, 78, 122));
    p.fillRect(QRect(QPoint(0, 0), size), sky);

    // A warm glow behind the curve.
    QRadialGradient warm(QPointF(size.width() * 0.75, size.height() * 0.55), size.width() * 0.4);
    warm.setColorAt(0, QColor(255, 140, 60, 40));
    warm.setColorAt(1, QColor(255, 140, 60, 0));
    p.fillRect(QRect(QPoint(0, 0), size), warm);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(60, 56, size.width() - 120, 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KRT6080E"));

    QFont line(WindowFontFamily());
    line.setPixelSize(26);
    p.setFont(line);
    p.setPen(QColor(200, 218, 240));
    p.drawText(QRectF(64, 140, size.width() - 120, 40), Qt::AlignLeft | Qt::AlignVCenter,
               frmSplash::tr("八通道 NTC 热敏电阻温度变送模块"));
    p.setPen(QPen(QColor(255, 170, 70), 3));
    p.drawLine(QPointF(64, 196), QPointF(264, 196));

    DrawModule(p, QRectF(60, 250, 380, 330));
    DrawCurve(p, QRectF(500, 280, 240, 250));
    return pixmap;
}
