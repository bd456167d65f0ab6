// What every window of the program relies on before it is built: the font it names, the title-bar
// icon; and the exact font sizes of a built form. The language (and with it Qt's standard buttons)
// is installed by SetUpLanguage.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

class QApplication;
class QWidget;

// Font substitutions for "宋体", the application's window icon, frame captions on the frame line
// where the style would put them above it; under English the windows' fonts (WindowFontFamily) and
// message boxes wide enough for their title.
void PrepareApplication(QApplication& app);

// The family the windows are laid out in: "宋体" under Chinese; under English the system's UI font,
// since the Song faces' Latin letters make l and 1 look alike.
QString WindowFontFamily();

// The program's own icon: a transmitter housing with a thermometer, drawn at start-up.
QIcon ProgramIcon();
// The same drawing as a side x side picture, and as SVG (for the desktop's icon theme).
QImage ProgramIconImage(int side);
QString ProgramIconSvg();

// A .ui font holds whole points only; a widget whose size has a fraction carries it in the dynamic
// property "pointSizeF". Sets those sizes on root and on every widget below it.
void ApplyPointSizes(QWidget* root);
