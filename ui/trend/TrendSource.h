// What the trend window needs of the main window: the read-all temperature request sent through
// the window's request queue, and the values its decoder made of the reply to that request.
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
    // Sends the read-all request, or queues it behind the window's others; false when nothing was
    // sent (port closed, a search going on, no station address).
    virtual bool requestTemperatures() = 0;
    // True while the last request waits for the line or for its reply.
    virtual bool requestPending() const { return false; }

signals:
    void temperaturesDecoded(const TrendReading& reading); // the reply to the trend's own request
    void unanswered(); // that request had no reply it could decode (a time-out, a bad take)
};
