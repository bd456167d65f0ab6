// The monitor: a read-only text box that every unit logs through, one line at a time. It keeps at
// most MaxLines lines (the oldest go first) with no undo history, can show each line's local time,
// copies every line with its date, time and the port in force to the session log file (after a first
// line naming the language of the texts, as a saved log has too), and extends
// the box's standard context menu with times, saving, clearing and the log folder.
#pragma once

#include "record/SessionLog.h"

#include <QDateTime>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <functional>

class QMenu;
class QPlainTextEdit;

// What the monitor takes from outside. Left empty: the system clock, a file dialog, the desktop's
// file manager, the user's log folder, no context.
struct MonitorEnv {
    std::function<QDateTime()> now{};
    std::function<QString()> context{}; // stands in the session file before each line, e.g. "COM1 9600"
    std::function<QString(const QString& proposed)> askSavePath{}; // empty answer: cancelled
    std::function<bool(const QUrl&)> openFolder{};                 // false: nothing could open it
    QString logFolder{};
    bool sessionFile = true;
};

class MonitorBox : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxLines = 50000;

    // Takes over box: its present lines are the first of the session file.
    MonitorBox(QPlainTextEdit* box, MonitorEnv env = {}, QObject* parent = nullptr);

    // Adds text as one or more lines (CR LF, LF or CR end a line inside it) at the end.
    void append(const QString& text);
    // Empties the box to a single space; the next line follows that space.
    void clear();

    bool showTimes() const { return showTimes_; }
    void setShowTimes(bool on); // stored in the settings store

    // The lines as shown, with times where they are not shown, UTF-8; false when it cannot be written.
    bool save(const QString& path, QString* error = nullptr);

    const SessionLog& sessionLog() const { return log_; }
    QString logFolder() const { return env_.logFolder; }

    // The box's standard context menu and the monitor's own actions; the caller owns it.
    QMenu* createContextMenu(const QPoint& pos);

private:
    void toFile(const QString& line, const QDateTime& time);
    void saveAs();
    void openLogFolder();

    QPlainTextEdit* box_;
    MonitorEnv env_;
    SessionLog log_;
    bool showTimes_ = false;
    bool fileFailed_ = false;
};
