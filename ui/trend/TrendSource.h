// What the trend window needs of the main window: the read-all temperature request sent through
// the window's own cycle, the values its decoder made of the reply, and word of every other
// command the window sends (its reply can land in the middle of a sample).
#pragma once

#include <QObject>
#include <array>
#include <optional>

struct TrendReading {
    std::array<std::optional<qint16>, 8> raw; // empty where the reply was too short
    int divisor = 10;                         // 10 or 100: the resolution it was decoded at
};

class TrendSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Sends the read-all request; false when nothing was sent (port closed, a search going on, no
    // station address). The command it sends is not announced by commandSent.
    virtual bool requestTemperatures() = 0;

signals:
    void temperaturesDecoded(const TrendReading& reading);
    void commandSent(); // a command other than the trend's own request
};
