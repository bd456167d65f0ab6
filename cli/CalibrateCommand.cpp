// calibrate: offsets that make the mean reading equal a reference, refused on a fault or a spread.
// The one calibration routine, used by calibrate and commission alike.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/ReferenceCommand.h"
#include "cli/Session.h"

#include <cmath>
#include <numeric>

namespace cli {
namespace {

// n readings of the channels, each beside the reference taken just before it.
Readings Sample(Session& s, const CalibrationPlan& plan) {
    // Means and spreads are in hundredths of a degree, like the register, while references stay in
    // degrees. Only the planned channels are filled in.
    Readings r;
    std::array<double, 8> low, high;
    // Start values beyond any 16-bit reading, so the first good reading replaces both.
    low.fill(1e9);
    high.fill(-1e9);
    for (int i = 0; i < plan.samples; ++i) {
        if (i > 0) Pause(plan.interval);
        // When a reference command is given it is run for each sample and takes precedence over a
        // fixed reference.
        const double reference =
            plan.referenceFrom.isEmpty()
                ? *plan.reference
                : ReadReference(plan.referenceFrom, CalibrationDefaults::ReferenceTimeoutMs);
        r.references.append(reference);
        // Handed over as they come, so the caller still has the references taken so far if a later
        // step throws.
        if (plan.taken) plan.taken->append(reference);
        const QList<quint16> words = s.read(ModuleReg::FineTemperature, ModuleChannels);
        for (int ch : plan.channels) {
            const int raw = Signed(words[ch - 1]);
            // A faulty reading is left out of the mean although the divisor stays plan.samples, so
            // the mean and spread of a channel listed in faulty mean nothing. Callers must look at
            // faulty first.
            if (raw == SensorFaultRaw) {
                if (!r.faulty.contains(ch)) r.faulty.append(ch);
                continue;
            }
            const size_t c = size_t(ch - 1);
            r.mean[c] += raw / double(plan.samples);
            // The reading against the reference: a bath that drifts moves both.
            low[c] = std::min(low[c], raw - reference * 100);
            // With readings 2510 and 2520 against references 25.00 and 25.08 the differences are
            // 10 and 12: a spread of 2, not 10.
            high[c] = std::max(high[c], raw - reference * 100);
        }
    }
    for (int ch : plan.channels)
        r.spread[size_t(ch - 1)] = high[size_t(ch - 1)] - low[size_t(ch - 1)];
    r.reference = std::accumulate(r.references.begin(), r.references.end(), 0.0) / plan.samples;
    return r;
}

} // namespace

// Options not given fall back to CalibrationDefaults. Neither reference is required here;
// Calibrate checks that itself.
CalibrationPlan CalibrationOf(const CliOptions& o, const QList<int>& channels) {
    const CalibrationPlan plan{channels,
                               o.reference,
                               o.referenceFrom,
                               o.samples.value_or(CalibrationDefaults::Samples),
                               o.tolerance.value_or(CalibrationDefaults::Tolerance),
                               o.interval.value_or(CalibrationDefaults::Interval)};
    // A fixed reference must fit the register as hundredths, which is checked before anything is
    // read or written. The values of a reference command are not known yet at this point.
    if (plan.reference && !ToRegisterWord(*plan.reference * 100))
        Fail(ExitUsage, CliText::tr("参考温度超出范围: %1").arg(*plan.reference));
    return plan;
}

// Names each channel whose final error exceeds the tolerance, or that was faulty in the second
// sampling whatever its error says. Empty means that all planned channels passed. The 1e-9 keeps a
// difference exactly at the tolerance from failing through floating-point rounding.
QString Calibration::outside(const CalibrationPlan& plan) const {
    QStringList channels;
    for (int ch : plan.channels)
        if (std::abs(error(ch)) > plan.tolerance + 1e-9 || after.faulty.contains(ch))
            channels.append(QStringLiteral("%1 %2").arg(ChannelName(ch)).arg(error(ch), 0, 'f', 2));
    if (channels.isEmpty()) return {};
    return CliText::tr("校准后与参考温度 %1 ℃ 之差超过 %2 ℃: %3")
        .arg(after.reference, 0, 'f', 2)
        .arg(plan.tolerance, 0, 'f', 2)
        .arg(channels.join(CliText::tr("，")));
}

// The largest error in size, without regard to faults, so it does not replace outside() as a
// verdict.
double Calibration::worst(const CalibrationPlan& plan) const {
    double worst = 0;
    for (int ch : plan.channels)
        worst = std::max(worst, std::abs(error(ch)));
    return worst;
}

// Samples, works out every new offset, writes them together and samples again. Each refusal before
// the write leaves the module untouched, which the messages promise, so new checks belong above
// writeChannels.
Calibration CalibrateOffsets(Session& s, const CalibrationPlan& plan) {
    Calibration c;
    c.before = Sample(s, plan);
    const Readings& before = c.before;
    if (!before.faulty.isEmpty()) {
        QStringList names;
        for (int ch : before.faulty)
            names.append(ChannelName(ch));
        Fail(ExitRefused, CliText::tr("%1 传感器故障（错误），未写入任何偏移值").arg(names.join(u' ')));
    }
    // The spread is largest minus smallest, in hundredths, so the tolerance is scaled: 0.10 allows
    // a spread of 10, the whole width and not 10 to either side.
    for (int ch : plan.channels)
        if (before.spread[size_t(ch - 1)] > plan.tolerance * 100 + 1e-9)
            Fail(ExitRefused, CliText::tr("CH%1 的 %2 次读数相差 %3 ℃，超过容差 %4 ℃，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(plan.samples)
                                  .arg(before.spread[size_t(ch - 1)] / 100, 0, 'f', 2)
                                  .arg(plan.tolerance, 0, 'f', 2));
    c.old = s.read(ModuleReg::Offset, ModuleChannels);
    for (int ch : plan.channels) {
        // The correction is added to the offset in force, because the readings already include it.
        // With an old offset of -20, a reference of 25.00 and a mean of 2487.4, the difference
        // 12.6 rounds to 13 and the new offset is -7.
        const double wanted =
            Signed(c.old[ch - 1]) + std::round(before.reference * 100 - before.mean[size_t(ch - 1)]);
        const auto word = ToRegisterWord(wanted);
        if (!word)
            Fail(ExitRefused, CliText::tr("CH%1 所需的偏移值 %2 超出寄存器范围，未写入任何偏移值")
                                  .arg(ch)
                                  .arg(wanted / 100));
        c.offsets.insert(ch, *word);
    }
    s.writeChannels(ModuleReg::Offset, c.offsets, CliText::tr("偏移值"), true);
    try {
        c.after = Sample(s, plan);
    } catch (const CliFailure& failure) {
        // Failures with any other code pass through without a write-back, so the new offsets are
        // then still in the module.
        if (failure.code != ExitRefused) throw; // a reference that failed: the module is left as it was
        QMap<int, quint16> old;
        // Restores the channels of the plan from the words read before the write; the others were
        // never changed.
        for (int ch : plan.channels)
            old.insert(ch, c.old[ch - 1]);
        s.writeChannels(ModuleReg::Offset, old, CliText::tr("偏移值"), true);
        Fail(ExitRefused, failure.message + CliText::tr("；已写回原偏移值"));
    }
    // Returned even when the result misses the tolerance. The new offsets stay in place, and the
    // caller decides by outside().
    return c;
}

void Calibrate(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (!o.reference && o.referenceFrom.isEmpty())
        Fail(ExitUsage,
             CliText::tr("calibrate 需要 --reference T（参考温度，℃）或 --reference-from COMMAND"));
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("calibrate 不带参数"));
    // Sorted so that the table and the JSON rows run in channel order, however the option listed
    // them.
    QList<int> channels = o.channels.value_or(QList<int>{1, 2, 3, 4, 5, 6, 7, 8});
    std::sort(channels.begin(), channels.end());
    const CalibrationPlan plan = CalibrationOf(o, channels);
    s.connect();

    const Calibration c = CalibrateOffsets(s, plan);
    const Readings &before = c.before, &after = c.after;
    out.line(CliText::tr("通道\t读数\t原偏移\t新偏移\t校准后\t误差"));
    QJsonArray rows;
    for (int ch : channels) {
        const double was = before.mean[size_t(ch - 1)] / 100, now = after.mean[size_t(ch - 1)] / 100;
        out.line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                     .arg(ChannelName(ch))
                     .arg(was, 0, 'f', 2)
                     .arg(OffsetText(Signed(c.old[ch - 1]), Plain), OffsetText(Signed(c.offsets[ch]), Plain))
                     .arg(now, 0, 'f', 2)
                     .arg(c.error(ch), 0, 'f', 2));
        rows.append(QJsonObject{{"channel", ch},
                                {"before", Number(was, 2)},
                                {"old_offset", Number(Signed(c.old[ch - 1]) / 100.0, 2)},
                                {"offset", Number(Signed(c.offsets[ch]) / 100.0, 2)},
                                {"after", Number(now, 2)},
                                {"error", Number(c.error(ch), 2)}});
    }
    QJsonArray references;
    // The references of the first sampling come before those of the second, so with n samples the
    // list holds 2n values.
    for (double reference : before.references + after.references)
        references.append(reference);
    out.json().insert("reference", Number(before.reference, 3));
    if (!plan.referenceFrom.isEmpty()) out.json().insert("reference_samples", references);
    out.json().insert("channels", rows);
    // Comes last on purpose: the table and the JSON are already filled in when the command fails,
    // so they show which offsets were written and how far off each channel is.
    if (const QString outside = c.outside(plan); !outside.isEmpty()) Fail(ExitVerify, outside);
}

} // namespace cli
