// Whether the program has a display to show its windows on. Qt aborts when its platform plugin cannot
// start; the program asks first and ends with one line instead.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Empty when the platform Qt will use (the -platform argument, else QT_QPA_PLATFORM, else the
// desktop's X11 or Wayland) has what it needs; otherwise the line to print.
QString MissingDisplay(const QStringList& arguments, const QProcessEnvironment& environment);

// The line to print when the platform was there on paper but did not start (a DISPLAY that nothing
// answers on).
QString DisplayFailed(const QProcessEnvironment& environment);

// While it lives, a fatal failure of the platform plugin prints DisplayFailed and ends the program
// with exit code 1 instead of an abort; the other messages of that time are passed on once it ends.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};
