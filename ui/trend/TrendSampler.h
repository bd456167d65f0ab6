// Takes the samples of a trend run: at every interval it asks the main window for the eight
// temperatures and turns what the window's decoder made of the reply into a sample. No reply by the
// time-out is a gap; a channel's fault value is a gap with a mark. The request waits in the window's
// queue behind the user's commands; when it is still waiting (queued, or for its reply) at the next
// interval, that interval's sample is dropped (counted, not drawn) rather than asked for twice.
#pragma once

#include "record/TrendStore.h"
#include "serial/WinTimer.h"
#include "ui/trend/TrendSource.h"

#include <functional>

class TrendSampler : public QObject {
    Q_OBJECT
public:
    static constexpr int IntervalSeconds[] = {1, 2, 5, 10, 30, 60};

    // clock: the tick count and timers (none: the system's; a test drives its own); wallMs: the time
    // stamped on samples, milliseconds since the epoch (none: the system's).
    TrendSampler(TrendSource* source, TrendStore* store, WinClock* clock = nullptr,
                 std::function<qint64()> wallMs = {}, QObject* parent = nullptr);

    void setInterval(int seconds);
    int interval() const { return timer_->interval() / 1000; }
    void start(); // takes the first sample at once
    void stop();  // a reply still awaited is forgotten
    bool isRunning() const { return timer_->isActive(); }

    int dropped() const { return dropped_; }
    int unanswered() const { return unanswered_; }

signals:
    void sampled(const TrendSample& sample); // just appended to the store
    void countsChanged();

private:
    void tick();
    void decoded(const TrendReading& reading);
    void record(const TrendSample& sample);
    void recordUnanswered(); // a gap at the time of the last request
    void giveUpWaiting();    // the sample awaited, if any, has no answer

    TrendSource* source_;
    TrendStore* store_;
    WinClock* clock_;
    std::function<qint64()> wallMs_;
    WinTimer* timer_;
    bool awaiting_ = false;
    qint64 requestedAtMs_ = 0;
    int dropped_ = 0, unanswered_ = 0;
};
