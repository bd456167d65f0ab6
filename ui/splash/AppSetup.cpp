#include "ui/splash/AppSetup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTranslator>
#include <QWidget>

void PrepareApplication(QApplication& app) {
    // Windows has 宋体; elsewhere a Song face that also draws ℃ comes first.
    QFont::insertSubstitutions(QStringLiteral("宋体"),
                               {QStringLiteral("SimSun"), QStringLiteral("AR PL SungtiL GB"),
                                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
    QApplication::setWindowIcon(ProgramIcon());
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
