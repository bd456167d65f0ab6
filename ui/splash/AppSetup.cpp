#include "ui/splash/AppSetup.h"

#include "translations/Language.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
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

const QString SongFamily = QStringLiteral("宋体");

// Under English, a window laid out in "宋体" takes the system's UI font at its laid-out size, and a
// message box is made wide enough for the title bar to show its title whole (a short text made the
// box so narrow that the window manager cut the program's name to "krt… 0e").
class EnglishLooks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (CurrentLanguage() != Language::English || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Polish && widget->testAttribute(Qt::WA_SetFont) &&
            widget->font().family() == SongFamily) {
            QFont font = widget->font();
            font.setFamilies({WindowFontFamily()});
            widget->setFont(font);
        } else if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(widget)) MakeRoomForTitle(*box);
        }
        return false;
    }

private:
    // Room beside the title for the window manager's icon and buttons.
    static constexpr int TitleBarButtons = 160;

    // Runs before the box sizes itself (its showEvent), which keeps its layout's minimum width.
    static void MakeRoomForTitle(QMessageBox& box) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label || !box.layout()) return;
        const int needed = box.fontMetrics().horizontalAdvance(box.windowTitle()) + TitleBarButtons;
        const int short_ = needed - box.layout()->totalMinimumSize().width();
        if (short_ > 0) label->setMinimumWidth(label->minimumSizeHint().width() + short_);
    }
};

} // namespace

void PrepareApplication(QApplication& app) {
    // Windows has 宋体; elsewhere a Song face that also draws ℃ comes first.
    QFont::insertSubstitutions(SongFamily,
                               {QStringLiteral("SimSun"), QStringLiteral("AR PL SungtiL GB"),
                                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    app.setWindowIcon(ProgramIcon());
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new CaptionOnLineStyle(QStyleFactory::create(QStringLiteral("fusion"))));
    static EnglishLooks looks;
    app.installEventFilter(&looks);
}

QString WindowFontFamily() {
    if (CurrentLanguage() == Language::Chinese) return SongFamily;
    // The face the system's UI font resolves to, not a generic name that a substitution could catch.
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

namespace {

// The icon on a 64 x 64 grid, drawn in order: the module's housing with its terminal strip, and a
// thermometer (white tube, red bulb and column). One table for the window's icon and the SVG.
struct IconShape {
    enum Kind { Box, Ellipse } kind;
    QRectF rect;
    double radius; // of a box's corners
    QRgb fill;
    QRgb line = 0;
    double lineWidth = 0; // no outline when 0
};

const IconShape IconShapes[] = {
    {IconShape::Box, {6, 10, 52, 46}, 6, qRgb(40, 90, 160), qRgb(20, 40, 70), 2},
    {IconShape::Box, {12, 4, 7, 8}, 0, qRgb(230, 200, 60)},
    {IconShape::Box, {23, 4, 7, 8}, 0, qRgb(230, 200, 60)},
    {IconShape::Box, {34, 4, 7, 8}, 0, qRgb(230, 200, 60)},
    {IconShape::Box, {45, 4, 7, 8}, 0, qRgb(230, 200, 60)},
    {IconShape::Box, {27, 16, 10, 30}, 5, qRgb(255, 255, 255)},
    {IconShape::Ellipse, {24, 39, 16, 16}, 0, qRgb(255, 255, 255)},
    {IconShape::Ellipse, {26.5, 41.5, 11, 11}, 0, qRgb(220, 30, 30)},
    {IconShape::Box, {30, 26, 4, 20}, 0, qRgb(220, 30, 30)},
};

} // namespace

QImage ProgramIconImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 64.0, side / 64.0);
    for (const IconShape& shape : IconShapes) {
        p.setBrush(QColor(shape.fill));
        p.setPen(shape.lineWidth > 0 ? QPen(QColor(shape.line), shape.lineWidth) : QPen(Qt::NoPen));
        if (shape.kind == IconShape::Ellipse)
            p.drawEllipse(shape.rect);
        else
            p.drawRoundedRect(shape.rect, shape.radius, shape.radius);
    }
    return image;
}

QString ProgramIconSvg() {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                                 "viewBox=\"0 0 64 64\">\n");
    for (const IconShape& shape : IconShapes) {
        const QRectF& r = shape.rect;
        QString element =
            shape.kind == IconShape::Ellipse
                ? QStringLiteral("  <ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\"")
                      .arg(r.center().x())
                      .arg(r.center().y())
                      .arg(r.width() / 2)
                      .arg(r.height() / 2)
                : QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height())
                      .arg(shape.radius);
        element += QStringLiteral(" fill=\"%1\"").arg(QColor(shape.fill).name());
        if (shape.lineWidth > 0)
            element += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                           .arg(QColor(shape.line).name())
                           .arg(shape.lineWidth);
        svg += element + QStringLiteral("/>\n");
    }
    return svg + QStringLiteral("</svg>\n");
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int side : {16, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(side)));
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
