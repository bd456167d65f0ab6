// A window timer: stopped or running, with an interval, raising Timer on every tick. The window and
// the port object take one from a WinClock: the system clock gives timers over QTimer, a test's VirtualClock
// gives timers that tick only when the clock is advanced, so tests and benchmarks drive time
// themselves.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>
#include <functional>

class WinTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0; // (re)starts the countdown of a full interval
    virtual void stop() = 0;
    virtual void setInterval(int ms) = 0; // restarts the countdown of a running timer, as QTimer does
    virtual int interval() const = 0;
    virtual bool isActive() const = 0;

signals:
    void Timer();
};

// The millisecond tick count and the timers that run on it.
class WinClock {
public:
    virtual ~WinClock() = default;
    virtual quint32 now() const = 0; // modulo 2^32
    virtual WinTimer* newTimer(QObject* parent) = 0;
    std::function<quint32()> tickSource() const {
        return [this] { return now(); };
    }
};

// The system's tick count: milliseconds of a steady clock, modulo 2^32.
quint32 SystemTickCount();

// A window timer over a precise QTimer.
class QtWinTimer final : public WinTimer {
public:
    explicit QtWinTimer(QObject* parent = nullptr);
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    void setInterval(int ms) override { timer_.setInterval(ms); }
    int interval() const override { return timer_.interval(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class SystemClock final : public WinClock {
public:
    quint32 now() const override { return SystemTickCount(); }
    WinTimer* newTimer(QObject* parent) override { return new QtWinTimer(parent); }
    // The one system clock of the program.
    static SystemClock& instance();
};
