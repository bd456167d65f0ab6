// krt6080e-cli: the command-line tool for scripted and production-line commissioning.
#include "cli/Commands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("krt6080e")); // the window's COM map
    return RunCli(app.arguments().mid(1));
}
