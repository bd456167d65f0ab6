// krt6080e-cli: the command-line tool for scripted and production-line commissioning.
#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "translations/Language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    // A certificate is laid out with Qt Gui's fonts, on the offscreen platform: no display is needed,
    // and every other command stays Qt Core.
    bool pdf = false;
    for (int i = 1; i < argc; ++i)
        pdf = pdf || std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0;
    if (pdf) qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app(pdf ? new QGuiApplication(argc, argv)
                                                    : new QCoreApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("krt6080e")); // the window's COM map
    QStringList args = QCoreApplication::arguments().mid(1);
    const LanguageSetup language = SetUpLanguage(args);
    if (!language.warning.isEmpty()) std::fprintf(stderr, "krt6080e-cli: %s\n", qPrintable(language.warning));
    if (!language.error.isEmpty()) {
        std::fprintf(stderr, "krt6080e-cli: %s\n", qPrintable(language.error));
        return ExitUsage;
    }
    // Qt would decode bytes that are not UTF-8 into U+FFFD: two serial numbers could become one.
    for (int i = 1; i < argc; ++i)
        if (!QByteArrayView(argv[i]).isValidUtf8()) {
            std::fprintf(stderr, "krt6080e-cli: %s\n",
                         qPrintable(TextProblem(CliText::tr("参数"), QByteArray(argv[i]))));
            return ExitUsage;
        }
    return RunCli(args);
}
