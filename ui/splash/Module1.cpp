// The program's entry: prepare the application and show the splash, which leads to the main window.
#include "ui/splash/Module1.h"
#include "translations/Language.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/DisplayCheck.h"
#include "ui/splash/frmSplash.h"

#include <QApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString missing = MissingDisplay(arguments, QProcessEnvironment::systemEnvironment());
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    auto guard = std::make_unique<DisplayFailureGuard>();
    QApplication app(argc, argv);
    guard.reset();
    QStringList options = app.arguments();
    const LanguageSetup language = SetUpLanguage(options);
    if (!language.warning.isEmpty()) std::fprintf(stderr, "krt6080e: %s\n", qPrintable(language.warning));
    if (!language.error.isEmpty()) {
        std::fprintf(stderr, "krt6080e: %s\n", qPrintable(language.error));
        return 2;
    }
    PrepareApplication(app);
    SplashRunning = true;
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Without a window manager nothing activates a window by itself, and activation starts the timer.
    splash->activateWindow();
    return app.exec();
}
