#include "ui/splash/AppSetup.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// Fusion draws a frame's caption above its line; the window layouts expect it on the line, as other
// desktop styles draw it, and place controls just below it. This puts the line through the caption.
class CaptionOnLineStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && (part == SC_GroupBoxLabel || part == SC_GroupBoxCheckBox))
            rect.translate(CaptionIndent, 0);
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty() ||
            (box->features & QStyleOptionFrame::Flat)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        if (box->subControls & SC_GroupBoxFrame) {
            painter->save();
            painter->setClipRegion(QRegion(box->rect) - label.adjusted(-2, 0, 2, 0), Qt::IntersectClip);
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(box->palette.color(QPalette::Mid));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(box->rect).adjusted(0.5, label.center().y() + 0.5, -0.5, -0.5), 2,
                                     2);
            painter->restore();
        }
        QStyleOptionGroupBox rest = *box;
        rest.subControls &= ~SC_GroupBoxFrame;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
    }

private:
    static constexpr int CaptionIndent = 6;
};

} // namespace

void PrepareApplication(QApplication& app) {
    // Windows has 宋体; elsewhere a Song face that also draws ℃ comes first.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("AR PL SungtiL GB"),
                                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    app.setWindowIcon(ProgramIcon());
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new CaptionOnLineStyle(QStyleFactory::create(QStringLiteral("fusion"))));
}

namespace {

QPixmap DrawIcon(int side) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 64.0, side / 64.0);

    // Module housing with its terminal strip.
    p.setPen(QPen(QColor(20, 40, 70), 2));
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(QRectF(6, 10, 52, 46), 6, 6);
    p.setBrush(QColor(230, 200, 60));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(12 + i * 11, 4, 7, 8));

    // Thermometer: white tube, red bulb and column.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(27, 16, 10, 30), 5, 5);
    p.drawEllipse(QPointF(32, 47), 8, 8);
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(32, 47), 5.5, 5.5);
    p.drawRect(QRectF(30, 26, 4, 20));
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(DrawIcon(side));
    return icon;
}

void ApplyPointSizes(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant size = widget->property("pointSizeF");
        if (!size.isValid()) continue;
        QFont font = widget->font();
        font.setPointSizeF(size.toDouble());
        widget->setFont(font);
    }
}
