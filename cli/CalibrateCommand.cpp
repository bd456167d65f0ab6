// calibrate: offsets that make the mean reading equal a reference, refused on a fault or a spread.
#include "cli/Commands.h"
#include "cli/Session.h"

#include <cmath>

namespace cli {

Readings Sample(Session& s, const QList<int>& channels, int samples, double interval) {
    Readings r;
    std::array<double, 8> low, high;
    low.fill(1e9);
    high.fill(-1e9);
    for (int i = 0; i < samples; ++i) {
        if (i > 0) Pause(interval);
        const QList<quint16> words = s.read(ModuleReg::FineTemperature, ModuleChannels);
        for (int ch : channels) {
            const int raw = Signed(words[ch - 1]);
            if (raw == SensorFaultRaw) {
                if (!r.faulty.contains(ch)) r.faulty.append(ch);
                continue;
            }
            r.mean[size_t(ch - 1)] += raw / double(samples);
            low[size_t(ch - 1)] = std::min(low[size_t(ch - 1)], double(raw));
            high[size_t(ch - 1)] = std::max(high[size_t(ch - 1)], double(raw));
        }
    }
    for (int ch : channels)
        r.spread[size_t(ch - 1)] = high[size_t(ch - 1)] - low[size_t(ch - 1)];
    return r;
}

Calibration CalibrateOffsets(Session& s, const QList<int>& channels, double reference, int samples,
                             double tolerance, double interval) {
    Calibration c;
    c.before = Sample(s, channels, samples, interval);
    const Readings& before = c.before;
    if (!before.faulty.isEmpty()) {
        QStringList names;
        for (int ch : before.faulty)
            names.append(ChannelName(ch));
        Fail(ExitRefused, CliText::tr("%1 传感器故障（错误），未写入任何偏移值").arg(names.join(u' ')));
    }
    for (int ch : channels)
        if (before.spread[size_t(ch - 1)] > tolerance * 100 + 1e-9)
            Fail(ExitRefused, CliText::tr("CH%1 的 %2 次读数相差 %3 ℃，超过容差 %4 ℃，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(samples)
                                  .arg(before.spread[size_t(ch - 1)] / 100, 0, 'f', 2)
                                  .arg(tolerance, 0, 'f', 2));
    c.old = s.read(ModuleReg::Offset, ModuleChannels);
    for (int ch : channels) {
        const double wanted =
            Signed(c.old[ch - 1]) + std::round(reference * 100 - before.mean[size_t(ch - 1)]);
        const auto word = ToRegisterWord(wanted);
        if (!word)
            Fail(ExitRefused, CliText::tr("CH%1 所需的偏移值 %2 超出寄存器范围，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(wanted / 100));
        c.offsets.insert(ch, *word);
    }
    s.writeChannels(ModuleReg::Offset, c.offsets, CliText::tr("偏移值"), true);
    c.after = Sample(s, channels, samples, interval);
    return c;
}

void Calibrate(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (!o.reference) Fail(ExitUsage, CliText::tr("calibrate 需要 --reference T（参考温度，℃）"));
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("calibrate 不带参数"));
    const double reference = *o.reference;
    if (!ToRegisterWord(reference * 100)) Fail(ExitUsage, CliText::tr("参考温度超出范围: %1").arg(reference));
    QList<int> channels = o.channels.value_or(QList<int>{1, 2, 3, 4, 5, 6, 7, 8});
    std::sort(channels.begin(), channels.end());
    const int samples = o.samples.value_or(5);
    const double tolerance = o.tolerance.value_or(0.2), interval = o.interval.value_or(0.2);
    s.connect();

    const Calibration c = CalibrateOffsets(s, channels, reference, samples, tolerance, interval);
    const Readings &before = c.before, &after = c.after;
    const QList<quint16>& old = c.old;
    const QMap<int, quint16>& offsets = c.offsets;
    out.line(CliText::tr("通道\t读数\t原偏移\t新偏移\t校准后\t误差"));
    QJsonArray rows;
    bool within = after.faulty.isEmpty();
    for (int ch : channels) {
        const double was = before.mean[size_t(ch - 1)] / 100, now = after.mean[size_t(ch - 1)] / 100;
        const double error = now - reference;
        within = within && std::abs(error) <= tolerance + 1e-9;
        out.line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                     .arg(ChannelName(ch))
                     .arg(was, 0, 'f', 2)
                     .arg(OffsetText(Signed(old[ch - 1]), Plain), OffsetText(Signed(offsets[ch]), Plain))
                     .arg(now, 0, 'f', 2)
                     .arg(error, 0, 'f', 2));
        rows.append(QJsonObject{{"channel", ch},
                                {"before", Number(was, 2)},
                                {"old_offset", Number(Signed(old[ch - 1]) / 100.0, 2)},
                                {"offset", Number(Signed(offsets[ch]) / 100.0, 2)},
                                {"after", Number(now, 2)},
                                {"error", Number(error, 2)}});
    }
    out.json().insert("reference", reference);
    out.json().insert("channels", rows);
    if (!within) {
        Fail(ExitVerify, CliText::tr("校准后有通道的误差超过容差 %1 ℃").arg(tolerance, 0, 'f', 2));
    }
}

} // namespace cli
