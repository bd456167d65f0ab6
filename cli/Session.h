// What every command of krt6080e-cli builds on: the session with the module (options, link, checked
// reads and writes), the output (lines or one JSON document) and the failure that ends the program.
#pragma once

#include "cli/CliOptions.h"
#include "cli/RtuLink.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "codec/ReplyFeedback.h"
#include "serial/PortCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <cstdio>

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
    explicit Session(const CliOptions& o) : o_(o), link_(o.verbose ? stderr : nullptr) {}

    const CliOptions& options() const { return o_; }
    RtuLink& link() { return link_; }

    static QString DeviceOf(const QString& port) {
        if (port.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
            bool ok = false;
            const int number = port.mid(3).toInt(&ok);
            const QString device = ok ? DeviceForPort(number) : QString();
            if (device.isEmpty()) {
                // The map may lack it because the port file or KRT6080E_PORTS could not be read.
                const QString why = PortsFileMessage(ScanPorts());
                Fail(ExitPort, CliText::tr("端口 %1 不存在（COM 映射中没有这个编号）").arg(port) +
                                   (why.isEmpty() ? QString() : u'\n' + why));
            }
            return device;
        }
        return port;
    }

    void connect(int defaultTimeout = 300, int defaultRetries = 2) {
        const QString device = DeviceOf(o_.port);
        if (const auto problem = link_.open(device, o_.line))
            Fail(ExitPort, ProblemMessage(o_.port, *problem));
        link_.setTimeoutMs(o_.timeoutMs.value_or(defaultTimeout));
        link_.setByteTimeoutMs(o_.byteTimeoutMs.value_or(RtuTiming::DefaultByteTimeoutMs));
        link_.setRetries(o_.retries.value_or(defaultRetries));
    }

    Exchange ask(const QByteArray& pdu, int station) {
        Exchange e = link_.exchange(quint8(station), pdu);
        FailOnException(e, station);
        if (!e.ok())
            Fail(ExitNoAnswer,
                 CliText::tr("站 %1 %2（共试 %3 次）").arg(station).arg(e.problem).arg(e.tries));
        return e;
    }

    QList<quint16> read(quint16 first, int count, std::optional<int> station = {}) {
        const Exchange e = ask(ReadPdu(first, quint16(count)), station.value_or(o_.station));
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
            ask(WriteManyPdu(first, values.values()), o_.station);
        else
            for (auto it = values.begin(); it != values.end(); ++it)
                ask(WriteOnePdu(quint16(first + it.key() - 1), it.value()), o_.station);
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
        ask(WriteOnePdu(reg, value), o_.station);
        if (o_.noVerify) return;
        quint16 back = readOne(reg);
        if (lowByte) back &= 0xFF;
        if (back != value)
            Fail(ExitVerify, CliText::tr("%1读回为 %2，写入的是 %3").arg(name).arg(back).arg(value));
    }

private:
    const CliOptions& o_;
    RtuLink link_;
};

// Output: lines on stdout, or one JSON document at the end.
class Output {
public:
    explicit Output(const CliOptions& o) : o_(o) {}
    void line(const QString& text) {
        if (!o_.json && !o_.quiet) Print(text + u'\n');
    }
    QJsonObject& json() { return root_; }
    void finish() {
        if (o_.json && !o_.quiet)
            Print(QString::fromUtf8(QJsonDocument(root_).toJson(QJsonDocument::Indented)));
    }

private:
    const CliOptions& o_;
    QJsonObject root_;
};

inline QJsonValue Number(double value) {
    return QJsonValue(value);
}

struct Settings {
    int station, baudCode, parityCode, stopCode;
};

inline Settings ReadSettings(Session& s) {
    return {s.readOne(ModuleReg::Station), s.readOne(ModuleReg::BaudCode) & 0xFF,
            s.readOne(ModuleReg::ParityCode) & 0xFF, s.readOne(ModuleReg::StopCode) & 0xFF};
}

inline QString CodeText(const std::array<const char*, 3>& texts, int code) {
    return code >= 0 && code < 3 ? QString::fromLatin1(texts[size_t(code)]) : CliText::tr("未知");
}

} // namespace cli
