// The program's entry: prepare the application and show the splash, which leads to the main window.
#include "ui/splash/Module1.h"
#include "BuildSettings.h"
#include "translations/Language.h"
#include "ui/splash/AppSetup.h"
#include "ui/splash/DisplayCheck.h"
#include "ui/splash/frmSplash.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

namespace {

// --help and --version are answered without a display, as a package's checks and a shell ask them.
int Describe(int argc, char* argv[], bool help) {
    // A QCoreApplication loads no platform plugin, so this works without a display, yet it gives
    // the arguments and translations their footing.
    QCoreApplication core(argc, argv);
    QStringList options = core.arguments();
    const LanguageSetup language = SetUpLanguage(options);
    // A refused language ends with 2 before any help or version text is printed.
    if (!language.error.isEmpty()) {
        std::fprintf(stderr, "krt6080e: %s\n", qPrintable(language.error));
        return 2;
    }
    if (!help) {
        std::printf("krt6080e %s\n", BuildSettings::Version);
        return 0;
    }
    std::printf("%s", qPrintable(QCoreApplication::translate(
                          "Module1",
                          "用法: krt6080e [--lang zh|en] [Qt 的选项，如 -platform xcb]\n"
                          "KRT6080E 八通道 NTC 温度变送器的调试工具（窗口程序）。\n"
                          "  --lang zh|en   界面的语言（默认按环境变量 KRT6080E_LANG，再按系统的语言）\n"
                          "  --help         显示帮助\n"
                          "  --version      显示版本\n"
                          "端口按 COM 编号列出：环境变量 KRT6080E_PORTS，或 ~/.config/krt6080e/ports.conf。\n"
                          "命令行工具: krt6080e-cli；模块模拟器: krt6080e-sim；详见 man krt6080e。\n")));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Collected by hand because the checks below must run before QApplication exists: its
    // constructor is what fails without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The first of the two options on the line decides: "--version --help" prints the version.
    for (const QString& argument : arguments.mid(1))
        if (argument == QLatin1String("--help") || argument == QLatin1String("--version"))
            return Describe(argc, argv, argument == QLatin1String("--help"));
    const QString missing = MissingDisplay(arguments, QProcessEnvironment::systemEnvironment());
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    // The platform plugin starts inside the QApplication constructor, so the guard spans just
    // that. The pointer lets it end before app does; from the reset on, held messages are printed
    // and later ones go straight out.
    auto guard = std::make_unique<DisplayFailureGuard>();
    QApplication app(argc, argv);
    guard.reset();
    // QApplication has taken its own options, such as -platform, out of this list.
    QStringList options = app.arguments();
    const LanguageSetup language = SetUpLanguage(options);
    if (!language.warning.isEmpty()) std::fprintf(stderr, "krt6080e: %s\n", qPrintable(language.warning));
    // A warning lets the start go on; an error ends it with 2, while 1 stands for a missing
    // display.
    if (!language.error.isEmpty()) {
        std::fprintf(stderr, "krt6080e: %s\n", qPrintable(language.error));
        return 2;
    }
    // Comes before the first window, so that the style is in place and the event filter sees that
    // window being polished.
    PrepareApplication(app);
    // Must be set before the splash is activated, or its timer would not run.
    SplashRunning = true;
    auto* splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // Without a window manager nothing activates a window by itself, and activation starts the timer.
    splash->activateWindow();
    return app.exec();
}
