// The way from the main window to the trend window: "温度趋势…" in the context menu of the frame
// "实时温度(℃)" and Ctrl+T open it (one at a time, closed with the main window), and the window samples
// through the main window's request queue, with the read-all request and decoder.
#include "ui/main/CommandFrames.h"
#include "ui/main/frmMain.h"
#include "ui/trend/TrendWindow.h"
#include "ui_frmMain.h"

#include <QAction>
#include <QDateTime>
#include <QEvent>
#include <QPointer>

namespace {

class MainWindowSource : public TrendSource {
public:
    explicit MainWindowSource(frmMain* window) : TrendSource(window), window_(window) {
        connect(window, &frmMain::TrendSampleDecoded, this, &TrendSource::temperaturesDecoded);
        connect(window, &frmMain::TrendSampleUnanswered, this, &TrendSource::unanswered);
    }
    bool requestTemperatures() override { return window_->RequestAllTemperatures(); }
    bool requestPending() const override { return window_->TrendSamplePending(); }

private:
    frmMain* window_;
};

// Opens the one trend window, and closes it when the main window closes.
class TrendOpener : public QObject {
public:
    explicit TrendOpener(frmMain& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    void open() {
        if (!trend_) {
            TrendWindowEnv env;
            env.clock = &window_.clock();
            if (env.clock != &SystemClock::instance()) {
                // A clock of the window's own (a test's) times the samples as well, from now on.
                const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
                const quint32 startTick = env.clock->now();
                env.wallMs = [startMs, startTick, clock = env.clock] {
                    return startMs + qint64(quint32(clock->now() - startTick));
                };
            }
            // The trend window's messages go through the main window's, and open over the trend window.
            const QString title = frmMain::tr("KRT6080E 温度趋势");
            env.warn = [this, title](const QString& text) {
                window_.ShowMessage(text, title, QMessageBox::Warning, trend_);
            };
            env.ask = [this, title](const QString& text) { return window_.Ask(text, title, trend_); };
            env.portOpen = [this] { return window_.PortIsOpen(); };
            auto* source = new MainWindowSource(&window_);
            trend_ = new TrendWindow(source, std::move(env), &window_);
            source->setParent(trend_); // goes with the window
            connect(&window_, &frmMain::PortOpenChanged, trend_, &TrendWindow::portChanged);
            trend_->portChanged();
        }
        trend_->show();
        trend_->raise();
        trend_->activateWindow();
    }

protected:
    // The main window stays open when the trend window is kept open (its samples not given up); the
    // trend window comes to the front first, so that its question is seen with what it is about.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::Close || !trend_ || !trend_->isVisible())
            return false;
        trend_->raise();
        if (trend_->close()) return false;
        event->ignore();
        return true;
    }

private:
    frmMain& window_;
    QPointer<TrendWindow> trend_;
};

} // namespace

void SetupTrend(frmMain& window) {
    auto* opener = new TrendOpener(window);
    auto* action = new QAction(frmMain::tr("温度趋势…"), &window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    QObject::connect(action, &QAction::triggered, opener, &TrendOpener::open);
    window.addAction(action); // Ctrl+T anywhere in the window
    QGroupBox* frame = window.form().Frame3;
    frame->addAction(action);
    frame->setContextMenuPolicy(Qt::ActionsContextMenu);
}
