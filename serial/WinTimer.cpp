#include "serial/WinTimer.h"

#include <chrono>

WinTimer::WinTimer(VirtualClock* clock, QObject* parent) : QObject(parent), clock_(clock) {
    if (clock_) {
        clock_->timers_.append(this);
    } else {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &WinTimer::Timer);
    }
}

WinTimer::~WinTimer() {
    if (clock_) clock_->timers_.removeOne(this);
}

void WinTimer::start() {
    if (!clock_) {
        timer_.start(interval_);
        return;
    }
    active_ = true;
    due_ = clock_->now_ + quint64(qMax(interval_, 1));
}

void WinTimer::stop() {
    if (clock_)
        active_ = false;
    else
        timer_.stop();
}

void WinTimer::setInterval(int ms) {
    interval_ = ms;
    if (!clock_)
        timer_.setInterval(ms);
    else if (active_)
        start();
}

bool WinTimer::isActive() const {
    return clock_ ? active_ : timer_.isActive();
}

void VirtualClock::advance(int ms) {
    const quint64 target = now_ + quint64(qMax(ms, 0));
    for (;;) {
        WinTimer* next = nullptr;
        for (WinTimer* timer : timers_)
            if (timer->active_ && timer->due_ <= target && (!next || timer->due_ < next->due_)) next = timer;
        if (!next) break;
        now_ = next->due_;
        next->due_ = now_ + quint64(qMax(next->interval_, 1));
        emit next->Timer(); // may stop, restart or delete timers
    }
    now_ = target;
}

quint32 SystemTickCount() {
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
