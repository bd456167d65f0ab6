// A window timer: stopped or running, with an interval, raising Timer on every tick. On its own it
// runs a QTimer; given a VirtualClock, it ticks only when that clock is advanced, so tests and
// benchmarks drive time themselves.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <functional>

class VirtualClock;

class WinTimer : public QObject {
    Q_OBJECT
public:
    explicit WinTimer(VirtualClock* clock = nullptr, QObject* parent = nullptr);
    ~WinTimer() override;

    void start(); // (re)starts the countdown of a full interval
    void stop();
    void setInterval(int ms); // restarts the countdown of a running timer, as QTimer does
    int interval() const { return interval_; }
    bool isActive() const;

signals:
    void Timer();

private:
    friend class VirtualClock;
    VirtualClock* clock_;
    QTimer timer_;
    int interval_ = 0;
    bool active_ = false; // driven timers only
    quint64 due_ = 0;     // driven timers only: clock time of the next tick
};

// The tick count and the timers of a test: time moves only when advance() is called, and every
// driven timer that falls due on the way ticks in time order.
class VirtualClock {
public:
    quint32 now() const { return quint32(now_); } // the millisecond tick count, modulo 2^32
    quint64 elapsed() const { return now_ - start_; }
    void advance(int ms);
    void setNow(quint32 ms) { now_ = start_ = ms; }
    std::function<quint32()> tickSource() {
        return [this] { return now(); };
    }

private:
    friend class WinTimer;
    quint64 now_ = 0, start_ = 0;
    QList<WinTimer*> timers_;
};

// The system's tick count: milliseconds of a steady clock, modulo 2^32.
quint32 SystemTickCount();
