/*
 * Paints the splash picture in layers: a blue gradient, a warm glow, the title lines, then the
 * module at the left and an NTC curve at the right. SplashPicture hands its one painter to
 * DrawModule and DrawCurve, which leave pen, brush and font changed, so each step sets what it
 * needs. The background follows the size asked for, but module and curve sit at fixed pixels and
 * need about 780 by 590 to show whole.
 */
#include "ui/splash/SplashPicture.h"

#include "ui/splash/AppSetup.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// The NTC curve: resistance relative to 25 °C for a B value of 3950.
double RelativeResistance(double celsius) {
    constexpr double B = 3950, T25 = 298.15;
    // The B equation, with both temperatures in kelvin: 1 at 25 °C, about 10.5 at -20 °C and 0.07
    // at 100 °C.
    return std::exp(B * (1 / (celsius + 273.15) - 1 / T25));
}

// Parts are placed from the box's edges by fixed pixel offsets, the upper ones from the top and
// the bus block from the bottom. The "8 × NTC" line ends 216 below the top and the bus block
// starts 58 above the bottom, so a box lower than 274 makes them overlap.
void DrawModule(QPainter& p, const QRectF& box) {
    // Housing with shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is the housing's own shape moved right and down; it must be drawn first to lie
    // beneath.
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
    // Width of one channel's cell, used again for the channel lights: a box 380 wide gives a strip
    // of 344 and a pitch of 43.
    const double pitch = strip.width() / 8;
    QFont small(QStringLiteral("Sans Serif"));
    small.setPixelSize(11);
    p.setFont(small);
    for (int ch = 0; ch < 8; ++ch) {
        const double x = strip.left() + ch * pitch;
        for (int pole = 0; pole < 2; ++pole) {
            // The poles sit at 0.3 and 0.7 of the cell, evenly about its middle: 12.9 and 30.1
            // from its left edge at a pitch of 43.
            const QPointF screw(x + pitch * (0.3 + 0.4 * pole), strip.top() + 17);
            p.setBrush(QColor(200, 205, 210));
            p.setPen(QPen(QColor(90, 95, 100), 1));
            p.drawEllipse(screw, 6, 6);
            p.drawLine(screw + QPointF(-4, 0), screw + QPointF(4, 0));
        }
        // Text is drawn in the pen's colour, so the screws' grey has to be replaced for each
        // label.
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
        // Counts from the right: the centres lie 24, 46 and 68 in from the plate's edge.
        const QPointF centre(plate.right() - 24 - i * 22, plate.center().y());
        QRadialGradient glow(centre, 9);
        glow.setColorAt(0, lights[i].lighter(150));
        glow.setColorAt(1, lights[i].darker(130));
        p.setBrush(glow);
        // The pen is still the white of the name, which gives these lights a white rim.
        p.drawEllipse(centre, 6.5, 6.5);
    }

    // One channel light under each terminal pair.
    for (int ch = 0; ch < 8; ++ch) {
        // The half step puts the light at the middle of the cell, between the two screws above it.
        const QPointF centre(strip.left() + (ch + 0.5) * pitch, plate.bottom() + 30);
        QRadialGradient glow(centre, 7);
        glow.setColorAt(0, QColor(170, 255, 170));
        glow.setColorAt(1, QColor(40, 160, 60));
        p.setBrush(glow);
        p.setPen(QPen(QColor(60, 90, 70), 1));
        p.drawEllipse(centre, 5, 5);
    }
    // The name plate left its large bold font on the painter.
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
    // The 30 is the gap of 12 after the bus block plus the margin of 18 at the housing's right
    // edge.
    p.drawText(QRectF(bus.right() + 12, bus.top(), box.right() - bus.right() - 30, bus.height()),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Modbus RTU"));
}

// The labels lie outside area, so the caller leaves room around it: 24 above and below, 30 at the
// left and 40 at the right.
void DrawCurve(QPainter& p, const QRectF& area) {
    // Chart paper.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    // Seven lines each way make six cells; across the curve's 120 degrees a cell is 20 °C wide.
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
    // Resistance falls as temperature rises, so the value at the cold end is the largest and
    // scales the curve to the full height. In an area 250 high, 25 °C lies about 24 above the axis
    // and 100 °C under 2.
    const double top = RelativeResistance(From);
    QPainterPath curve;
    // 121 points, one for each degree, both ends included.
    for (int i = 0; i <= 120; ++i) {
        const double t = From + (To - From) * i / 120;
        const QPointF point(area.left() + area.width() * i / 120,
                            area.bottom() - area.height() * RelativeResistance(t) / top);
        if (i == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    // A brush left over from earlier drawing would fill the space under the open path.
    p.setBrush(Qt::NoBrush);
    // The wide translucent stroke goes first, as a halo around the thin solid one.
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
    // Ends 30 short of the axis end, to stay clear of the T centred there.
    p.drawText(QRectF(area.right() - 90, area.bottom() + 6, 60, 18), Qt::AlignRight, QStringLiteral("100"));
}

} // namespace

// A QPixmap needs the application object to exist, and the subtitle's text and font need the
// language to be set up.
QPixmap SplashPicture(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, size.width() * 0.35, size.height());
    sky.setColorAt(0, QColor(12, 30, 58));
    sky.setColorAt(1, QColor(34, 78, 122));
    // Covers every pixel, since a new pixmap's contents are undefined.
    p.fillRect(QRect(QPoint(0, 0), size), sky);

    // A warm glow behind the curve.
    QRadialGradient warm(QPointF(size.width() * 0.75, size.height() * 0.55), size.width() * 0.4);
    warm.setColorAt(0, QColor(255, 140, 60, 40));
    // The gradient keeps its last colour beyond the radius; with alpha 0 there, the glow fades out
    // without a rim.
    warm.setColorAt(1, QColor(255, 140, 60, 0));
    p.fillRect(QRect(QPoint(0, 0), size), warm);

    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(64);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(60, 56, size.width() - 120, 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KRT6080E"));

    // The subtitle is translated, so its font follows the language, unlike the Latin title.
    QFont line(WindowFontFamily());
    line.setPixelSize(26);
    p.setFont(line);
    p.setPen(QColor(200, 218, 240));
    p.drawText(QRectF(64, 140, size.width() - 120, 40), Qt::AlignLeft | Qt::AlignVCenter,
               QCoreApplication::translate("frmSplash", "八通道 NTC 热敏电阻温度变送模块"));
    p.setPen(QPen(QColor(255, 170, 70), 3));
    p.drawLine(QPointF(64, 196), QPointF(264, 196));

    DrawModule(p, QRectF(60, 250, 380, 330));
    DrawCurve(p, QRectF(500, 280, 240, 250));
    return pixmap;
}
