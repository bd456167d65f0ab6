// Loaded into the real krt6080e by QT_QPA_GENERIC_PLUGINS=krtprobe (a Qt generic plugin) so that the
// start-up and idle benchmarks measure the program itself. It writes, to the file named by
// KRT_PROBE_OUT, one line per event with the steady clock in nanoseconds:
//   first <ns>            the first exposure of any top-level window has been painted (in any program,
//                         the reference program's included)
//   splash <ns>           the splash window's first exposure has been painted
//   main <ns>             the same for the main window
//   opened <ns> <0|1>     with KRT_PROBE_OPEN=1: the port panel's open button was clicked; 1 when it opened
//   clicked <ns>          with KRT_PROBE_CLICK=<button's object name> as well: that button was clicked
//                         right after the port opened
//   trend <ns> <0|1>      with KRT_PROBE_TREND=1: the main window's "温度趋势…" action was triggered; 1 when
//                         the trend window shows
// With KRT_PROBE_QUIT=1 the program quits once the main window has been painted.
#include <QAction>
#include <QApplication>
#include <QExposeEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>

namespace {

qint64 SteadyNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

class Probe : public QObject {
public:
    explicit Probe(QObject* parent) : QObject(parent), out_(qEnvironmentVariable("KRT_PROBE_OUT")) {
        out_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Expose || !watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        QWidget* widget = WidgetOf(window);
        if (!widget) return false;
        const bool splash = widget->inherits("frmSplash"), main = widget->inherits("frmMain");
        if (firstSeen_ && (!splash || splashSeen_) && (!main || mainSeen_)) return false;
        // Deliver the exposure here, so the time is taken once it has been painted and flushed.
        static_cast<QObject*>(window)->event(e);
        if (!window->isExposed()) return true;
        const qint64 now = SteadyNs();
        if (!firstSeen_) Write(QStringLiteral("first %1").arg(now));
        firstSeen_ = true;
        if (!splash && !main) return true;
        if ((splash ? splashSeen_ : mainSeen_)) return true;
        Write(QStringLiteral("%1 %2").arg(splash ? "splash" : "main").arg(now));
        (splash ? splashSeen_ : mainSeen_) = true;
        if (main) AfterMainShown(widget);
        return true;
    }

private:
    static QWidget* WidgetOf(QWindow* window) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window) return widget;
        return nullptr;
    }

    void AfterMainShown(QWidget* main) {
        if (qEnvironmentVariableIntValue("KRT_PROBE_OPEN") == 1) {
            QTimer::singleShot(0, main, [this, main] {
                auto* open = main->findChild<QPushButton*>(QStringLiteral("cmdOpenPort"));
                auto* close = main->findChild<QPushButton*>(QStringLiteral("cmdClosePort"));
                if (open) open->click();
                Write(
                    QStringLiteral("opened %1 %2").arg(SteadyNs()).arg(close && close->isEnabled() ? 1 : 0));
                const QString click = qEnvironmentVariable("KRT_PROBE_CLICK");
                if (auto* button = click.isEmpty() ? nullptr : main->findChild<QPushButton*>(click)) {
                    button->click();
                    Write(QStringLiteral("clicked %1").arg(SteadyNs()));
                }
            });
        }
        if (qEnvironmentVariableIntValue("KRT_PROBE_TREND") == 1) {
            QTimer::singleShot(0, main, [this, main] {
                for (QAction* action : main->findChildren<QAction*>())
                    if (action->text() == QStringLiteral("温度趋势…")) action->trigger();
                bool shown = false;
                for (QWidget* widget : QApplication::topLevelWidgets())
                    shown |=
                        widget->isVisible() && widget->windowTitle() == QStringLiteral("KRT6080E 温度趋势");
                Write(QStringLiteral("trend %1 %2").arg(SteadyNs()).arg(shown ? 1 : 0));
            });
        }
        if (qEnvironmentVariableIntValue("KRT_PROBE_QUIT") == 1)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

    void Write(const QString& line) { out_.write((line + u'\n').toUtf8()); }

    QFile out_;
    bool firstSeen_ = false, splashSeen_ = false, mainSeen_ = false;
};

} // namespace

class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartupProbe.json")
public:
    QObject* create(const QString&, const QString&) override { return new Probe(qApp); }
};

#include "StartupProbe.moc"
