// What every command of krt6080e-cli builds on: the session with the module (options, link, checked
// reads and writes), the output (lines or one JSON document) and the failure that ends the program.
#pragma once

#include "cli/CliOptions.h"
#include "cli/CommandTable.h"
#include "cli/Interrupt.h"
#include "cli/RtuLink.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "codec/ReplyFeedback.h"
#include "serial/ProblemText.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>
#include <utility>

namespace cli {

inline const QLocale Plain = QLocale::c(); // output for scripts: a point as decimal separator everywhere

inline void Print(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

inline void PrintError(const QString& text) {
    std::fprintf(stderr, "krt6080e-cli: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

[[noreturn]] inline void Fail(int code, const QString& message) {
    throw CliFailure{code, message};
}

inline void FailOnException(const Exchange& e, int station) {
    if (e.outcome == Exchange::Outcome::Exception)
        Fail(ExitException, CliText::tr("站 %1 异常应答: %2").arg(station).arg(ExceptionLine(e.reply)));
}

inline qint16 Signed(quint16 word) {
    return qint16(word);
}

inline QString ChannelName(int ch) {
    return QStringLiteral("CH%1").arg(ch);
}

class Session {
public:
    explicit Session(const CliOptions& o) : o_(o), station_(o.station) { link_.emplace(trace()); }

    const CliOptions& options() const { return o_; }
    RtuLink& link() { return *link_; }
    // Closes the port (its lock and exclusive mode released); connect() opens it again.
    void close() { link_.emplace(trace()); }
    bool isOpen() const { return link_->isOpen(); }
    // The station the reads and writes go to: --station, or the one a command found.
    int station() const { return station_; }
    void setStation(int station) { station_ = station; }

    // The device of a port name: a COMn of the map, or the name itself (a device path, a server's
    // address). The map's own problems (a duplicate in KRT6080E_PORTS, a line of ports.conf) are said,
    // once a run.
    static QString DeviceOf(const QString& port) {
        if (!port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return port;
        bool ok = false;
        const int number = port.mid(3).toInt(&ok);
        const PortScan scan = ScanPorts();
        const QString why = PortsFileMessage(scan);
        const QString device = ok ? DeviceForPort(number, scan) : QString();
        if (device.isEmpty())
            Fail(ExitPort, NotInMapMessage(port) + (why.isEmpty() ? QString() : u'\n' + why));
        static bool said = false;
        if (!why.isEmpty() && !std::exchange(said, true)) PrintError(why);
        return device;
    }
    static QString NotInMapMessage(const QString& port) {
        return CliText::tr("端口 %1 不存在（COM 映射中没有这个编号）；krt6080e-cli ports 列出 COM 映射")
            .arg(port);
    }
    // Why a port will not open or was lost, in the command line's words: the window's advice to
    // choose the port again in its list becomes the command that lists the ports.
    static QString OpenProblemText(const QString& port, const PortProblem& problem, bool lost = false) {
        if (problem.kind == PortProblem::Missing)
            return (lost ? CliText::tr("串口 %1（%2）已断开：设备不存在。")
                         : CliText::tr("无法打开串口 %1（%2）：设备不存在。"))
                       .arg(port, problem.device) +
                   u'\n' + CliText::tr("请检查适配器是否已插好；krt6080e-cli ports 列出 COM 映射。");
        return lost ? LostMessage(port, problem) : ProblemMessage(port, problem);
    }

    // Opens the port at the line settings with this command's time-out and retries (or the options').
    void connect() { connect(o_.line); }
    void connect(const LineSettings& line) {
        CheckInterrupt();
        const QString device = DeviceOf(o_.port);
        if (o_.connectTimeoutMs) link_->setConnectTimeoutMs(*o_.connectTimeoutMs);
        if (const auto problem = link_->open(device, line))
            Fail(ExitPort, OpenProblemText(o_.port, *problem));
        useTiming();
    }
    // The command's time-out and retries, or those given; retries: another count for a while (a search).
    void useTiming(std::optional<int> retries = {}) {
        link_->setTimeoutMs(o_.timeoutMs.value_or(o_.command ? o_.command->timeoutMs : 300));
        link_->setByteTimeoutMs(o_.byteTimeoutMs.value_or(RtuTiming::DefaultByteTimeoutMs));
        link_->setRetries(retries ? *retries : o_.retries.value_or(o_.command ? o_.command->retries : 2));
    }
    // Fails with the reason when a serial server closed the connection.
    void checkLost() {
        if (const auto lost = link_->lost()) Fail(ExitPort, OpenProblemText(o_.port, *lost, true));
    }

    Exchange ask(const QByteArray& pdu, int station) {
        CheckInterrupt();
        Exchange e = link_->exchange(quint8(station), pdu);
        checkLost(); // a serial server that closed the connection: that, not what was read before it closed
        FailOnException(e, station);
        if (!e.ok())
            Fail(ExitNoAnswer,
                 CliText::tr("站 %1 %2（共试 %3 次）").arg(station).arg(e.problemText()).arg(e.tries) +
                     (e.outcome == Exchange::Outcome::NoAnswer
                          ? CliText::tr("：请检查 --baud、--station 是否与模块一致，"
                                        "接线是否正确，或用 scan 查找模块")
                          : QString()));
        return e;
    }

    QList<quint16> read(quint16 first, int count, std::optional<int> station = {}) {
        const Exchange e = ask(ReadPdu(first, quint16(count)), station.value_or(station_));
        QList<quint16> words;
        for (int i = 0; i < count; ++i)
            words.append(e.word(i));
        return words;
    }

    quint16 readOne(quint16 reg) { return read(reg, 1).front(); }

    // Eight channels' registers from first: one request when all eight are written, single writes
    // otherwise; then read back and compared.
    void writeChannels(quint16 first, const QMap<int, quint16>& values, const QString& what, bool asSigned) {
        if (values.size() == ModuleChannels)
            ask(WriteManyPdu(first, values.values()), station_);
        else
            writeEach(first, values);
        if (o_.noVerify) return;
        const QList<quint16> back = read(first, ModuleChannels);
        for (auto it = values.begin(); it != values.end(); ++it)
            if (back[it.key() - 1] != it.value()) {
                const auto shown = [&](quint16 w) {
                    return asSigned ? OffsetText(Signed(w), Plain) : BValueText(w);
                };
                Fail(ExitVerify, CliText::tr("CH%1 的%2读回为 %3，写入的是 %4")
                                     .arg(it.key())
                                     .arg(what, shown(back[it.key() - 1]), shown(it.value())));
            }
    }

    // One register written and read back; the low byte only for the list codes.
    void writeSetting(quint16 reg, quint16 value, const QString& name, bool lowByte) {
        ask(WriteOnePdu(reg, value), station_);
        if (o_.noVerify) return;
        quint16 back = readOne(reg);
        if (lowByte) back &= 0xFF;
        if (back != value)
            Fail(ExitVerify, CliText::tr("%1读回为 %2，写入的是 %3").arg(name).arg(back).arg(value));
    }

private:
    // Single writes; one that fails names the channels already written and the one that failed.
    void writeEach(quint16 first, const QMap<int, quint16>& values) {
        QStringList written;
        for (auto it = values.begin(); it != values.end(); ++it) {
            try {
                ask(WriteOnePdu(quint16(first + it.key() - 1), it.value()), station_);
            } catch (const CliFailure& failure) {
                throw CliFailure{failure.code,
                                 (written.isEmpty()
                                      ? CliText::tr("CH%1 写入失败，未写入任何通道: %2").arg(it.key())
                                      : CliText::tr("已写入 %1；CH%2 写入失败，其余未写入: %3")
                                            .arg(written.join(u' '))
                                            .arg(it.key()))
                                     .arg(failure.message)};
            }
            written.append(ChannelName(it.key()));
        }
    }

    std::FILE* trace() const { return o_.verbose ? stderr : nullptr; }

    const CliOptions& o_;
    int station_;
    std::optional<RtuLink> link_;
};

// Output: lines on stdout, or one JSON document at the end (a failure goes into that document). A
// streaming command prints a JSON document a line as it goes (JSON lines) and its root last.
class Output {
public:
    explicit Output(const CliOptions& o) : o_(o) {}
    void line(const QString& text) {
        if (!o_.json && !o_.quiet) Print(text + u'\n');
    }
    QJsonObject& json() { return root_; }
    void setStreaming() { streaming_ = true; }
    void stream(const QJsonObject& object) {
        if (o_.json && !o_.quiet)
            Print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n');
    }
    // A command that printed its JSON document itself as it went.
    void printedItself() { finished_ = true; }
    void finish() {
        if (finished_) return;
        finished_ = true;
        if (!o_.json || o_.quiet) return;
        if (streaming_)
            stream(root_);
        else
            Print(QString::fromUtf8(QJsonDocument(root_).toJson(QJsonDocument::Indented)));
    }

private:
    const CliOptions& o_;
    QJsonObject root_;
    bool streaming_ = false, finished_ = false;
};

// A number as the module resolves it: 24.99, not 24.991999999999997.
inline QJsonValue Number(double value, int decimals) {
    return QJsonValue(QString::number(value, 'f', decimals).toDouble());
}

struct Settings {
    int station, baudCode, parityCode, stopCode;
};

// The station may have been read already (by a wait for the module's answer).
inline Settings ReadSettings(Session& s, std::optional<int> station = {}) {
    return {station ? *station : s.readOne(ModuleReg::Station), s.readOne(ModuleReg::BaudCode) & 0xFF,
            s.readOne(ModuleReg::ParityCode) & 0xFF, s.readOne(ModuleReg::StopCode) & 0xFF};
}

inline QString CodeText(const std::array<const char*, 3>& texts, int code) {
    return code >= 0 && code < 3 ? QString::fromLatin1(texts[size_t(code)]) : CliText::tr("未知");
}

} // namespace cli
