/*
 * Tells before Qt starts whether a display is within reach, and turns a failed start of the
 * platform plugin into one line on stderr. MissingDisplay looks at the arguments and the
 * environment; DisplayFailureGuard covers what these cannot show, by installing HoldOrExit, which
 * queues messages and ends the program on a fatal one. The queue and the previous handler are
 * globals of this unit, so only one guard may live at a time.
 */
#include "ui/splash/DisplayCheck.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const HowToRun =
    "start it from a desktop session, over ssh -X, or under a virtual display (xvfb-run ./run)";

// With WAYLAND_DISPLAY unset or empty, a socket named wayland-0 in the runtime directory counts
// too: it is the name a Wayland client tries by default.
bool WaylandThere(const QProcessEnvironment& env) {
    if (!env.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()) return true;
    const QString runtime = env.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/wayland-0"));
}

bool PlatformThere(const QString& name, const QProcessEnvironment& env) {
    if (name == QLatin1String("xcb")) return !env.value(QStringLiteral("DISPLAY")).isEmpty();
    if (name.startsWith(QLatin1String("wayland"))) return WaylandThere(env);
    return true; // offscreen, minimal, vnc, framebuffer platforms: no display server needed
}

struct Held {
    QtMsgType type;
    int line;
    QByteArray file, function, category;
    QString text;
};
QList<Held>* held = nullptr;
QtMessageHandler previousHandler = nullptr;

void HoldOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(DisplayFailed(QProcessEnvironment::systemEnvironment())));
        std::fflush(stderr);
        // Returning would let Qt abort after the fatal message. _Exit runs no destructors or exit
        // handlers, hence the flush by hand, and the messages held so far are dropped.
        std::_Exit(1);
    }
    // The strings are copied because the context's pointers need not outlive this call.
    held->append({type, context.line, context.file, context.function, context.category, text});
}

} // namespace

QString MissingDisplay(const QStringList& arguments, const QProcessEnvironment& env) {
    QString platforms = env.value(QStringLiteral("QT_QPA_PLATFORM"));
    const qsizetype option = arguments.indexOf(QStringLiteral("-platform"));
    if (option >= 0 && option + 1 < arguments.size()) platforms = arguments[option + 1];
    QStringList names;
    // An entry may carry plugin options after a colon: "xcb:a;offscreen" gives the names xcb and
    // offscreen.
    for (const QString& entry : platforms.split(u';', Qt::SkipEmptyParts))
        names << entry.section(u':', 0, 0).trimmed();
    if (names.isEmpty()) names = {QStringLiteral("wayland"), QStringLiteral("xcb")};
    // One usable platform is enough, as Qt tries the list in turn.
    for (const QString& name : std::as_const(names))
        if (PlatformThere(name, env)) return {};
    const QString what =
        platforms.isEmpty()
            ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are not set")
            : QStringLiteral("platform %1, and neither DISPLAY nor WAYLAND_DISPLAY is set").arg(platforms);
    return QStringLiteral("krt6080e: no display to show the window on (%1): %2")
        .arg(what, QLatin1String(HowToRun));
}

QString DisplayFailed(const QProcessEnvironment& env) {
    const QString display =
        env.value(QStringLiteral("DISPLAY"), env.value(QStringLiteral("WAYLAND_DISPLAY")));
    return QStringLiteral("krt6080e: cannot open the display %1: %2")
        .arg(display.isEmpty() ? QStringLiteral("(none)") : display, QLatin1String(HowToRun));
}

DisplayFailureGuard::DisplayFailureGuard() {
    held = new QList<Held>;
    previousHandler = qInstallMessageHandler(HoldOrExit);
}

DisplayFailureGuard::~DisplayFailureGuard() {
    // The old handler goes back first; otherwise the replay below would append to the very list it
    // walks.
    qInstallMessageHandler(previousHandler);
    for (const Held& message : std::as_const(*held)) {
        const QMessageLogContext context(message.file.constData(), message.line, message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    delete held;
    held = nullptr;
}
