// The way from the main window to the trend window: "温度趋势…" in the context menu of the frame
// "实时温度(℃)" and Ctrl+T open it (one at a time, closed with the main window), and the window samples
// through the main window's own read-all request and decoder.
#include "codec/Codec.h"
#include "search/cAutoComm.h"
#include "serial/cComm.h"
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
        connect(window, &frmMain::TemperaturesDecoded, this, &TrendSource::temperaturesDecoded);
        connect(window, &frmMain::CommandSent, this, [this] {
            if (!requesting_) emit commandSent();
        });
    }
    bool requestTemperatures() override {
        requesting_ = true;
        const bool sent = window_->RequestAllTemperatures();
        requesting_ = false;
        return sent;
    }

private:
    frmMain* window_;
    bool requesting_ = false;
};

// Opens the one trend window, and closes it when the main window closes.
class TrendOpener : public QObject {
public:
    TrendOpener(frmMain* window, VirtualClock* clock) : QObject(window), window_(window), clock_(clock) {
        window->installEventFilter(this);
    }

    void open() {
        if (!trend_) {
            TrendWindowEnv env;
            env.clock = clock_;
            if (clock_) {
                // A driven clock moves the time stamps of the samples as well.
                const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(clock_->elapsed());
                env.wallMs = [start, clock = clock_] { return start + qint64(clock->elapsed()); };
            }
            env.warn = [this](const QString& text) {
                window_->ShowMessage(text, QStringLiteral("KRT6080E 温度趋势"), QMessageBox::Warning);
            };
            auto* source = new MainWindowSource(window_);
            trend_ = new TrendWindow(source, std::move(env), window_);
            source->setParent(trend_); // goes with the window
        }
        trend_->show();
        trend_->raise();
        trend_->activateWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Close && trend_) trend_->close();
        return false;
    }

private:
    frmMain* window_;
    VirtualClock* clock_;
    QPointer<TrendWindow> trend_;
};

} // namespace

void frmMain::SetupTrend() {
    auto* opener = new TrendOpener(this, env_.clock);
    auto* action = new QAction(QStringLiteral("温度趋势…"), this);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(action, &QAction::triggered, opener, &TrendOpener::open);
    addAction(action); // Ctrl+T anywhere in the window
    ui->Frame3->addAction(action);
    ui->Frame3->setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool frmMain::RequestAllTemperatures() {
    const bool searching = oAC && oAC->StepState() != cAutoComm::Idle; // the scanner has the port
    if (searching || !oComm->PortOpen() || !StationPrefix(ui->Slaveaddr->text()) ||
        !ui->Command12->isEnabled())
        return false;
    ui->Command12->click();
    return true;
}
