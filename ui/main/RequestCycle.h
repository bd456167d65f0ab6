// The window's request/response cycle, an object of its own that the buttons, the set-all frames, the
// trend sampler and the tests drive: one request on the line at a time, a reply taken when the port
// object has seen the line quiet and Timer1 has run out, checked, judged against the request that
// went out and decoded under the id that was pending for it.
//
// A reply carries no transaction id, so time alone keeps a late reply out of the next request's box:
// after "无应答", or a take that answered nothing, the next request waits until the line has been
// quiet for the reply time-out itself, and a take that begins meanwhile is decoded under the late
// request's own id. A module that answered late raises the time-out for as long as the port is open.
// A line that never goes quiet ends its take at a bound, and the port is closed if it keeps on.
#pragma once

#include "codec/LineGuard.h"
#include "serial/WinTimer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class cComm;

class RequestCycle : public QObject {
    Q_OBJECT
public:
    // The wait for a reply's first byte before the wire times: one second.
    static constexpr int ResponseMs = 1000;
    // A take this much longer than the longest reply its request can get is a line that never
    // goes quiet.
    static constexpr int TakeMarginBytes = 256;
    // A line that has not been quiet for this long since its take was cut is closed.
    static constexpr int FloodCloseMs = 5000;

    // timer1: the window's reply timer (300 ms), which a device search borrows; the cycle connects
    // its tick handler first, so it runs before a scanner's.
    RequestCycle(WinClock& clock, WinTimer* timer1, QObject* parent = nullptr);
    // The port object whose line the cycle works, once the window has made it.
    void Attach(cComm& port);

    qint32 PendingCmd = 0;
    QByteArray RecvBuf;
    bool AllowMonitor = false;

    // A command writes the id of the reply it awaits, then sends. While the line is busy the id
    // goes with the next send into the queue.
    void SetPendingCmd(qint32 id);
    // Frames and sends the command text at once when the line is free, queues it otherwise (a
    // request equal to one queued is that one). False when the text does not convert or the port is
    // closed: nothing is sent or logged.
    enum class SendResult { Sent, Queued, NotAFrame, PortClosed };
    SendResult Send(const QString& text);
    bool AddDecoder(int id, std::function<void()> decoder);
    void ReplaceDecoder(int id, std::function<void()> decoder) { Decoders.insert(id, std::move(decoder)); }
    // The port closed, was lost or went to a device search: nothing is awaited or owed any more.
    void Cancel();
    // The port opened: the time-out is the base one again.
    void PortOpened();

    // A request with this id waits in the queue or on the line for its reply or time-out.
    bool Pending(qint32 id) const;
    // The line takes no request now: one is on it, a take is in progress, or it owes quiet.
    bool LineBusy() const;
    int ResponseWaitMs() const { return guard_.responseMs(); }

signals:
    void MonitorLine(const QString& line);
    // The exchange of a request that went out ended without a decoded reply.
    void Unanswered(qint32 id);
    // The line has brought bytes without a pause for FloodCloseMs: the window closes the port.
    void LineFlooded();

private:
    struct Request {
        qint32 id;
        QByteArray frame;
    };
    qint64 Now() const;
    void Log(const QString& line);
    void Transmit(const Request& request);
    // answered: a frame that answers the request came (decoded, only logged, or an exception).
    void ExchangeDone(bool decoded, bool answered);
    void SendNext();
    bool Taking() const;
    void WaitForLine(); // arms LineFree for when the line owes no more quiet
    // The exchange failed: its reply may still come, so the line owes the time-out's quiet.
    void OweQuiet();
    void LineFreed();
    void OnReceive();
    void OnComm();
    void Timer1_Timer();
    void ReplyTimeout_Timer();
    void ProcessReply();
    int TakeLimit() const;

    cComm* port_ = nullptr;
    WinClock& clock_;
    WinTimer* Timer1;
    WinTimer* ReplyTimeout;
    WinTimer* LineFree; // one-shot: the quiet the line owes has passed
    LineGuard guard_{RtuTiming{ResponseMs}};

    bool Awaiting = false; // a request is on the line without its reply or time-out yet
    bool Late = false;     // its time-out has passed; its reply may still come until the line is free
    std::optional<qint64> LeftWireMs; // when the request on the line had left the wire
    std::optional<qint32> NextCmd;    // the id written while the line was busy
    QList<Request> Queue;             // requests waiting for the line, oldest first
    std::optional<Request> Sent;      // the last request that went out: takes are judged against it
    QHash<int, std::function<void()>> Decoders;
    bool LastRequestBroadcast = false;
    std::optional<qint64> FloodSince; // the take cut for a line that never goes quiet, until it is
    mutable qint64 Unwrapped = 0;     // the clock's tick count, unwrapped

    mutable quint32 LastTick = 0;
};
