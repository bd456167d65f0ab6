// What every benchmark prints: one line per figure with its unit, and for a figure with a goal the goal
// and whether this run met it.
#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

// The p-th percentile (0..100) by linear interpolation between the closest ranks.
inline double Percentile(QList<double> values, double p) {
    if (values.isEmpty()) return std::nan("");
    std::sort(values.begin(), values.end());
    const double rank = p / 100.0 * double(values.size() - 1);
    const auto low = qsizetype(std::floor(rank)), high = qsizetype(std::ceil(rank));
    return values[low] + (values[high] - values[low]) * (rank - double(low));
}

inline double Median(const QList<double>& values) {
    return Percentile(values, 50);
}

inline void Figure(const QString& name, double value, const char* unit, int decimals = 1) {
    std::printf("%s: %.*f %s\n", qPrintable(name), decimals, value, unit);
    std::fflush(stdout);
}

// A figure that must stay at or below its goal; returns whether it did.
inline bool Goal(const QString& name, double value, double atMost, const char* unit, int decimals = 1) {
    const bool met = value <= atMost;
    std::printf("%s: %.*f %s (goal <= %.*f %s: %s)\n", qPrintable(name), decimals, value, unit, decimals,
                atMost, unit, met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

// A ratio of ours to a reference measured in the same run (an outside peer, the toolkit's own
// plain form) or to the figure the design fixes, which must stay at or below its goal.
inline bool RatioGoal(const QString& name, double ratio, double atMost, const QString& against) {
    const bool met = ratio <= atMost;
    std::printf("%s: %.3f x %s (goal <= %.3f x: %s)\n", qPrintable(name), ratio, qPrintable(against), atMost,
                met ? "met" : "MISSED");
    std::fflush(stdout);
    return met;
}

// A ratio at the noise floor, taken in several repeats: the goal is judged on their median, and the
// spread (lowest to highest) says whether noise decides it.
inline bool RepeatedRatioGoal(const QString& name, const QList<double>& ratios, double atMost,
                              const QString& against) {
    const double median = Median(ratios), low = Percentile(ratios, 0), high = Percentile(ratios, 100);
    const bool met = median <= atMost;
    std::printf("%s: %.3f x %s, median of %d repeats, spread %.3f to %.3f (goal <= %.3f x: %s%s)\n",
                qPrintable(name), median, qPrintable(against), int(ratios.size()), low, high, atMost,
                met ? "met" : "MISSED", low <= atMost && atMost <= high ? ", inside the spread" : "");
    std::fflush(stdout);
    return met;
}

inline void Note(const QString& text) {
    std::printf("# %s\n", qPrintable(text));
    std::fflush(stdout);
}

// Whether the simulator program is given (KRT6080E_SIM, as ctest sets it); a note when it is not.
inline bool SimulatorGiven(const QString& program) {
    if (program.isEmpty()) Note(QStringLiteral("KRT6080E_SIM is not set"));
    return !program.isEmpty();
}

// The end of a benchmark that took its figures: a missed goal is reported, not a failed run (exit
// code 0; 1 is left for a benchmark that could not measure).
inline int Taken(bool goalsMet) {
    Note(goalsMet ? QStringLiteral("every goal met") : QStringLiteral("a goal MISSED (see above)"));
    return 0;
}

} // namespace bench
