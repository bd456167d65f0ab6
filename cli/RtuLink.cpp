#include "cli/RtuLink.h"

#include "cli/CliText.h"
#include "codec/Codec.h"
#include "codec/ReplyFeedback.h"
#include "serial/NetSerial.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

void AppendWord(QByteArray& bytes, quint16 word) {
    bytes.append(char(word >> 8));
    bytes.append(char(word & 0xFF));
}

// Beyond the 3.5 characters Modbus asks for, the line must be quiet after a reply for as long as it
// may hold bytes back before the next request goes out (SerialLine::holdMs): a copy of the reply
// sent again may still be on its way. UnknownHoldMs is for a line whose holding back cannot be
// told: one that brought bytes after a whole reply.
constexpr int UnknownHoldMs = 20;
constexpr qint64 DrainChunkBytes = 64 * 1024;
constexpr int LongestGapLearnedMs = 100; // a gap inside a reply longer than that is a slow module

} // namespace

QByteArray ReadPdu(quint16 first, quint16 count) {
    QByteArray pdu(1, char(0x03));
    AppendWord(pdu, first);
    AppendWord(pdu, count);
    return pdu;
}

QByteArray WriteOnePdu(quint16 reg, quint16 value) {
    QByteArray pdu(1, char(0x06));
    AppendWord(pdu, reg);
    AppendWord(pdu, value);
    return pdu;
}

QByteArray WriteManyPdu(quint16 first, const QList<quint16>& values) {
    QByteArray pdu(1, char(0x10));
    AppendWord(pdu, first);
    AppendWord(pdu, quint16(values.size()));
    pdu.append(char(2 * values.size()));
    for (quint16 value : values)
        AppendWord(pdu, value);
    return pdu;
}

RtuLink::RtuLink(std::FILE* trace) : trace_(trace) {
    clock_.start();
    clockStartMs_ = LineMemory::NowMs();
}

RtuLink::~RtuLink() = default;

std::optional<PortProblem> RtuLink::open(const QString& device, const LineSettings& line) {
    port_.close();
    longestGapMs_ = 0;
    line_ = line;
    // What a run before this one left on this port: a request whose reply may still be on its way.
    memory_.emplace(device);
    facts_ = memory_->recall().value_or(LineFacts{});
    if (facts_.unansweredAtMs) guard_.failed(*facts_.unansweredAtMs - clockStartMs_, facts_.waitMs);
    if (facts_.leftWireMs) lateFrom_ = *facts_.leftWireMs - clockStartMs_;
    guard_.adoptLearned(facts_.learnedMs);
    if (auto problem = port_.open(device)) return problem;
    if (auto problem = port_.setLine(line)) {
        port_.close();
        return problem;
    }
    if (!port_.setFlowControl(0) || !port_.setModemLines(true, true)) {
        PortProblem problem;
        problem.device = device;
        problem.detail = port_.io() ? port_.io()->errorString() : QString();
        port_.close();
        return problem;
    }
    // A serial server's segments are waited out only where that protects something: after a failed
    // try, after bytes after a reply, or a gap seen inside one.
    holdMs_ = port_.holdMs();
    updateHold();
    return std::nullopt;
}

void RtuLink::updateHold() {
    guard_.setHoldMs(silenceMs() + std::max(holdMs_, longestGapMs_));
}

bool RtuLink::setBaud(int baud) {
    LineSettings next = line_;
    next.baud = baud;
    if (!port_.isConnected() || port_.setLine(next)) return false;
    line_ = next;
    updateHold();
    return true;
}

std::optional<PortProblem> RtuLink::lost() {
    return port_.lost();
}

double RtuLink::wireMs(int bytes) const {
    return WireMs(bytes, line_.baud, CharacterBits(line_.hasParity(), line_.stopBitCount()));
}

int RtuLink::silenceMs() const {
    return std::max(2, int(std::ceil(wireMs(1) * 3.5)));
}

void RtuLink::log(const QString& label, const QByteArray& bytes) {
    if (!trace_) return;
    // QString::number, not printf: the C library's numeric locale would turn the point into a comma.
    const QString ms = QString::number(double(clock_.nsecsElapsed()) / 1e6, 'f', 3).rightJustified(10);
    std::fprintf(trace_, "%s %s%s\n", qPrintable(ms), qPrintable(label), qPrintable(GetHEXString(bytes)));
    std::fflush(trace_);
}

QString Exchange::problemText() const {
    QStringList distinct;
    for (const QString& p : problems)
        if (!distinct.contains(p)) distinct.append(p);
    return distinct.isEmpty() ? problem : distinct.join(CliText::tr("、"));
}

Exchange RtuLink::exchange(quint8 station, const QByteArray& pdu) {
    const auto frame = BuildFrame(GetHEXString(char(station) + pdu));
    Exchange result;
    QStringList problems;
    for (int attempt = 0; frame && attempt <= retries_; ++attempt) {
        if (!waitQuiet()) {
            result.outcome = Exchange::Outcome::NoAnswer;
            result.problem = CliText::tr("线路上一直有数据，请求未发送");
            problems.append(result.problem);
            break;
        }
        const int tries = result.tries + 1;
        result = once(*frame);
        result.tries = tries;
        if (!result.problem.isEmpty()) problems.append(result.problem);
        if (result.outcome == Exchange::Outcome::Reply || result.outcome == Exchange::Outcome::Exception) {
            guard_.answered();
            if (facts_.unansweredAtMs) {
                facts_.unansweredAtMs.reset();
                facts_.leftWireMs.reset();
                remember();
            }
            break;
        }
        if (lost()) break; // a serial server that closed: no try can be answered
    }
    result.problems = problems;
    return result;
}

void RtuLink::unanswered(qint64 leftWireMs) {
    guard_.failed(now());
    lateFrom_ = leftWireMs;
    facts_.unansweredAtMs = clockStartMs_ + now();
    facts_.leftWireMs = clockStartMs_ + leftWireMs;
    facts_.waitMs = guard_.responseMs();
    remember();
}

void RtuLink::remember() {
    if (memory_) memory_->keep(facts_);
}

bool RtuLink::drain() {
    // At most a bounded piece at a time: a line that floods is read on by the caller's loop, which
    // gives up on it, instead of being gathered here without end.
    QByteArray dropped = io().read(DrainChunkBytes);
    while (dropped.size() < DrainChunkBytes && io().waitForReadyRead(0))
        dropped += io().read(DrainChunkBytes - dropped.size());
    if (dropped.isEmpty()) return false;
    bool learned = false;
    guard_.bytes(now());
    if (lateFrom_) {
        // The first bytes after a try without an answer: its reply, late. The wait grows to cover it.
        const qint64 lateMs = now() - *lateFrom_;
        lateFrom_.reset();
        if (const auto longer = guard_.learnLate(lateMs)) {
            learned = true;
            facts_.learnedMs = *longer;
            remember();
            if (notices_) {
                std::fputs(qPrintable(SlowModuleLine(lateMs, *longer) + u'\n'), notices_);
                std::fflush(notices_);
            }
        }
    }
    discard(dropped);
    return learned;
}

void RtuLink::discard(const QByteArray& bytes) {
    // Bytes after a whole reply: the line holds back more than it has shown.
    holdMs_ = std::max(holdMs_, UnknownHoldMs);
    updateHold();
    if (bytes.size() <= BadTakeShownBytes) {
        log(CliText::tr("丢弃: "), bytes);
        return;
    }
    log(CliText::tr("丢弃 %1 字节: ").arg(bytes.size()), bytes.left(BadTakeShownBytes));
}

bool RtuLink::waitQuiet() {
    const auto giveUpTime = [this] {
        return std::max(now(), guard_.readyAtMs()) + UnknownHoldMs + guard_.responseMs();
    };
    drain();
    qint64 giveUpAt = giveUpTime();
    for (;;) {
        // What the line brings meanwhile may lengthen the quiet it needs.
        const qint64 quietAt = guard_.readyAtMs();
        if (now() >= quietAt) return true;
        if (now() >= giveUpAt) return false;
        // A late reply that raised the wait owes the longer quiet, once.
        if (io().waitForReadyRead(int(std::max<qint64>(1, std::min(quietAt, giveUpAt) - now()))) && drain())
            giveUpAt = std::max(giveUpAt, giveUpTime());
    }
}

Exchange RtuLink::once(const QByteArray& frame) {
    Exchange result;
    QIODevice& line = io();
    log(CliText::tr("发送: "), frame);
    const qint64 sentMs = now();
    port_.writeAll(frame, 1000 + int(wireMs(int(frame.size()))));

    RtuExchange reply(frame, guard_.exchangeTiming(), sentMs, line_.baud,
                      CharacterBits(line_.hasParity(), line_.stopBitCount()));
    QByteArray bytes;
    while (reply.state() == RtuExchange::State::Incomplete) {
        const qint64 wait = reply.waitMs(now());
        if (wait > 0 && line.waitForReadyRead(int(std::min<qint64>(wait, INT_MAX)))) {
            bytes = line.readAll();
            if (!bytes.isEmpty()) {
                // A gap inside a reply shows what the line holds back: its copy could hide in one.
                if (const auto last = guard_.lastByteMs(); !reply.reply().isEmpty() && last) {
                    longestGapMs_ = int(std::max<qint64>(
                        longestGapMs_, std::min<qint64>(now() - *last, LongestGapLearnedMs)));
                    updateHold();
                }
                guard_.bytes(now());
            }
            reply.feed(bytes, now());
        } else if (lost()) {
            break; // what came before the close is no reply
        } else {
            reply.advance(now());
        }
    }
    if (!reply.reply().isEmpty()) log(CliText::tr("接收: "), reply.reply());
    if (reply.surplus() > 0) discard(bytes.right(reply.surplus())); // read with the reply's last bytes
    result.reply = reply.reply();
    result.problem = reply.problem();
    switch (reply.verdict()) {
    case RtuExchange::Verdict::Reply:
        result.outcome = Exchange::Outcome::Reply;
        break;
    case RtuExchange::Verdict::Exception:
        result.outcome = Exchange::Outcome::Exception;
        result.exceptionCode = reply.exceptionCode();
        break;
    case RtuExchange::Verdict::NoAnswer:
        result.outcome = Exchange::Outcome::NoAnswer;
        unanswered(reply.leftWireMs());
        break;
    default:
        result.outcome = Exchange::Outcome::BadReply;
        guard_.failed(now()); // bytes that answered nothing: the rest of them may follow
    }
    return result;
}
