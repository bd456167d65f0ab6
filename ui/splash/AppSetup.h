// What every window of the program relies on before it is built: the font it names, the title-bar
// icon; and the exact font sizes of a built form. The language (and with it Qt's standard buttons)
// is installed by SetUpLanguage.
#pragma once

#include <QIcon>

class QApplication;
class QWidget;

// Font substitutions for "宋体", the application's window icon, and frame
// captions on the frame line where the style would put them above it.
void PrepareApplication(QApplication& app);

// The program's own icon: a transmitter housing with a thermometer, drawn at start-up.
QIcon ProgramIcon();

// A .ui font holds whole points only; a widget whose size has a fraction carries it in the dynamic
// property "pointSizeF". Sets those sizes on root and on every widget below it.
void ApplyPointSizes(QWidget* root);
