// The splash window: a picture, the product line and the maker's link. Its timer shows the main
// window at the 15th tick and closes the splash at the 20th; a click on the picture closes it at once.
#pragma once

#include "ui/splash/ModOpenFile.h"

#include <QPixmap>
#include <QWidget>
#include <functional>

class WinClock;
class WinTimer;
namespace Ui {
class frmSplash;
}

struct frmSplashEnv {
    WinClock* clock = nullptr; // empty: the system clock
    // Makes the main window that the splash shows. Empty: a new frmMain, deleted when it closes.
    std::function<QWidget*()> createMain;
    ShellOpenFn shellOpen; // empty: ShellOpen
};

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(frmSplashEnv env = {}, QWidget* parent = nullptr);
    ~frmSplash() override;

    static constexpr int MainWindowTick = 15;
    static constexpr int CloseTick = 20;

    Ui::frmSplash* ui;
    WinTimer* Timer1 = nullptr;
    qint32 SplashTicks = 0;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void labURL_Click();
    void SetLinkColour(const QColor& colour);
    bool OnPicture(const QMouseEvent* e) const;

    frmSplashEnv env_;
    QPixmap picture_;
    bool pressedOnPicture_ = false;
};

// Moves a top-level window so that it sits in the middle of its screen's free area.
void CenterOnScreen(QWidget* window);
