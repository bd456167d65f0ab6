// The tick count and the timers of a test: time moves only when advance() is called, and every
// driven timer that falls due on the way ticks in time order.
#pragma once

#include "serial/WinTimer.h"

#include <QList>

class VirtualClock;

class DrivenTimer final : public WinTimer {
public:
    explicit DrivenTimer(VirtualClock* clock, QObject* parent = nullptr);
    ~DrivenTimer() override;

    void start() override;
    void stop() override { active_ = false; }
    void setInterval(int ms) override;
    int interval() const override { return interval_; }
    bool isActive() const override { return active_; }

private:
    friend class VirtualClock;
    VirtualClock* clock_;
    int interval_ = 0;
    bool active_ = false;
    quint64 due_ = 0; // clock time of the next tick
};

class VirtualClock final : public WinClock {
public:
    quint32 now() const override { return quint32(now_); }
    WinTimer* newTimer(QObject* parent) override { return new DrivenTimer(this, parent); }
    quint64 elapsed() const { return now_ - start_; }
    void advance(int ms);
    void setNow(quint32 ms) { now_ = start_ = ms; }

private:
    friend class DrivenTimer;
    quint64 now_ = 0, start_ = 0;
    QList<DrivenTimer*> timers_;
};
