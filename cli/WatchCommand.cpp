// watch: the eight temperatures at an interval, as lines, JSON lines and trend CSV rows, each written
// as it is taken. A sample without an answer leaves a gap, as the trend window does, and the watch
// goes on.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "record/TrendCsv.h"

#include <QDateTime>
#include <chrono>
#include <cmath>
#include <unistd.h>

namespace cli {

void Watch(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("watch 不带参数"));
    TrendCsv csv;
    if (const auto opened = o.csv.isEmpty() ? Result<>() : csv.open(o.csv, true); !opened)
        Fail(ExitBadFile, CliText::tr("无法写入文件 %1: %2").arg(o.csv, opened.why()));
    s.connect();
    out.setStreaming();
    const int divisor = o.hundredths ? 100 : 10;
    const double interval = o.interval.value_or(WatchIntervalDefault);
    // A header for a reader at a terminal; a script reading a pipe gets the rows only.
    if (::isatty(STDOUT_FILENO)) {
        QStringList header{CliText::tr("时间")};
        for (int ch = 1; ch <= ModuleChannels; ++ch)
            header.append(ChannelName(ch));
        out.line(header.join(u'\t'));
    }
    const auto start = std::chrono::steady_clock::now();
    int samples = 0, gaps = 0;
    for (int i = 0; !o.count || i < *o.count; ++i) {
        if (i > 0) {
            const auto due = start + std::chrono::microseconds(qint64(i * interval * 1e6));
            Pause(std::chrono::duration<double>(due - std::chrono::steady_clock::now()).count());
        }
        std::optional<QList<quint16>> words;
        try {
            words =
                s.read(o.hundredths ? ModuleReg::FineTemperature : ModuleReg::Temperature, ModuleChannels);
        } catch (const CliFailure& failure) {
            if (failure.code != ExitNoAnswer) throw;
            PrintError(failure.message);
        }
        // One time for the line, the JSON and the CSV row, in one form.
        TrendSample sample = TrendSample::Gap(QDateTime::currentMSecsSinceEpoch());
        const QString time = TrendCsv::TimeText(sample.timeMs);
        sample.decimals = o.hundredths ? 2 : 1;
        QJsonObject row{{"time", time}};
        ++samples;
        if (words) {
            QStringList texts;
            QJsonArray values;
            for (int c = 0; c < ModuleChannels; ++c) {
                const int raw = Signed((*words)[c]);
                texts.append(TemperatureText(raw, divisor, Plain));
                const bool fault = raw == SensorFaultRaw;
                values.append(fault ? QJsonValue() : Number(raw / double(divisor), sample.decimals));
                sample.value[size_t(c)] = fault ? NAN : float(raw / double(divisor));
                if (fault) sample.faults |= quint8(1u << c);
            }
            out.line(time + u'\t' + texts.join(u'\t'));
            row.insert("values", values);
        } else {
            ++gaps;
            sample.noAnswer = true;
            out.line(time + u'\t' + CliText::tr("无应答"));
            row.insert("no_answer", true);
        }
        out.stream(row);
        if (const auto written = csv.isOpen() ? csv.write(sample) : Result<>(); !written)
            Fail(ExitBadFile, CliText::tr("无法写入文件 %1: %2").arg(o.csv, written.why()));
    }
    out.json().insert("samples", samples);
    out.json().insert("no_answer", gaps);
}

} // namespace cli
