/*
 * Keeps one request in flight at a time: a timer tick sends it, and awaiting_ stays set until a
 * decoded reply, an unanswered signal or a later tick settles it. Whichever comes first clears the
 * flag, so a request yields at most one sample. Readings and gaps alike go through record(),
 * stamped with the time of the request, not of the reply.
 */
#include "ui/trend/TrendSampler.h"

#include "codec/ModuleMap.h"

#include <QDateTime>

TrendSampler::TrendSampler(TrendSource* source, TrendStore* store, WinClock* clock,
                           std::function<qint64()> wallMs, QObject* parent)
    : QObject(parent), source_(source), store_(store), clock_(clock ? clock : &SystemClock::instance()),
      wallMs_(std::move(wallMs)), timer_(clock_->newTimer(this)) {
    if (!wallMs_) wallMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
    timer_->setInterval(1000);
    connect(timer_, &WinTimer::Timer, this, &TrendSampler::tick);
    connect(source_, &TrendSource::temperaturesDecoded, this, &TrendSampler::decoded);
    connect(source_, &TrendSource::unanswered, this, &TrendSampler::giveUpWaiting);
}

void TrendSampler::setInterval(int seconds) {
    timer_->setInterval(seconds * 1000);
}

void TrendSampler::start() {
    // Cleared before tick(), which could otherwise count a drop or record a gap for an earlier
    // request.
    awaiting_ = false;
    timer_->start();
    tick();
}

void TrendSampler::stop() {
    timer_->stop();
    awaiting_ = false;
}

void TrendSampler::tick() {
    // At a 5 s interval, a request sent at 0 s and answered at 7 s costs one drop at 5 s and is
    // stamped 0 s.
    if (awaiting_ && source_->requestPending()) {
        // The line is busy (the user's commands, or a slow answer): the request still waiting is
        // this interval's sample too.
        ++dropped_;
        emit countsChanged();
        return;
    }
    // Has to precede the new time stamp, since the old request's gap is recorded at
    // requestedAtMs_.
    giveUpWaiting();
    requestedAtMs_ = wallMs_();
    if (source_->requestTemperatures())
        awaiting_ = true;
    else
        recordUnanswered(); // nothing could be sent: no answer either
}

void TrendSampler::giveUpWaiting() {
    if (!awaiting_) return;
    awaiting_ = false;
    recordUnanswered();
}

void TrendSampler::recordUnanswered() {
    TrendSample gap = TrendSample::Gap(requestedAtMs_);
    gap.noAnswer = true;
    ++unanswered_;
    record(gap);
}

void TrendSampler::decoded(const TrendReading& reading) {
    if (!awaiting_) return; // a read-all the user clicked, or a reply that came too late
    awaiting_ = false;
    TrendSample sample = TrendSample::Gap(requestedAtMs_);
    // Raw 2503 at divisor 100 becomes 25.03 with two decimals; raw 250 at divisor 10 becomes 25.0
    // with one.
    sample.decimals = reading.divisor == 100 ? 2 : 1;
    for (int c = 0; c < TrendChannels; ++c) {
        const auto raw = reading.raw[size_t(c)];
        if (!raw) continue;
        if (*raw == SensorFaultRaw)
            sample.faults |= quint8(1u << c);
        else
            sample.value[size_t(c)] = float(*raw) / float(reading.divisor);
    }
    record(sample);
}

void TrendSampler::record(const TrendSample& sample) {
    // Appended first, so slots reading the store find the new sample.
    store_->append(sample);
    emit sampled(store_->last());
    emit countsChanged();
}
