/*
 * Keeps driven timers registered with their clock, which steps from one due time to the next until
 * it reaches the target.
 */
#include "VirtualClock.h"

DrivenTimer::DrivenTimer(VirtualClock* clock, QObject* parent) : WinTimer(parent), clock_(clock) {
    clock_->timers_.append(this);
}

DrivenTimer::~DrivenTimer() {
    clock_->timers_.removeOne(this);
}

void DrivenTimer::start() {
    active_ = true;
    due_ = clock_->now_ + quint64(qMax(interval_, 1));
}

void DrivenTimer::setInterval(int ms) {
    interval_ = ms;
    if (active_) start();
}

void VirtualClock::advance(int ms) {
    const quint64 target = now_ + quint64(qMax(ms, 0));
    for (;;) {
        DrivenTimer* next = nullptr;
        // The list is searched anew each round because a tick may change it; the strict comparison
        // lets the timer made first win a tie.
        for (DrivenTimer* timer : timers_)
            if (timer->active_ && timer->due_ <= target && (!next || timer->due_ < next->due_)) next = timer;
        if (!next) break;
        now_ = next->due_;
        // Rearmed before the signal, so that a stop or restart in the handler is the last word;
        // next is not touched afterwards.
        next->due_ = now_ + quint64(qMax(next->interval_, 1));
        emit next->Timer(); // may stop, restart or delete timers
    }
    now_ = target;
}
