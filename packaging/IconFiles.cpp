// Writes the program's icon for the desktop's icon theme, from the drawing the window uses:
//   krt6080e-icons DIR   makes DIR/scalable/krt6080e.svg and DIR/SIZExSIZE/krt6080e.png
#include "ui/splash/AppSetup.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Must be set before the QGuiApplication is constructed, which is when Qt picks its platform
    // plugin; offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after the application object exists, because Qt removes the options it recognises
    // from argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: krt6080e-icons DIR\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Carries success through all the steps: after the first failure the && chains skip the
    // remaining writes, and the exit code becomes 1.
    bool written = dir.mkpath(QStringLiteral("scalable"));
    QFile svg(dir.filePath(QStringLiteral("scalable/krt6080e.svg")));
    written = written && svg.open(QIODevice::WriteOnly) && svg.write(ProgramIconSvg().toUtf8()) > 0;
    svg.close();
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1x%1").arg(side);
        written = written && dir.mkpath(folder) &&
                  ProgramIconImage(side).save(dir.filePath(folder + QStringLiteral("/krt6080e.png")));
    }
    if (!written) std::fprintf(stderr, "krt6080e-icons: could not write the icons to %s\n", argv[1]);
    return written ? 0 : 1;
}
