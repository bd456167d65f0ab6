#include "ui/main/RequestCycle.h"

#include "codec/Codec.h"
#include "codec/ReplyFeedback.h"
#include "serial/PComm.h"
#include "serial/cComm.h"
#include "ui/main/CommandIds.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {
class CycleText {
    Q_DECLARE_TR_FUNCTIONS(frmMain)
};
} // namespace

RequestCycle::RequestCycle(WinClock& clock, WinTimer* timer1, QObject* parent)
    : QObject(parent), clock_(clock), Timer1(timer1), ReplyTimeout(clock.newTimer(this)),
      LineFree(clock.newTimer(this)), LastTick(clock.now()) {
    connect(Timer1, &WinTimer::Timer, this, &RequestCycle::Timer1_Timer);
    connect(ReplyTimeout, &WinTimer::Timer, this, &RequestCycle::ReplyTimeout_Timer);
    connect(LineFree, &WinTimer::Timer, this, &RequestCycle::LineFreed);
}

void RequestCycle::Attach(cComm& port) {
    if (port_) disconnect(port_, nullptr, this, nullptr);
    port_ = &port;
    connect(port_, &cComm::OnComm, this, &RequestCycle::OnComm);
    connect(port_, &cComm::OnReceive, this, &RequestCycle::OnReceive);
}

qint64 RequestCycle::Now() const {
    const quint32 tick = clock_.now();
    Unwrapped += quint32(tick - LastTick);
    LastTick = tick;
    return Unwrapped;
}

void RequestCycle::Log(const QString& line) {
    if (AllowMonitor) emit MonitorLine(line);
}

bool RequestCycle::AddDecoder(int id, std::function<void()> decoder) {
    if (id == CommandId::NoReplyAwaited || id == CommandId::ReplyOnlyLogged || Decoders.contains(id)) {
        qCritical("frmMain::AddDecoder: PendingCmd id %d is taken", id);
        Q_ASSERT_X(false, "frmMain::AddDecoder", "a PendingCmd id is taken");
        return false;
    }
    Decoders.insert(id, std::move(decoder));
    return true;
}

bool RequestCycle::LineBusy() const {
    return Awaiting || Late || Taking() || Now() < guard_.readyAtMs();
}

void RequestCycle::SetPendingCmd(qint32 id) {
    if (LineBusy())
        NextCmd = id;
    else
        PendingCmd = id;
}

RequestCycle::SendResult RequestCycle::Send(const QString& text) {
    const auto frame = BuildFrame(text);
    if (!frame) return SendResult::NotAFrame;
    if (!port_ || !port_->PortOpen()) return SendResult::PortClosed;
    const Request request{NextCmd.value_or(PendingCmd), *frame};
    NextCmd.reset();
    if (!LineBusy() && Queue.isEmpty()) {
        Transmit(request);
        return SendResult::Sent;
    }
    const bool queued = std::any_of(Queue.cbegin(), Queue.cend(), [&](const Request& waiting) {
        return waiting.id == request.id && waiting.frame == request.frame;
    });
    if (!queued) Queue.append(request);
    SendNext(); // or arm the wait for the line to be free
    return SendResult::Queued;
}

void RequestCycle::Transmit(const Request& request) {
    PendingCmd = request.id;
    if (!port_->SendData(request.frame)) return; // the port was lost instead: it says so in the monitor
    Sent = request;
    Awaiting = true;
    Late = false;
    LastRequestBroadcast = request.frame.at(0) == 0;
    Log(CycleText::tr("发送: \r\n") + GetHEXString(request.frame));
    // From when the request has left the wire: the wait for the first byte plus the longest reply.
    const auto& open = port_->lineSettings();
    const LineSettings line = LineOfSio(open.BaudCode, open.ModeByte()).value_or(LineSettings{.baud = 0});
    const int rate = line.baud;
    const double bits = CharacterBits(line.hasParity(), line.stopBitCount());
    const int requestWireMs = int(std::ceil(WireMs(request.frame.size(), rate, bits)));
    LeftWireMs = Now() + requestWireMs;
    ReplyTimeout->setInterval(
        ReplyTimeoutMs(rate, bits, LongestReplyLength(request.frame), guard_.responseMs()) + requestWireMs);
    ReplyTimeout->start();
}

void RequestCycle::ExchangeDone(bool decoded, bool answered) {
    // A request past its time-out was said to be unanswered then.
    const bool sayUnanswered = Awaiting && !decoded;
    Awaiting = false;
    Late = false;
    LeftWireMs.reset();
    NextCmd.reset();
    ReplyTimeout->stop();
    if (answered)
        guard_.answered();
    else
        OweQuiet();
    if (sayUnanswered && Sent) emit Unanswered(Sent->id);
    SendNext();
}

void RequestCycle::OweQuiet() {
    guard_.failed(Now(), ReplyTimeout->interval());
}

bool RequestCycle::Taking() const {
    // Bytes in the store, or the quiet time and Timer1 running for them. Bytes that arrive while no
    // reply is awaited at all stay in the store for the next take, and hold nothing up.
    return PendingCmd != CommandId::NoReplyAwaited && ((port_ && port_->DataLen() > 0) || Timer1->isActive());
}

void RequestCycle::WaitForLine() {
    LineFree->setInterval(int(std::clamp<qint64>(guard_.readyAtMs() - Now(), 1, INT_MAX)));
    LineFree->start();
}

void RequestCycle::LineFreed() {
    LineFree->stop();
    // Quiet only as far as the last poll saw: what the line brought since then is read first.
    port_->PollTick();
    if (Taking()) return; // the take ends in its own handler
    if (Now() < guard_.readyAtMs()) {
        WaitForLine(); // bytes came meanwhile
        return;
    }
    // Quiet for the time-out since the late request's: nothing more is owed to it.
    Late = false;
    LeftWireMs.reset();
    SendNext();
}

void RequestCycle::SendNext() {
    if (Queue.isEmpty() || !port_ || !port_->PortOpen()) return;
    if (!LineBusy()) {
        LineFree->stop();
        // What came after the last take belongs to no request that is still awaited.
        port_->GetData();
        Transmit(Queue.takeFirst());
        return;
    }
    // Only the owed quiet ends by itself; a take or a request on the line ends in its own handler.
    if (!Awaiting && !Late && !Taking()) WaitForLine();
}

void RequestCycle::Cancel() {
    Queue.clear();
    Sent.reset();
    Awaiting = false;
    Late = false;
    LeftWireMs.reset();
    NextCmd.reset();
    FloodSince.reset();
    ReplyTimeout->stop();
    LineFree->stop();
}

void RequestCycle::PortOpened() {
    Cancel();
    guard_.reset(RtuTiming{ResponseMs});
}

bool RequestCycle::Pending(qint32 id) const {
    if (Awaiting && Sent && Sent->id == id) return true;
    return std::any_of(Queue.cbegin(), Queue.cend(),
                       [id](const Request& waiting) { return waiting.id == id; });
}

int RequestCycle::TakeLimit() const {
    return (Sent ? LongestReplyLength(Sent->frame) : LongestRtuFrame) + TakeMarginBytes;
}

void RequestCycle::OnReceive() {
    // Bytes that the cycle ignores (nothing awaited) end no wait either.
    if (PendingCmd == CommandId::NoReplyAwaited) return;
    const qint64 now = Now();
    guard_.bytes(now);
    if (Awaiting) {
        ReplyTimeout->stop(); // a reply has begun: from here the take ends it
    } else if (Late && LeftWireMs) {
        // The first byte of the late reply: the module needs longer than the wait it was given.
        if (const auto longer = guard_.learnLate(now - *LeftWireMs))
            Log(SlowModuleLine(now - *LeftWireMs, *longer));
        LeftWireMs.reset();
    }
    if (port_->DataLen() <= TakeLimit()) return;
    // A take longer than any reply: the line never goes quiet. Its bytes are dropped, the
    // request on it has failed, and the queue waits for the line to be quiet.
    port_->GetData();
    Timer1->stop();
    if (!FloodSince) {
        FloodSince = now;
        Log(CycleText::tr("线路上一直有数据"));
    }
    if (Awaiting || Late) ExchangeDone(false, false);
    if (now - *FloodSince >= FloodCloseMs) {
        Cancel();
        emit LineFlooded();
    }
}

void RequestCycle::OnComm() {
    FloodSince.reset(); // the line has been quiet for the port object's quiet time
    if (PendingCmd == CommandId::NoReplyAwaited) return;
    Timer1->stop();
    Timer1->start();
}

void RequestCycle::Timer1_Timer() {
    Timer1->stop();
    if (PendingCmd != CommandId::NoReplyAwaited) ProcessReply();
}

void RequestCycle::ReplyTimeout_Timer() {
    ReplyTimeout->stop();
    // A search that started meanwhile awaits nothing of its own here.
    if (PendingCmd != CommandId::NoReplyAwaited) Log(NoReplyLine(ReplyTimeout->interval()));
    Awaiting = false;
    Late = true; // its reply may still come: it is taken under its own id until the line is free
    OweQuiet();
    if (Sent) emit Unanswered(Sent->id);
    WaitForLine(); // once it has been quiet for the time-out, nothing more is owed to the late request
}

void RequestCycle::ProcessReply() {
    if (PendingCmd == CommandId::NoReplyAwaited) return;
    RecvBuf = port_->GetData();
    if (RecvBuf.isEmpty()) return;
    const bool awaited = Awaiting || Late;
    // Fewer than 3 bytes never pass the check. A bad take is shown, but it is no reply; it ends the
    // exchange all the same.
    if (!CheckCRC(RecvBuf, int(RecvBuf.size()))) {
        Log(BadTakeLine(RecvBuf));
        // Every module on the line answers station 0: their replies overlap.
        if (LastRequestBroadcast)
            Log(CycleText::tr("（请求发往站 0，即广播地址：线上似乎有多个模块同时应答，应答互相冲突。"
                              "请只接一个模块，或在“地址”框中填写模块自己的站地址。）"));
        if (awaited) {
            ExchangeDone(false, false);
        } else {
            OweQuiet();
            SendNext();
        }
        return;
    }
    // A frame is judged against the request that went out last under the pending id: one from another
    // station, of another function or with another register count (a late reply to an earlier
    // request) is named, and not decoded under this request's id.
    const QString problem =
        Sent && Sent->id == PendingCmd ? RtuExchange::ProblemOf(Sent->frame, RecvBuf) : QString();
    // A Modbus exception reply (function code with bit 7 set) carries no register data.
    const bool exceptionReply = IsExceptionReply(RecvBuf);
    const auto decoder = Decoders.constFind(PendingCmd);
    const bool decoded = !exceptionReply && problem.isEmpty() && decoder != Decoders.constEnd();
    if (decoded) (*decoder)();
    Log(CycleText::tr("接收: \r\n") + GetHEXString(RecvBuf));
    if (!problem.isEmpty())
        Log(problem);
    else if (exceptionReply)
        Log(ExceptionLine(RecvBuf));
    // A frame that answers the request (decoded, only logged, or an exception) clears the line; one
    // that answers nothing leaves it owing quiet.
    if (awaited) {
        ExchangeDone(decoded, problem.isEmpty());
        return;
    }
    if (!problem.isEmpty()) OweQuiet();
    SendNext();
}
