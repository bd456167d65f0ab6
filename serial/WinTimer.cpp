/*
 * Forwards a precise QTimer's timeout as Timer and supplies the shared clock.
 */
#include "serial/WinTimer.h"

#include <chrono>

QtWinTimer::QtWinTimer(QObject* parent) : WinTimer(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &WinTimer::Timer);
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

quint32 SystemTickCount() {
    using namespace std::chrono;
    // The cast wraps after about 49.7 days, so elapsed time needs unsigned subtraction.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
