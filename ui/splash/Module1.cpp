// The program's entry: prepare the application and show the splash, which leads to the main window.
#include "ui/splash/Module1.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/frmSplash.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    PrepareApplication(app);
    SplashRunning = true;
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Without a window manager nothing activates a window by itself, and activation starts the timer.
    splash->activateWindow();
    return app.exec();
}
