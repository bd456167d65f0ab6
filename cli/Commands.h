// krt6080e-cli's commands: the whole run of the program from its arguments to its exit code.
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <array>
#include <optional>

int RunCli(const QStringList& args);

struct CliOptions;
struct ModuleBackup;

namespace cli {

class Session;
class Output;

void Ports(Session& s, Output& out);
void Read(Session& s, Output& out);
void Write(Session& s, Output& out);
void Set(Session& s, Output& out);
void Restart(Session& s, Output& out);
void Reset(Session& s, Output& out);
void Scan(Session& s, Output& out);
void Calibrate(Session& s, Output& out);
void Backup(Session& s, Output& out);
void Restore(Session& s, Output& out);
ModuleBackup ReadBackup(Session& s); // settings (raw codes), offsets, B values and ID of the module
void Watch(Session& s, Output& out);
void Commission(Session& s, Output& out);
void Records(const CliOptions& o, Output& out);

// What a calibration is asked to do: the channels, the reference (a temperature, or a command that
// reads an instrument) and the sampling. Made from the options in one place, defaults included.
struct CalibrationPlan {
    QList<int> channels;
    std::optional<double> reference; // degC
    QString referenceFrom;           // a command: its first number on stdout, for every sample
    int samples = 0;
    double tolerance = 0, interval = 0;
    QList<double>* taken = nullptr; // where each reference goes as it is taken, when set

    bool wanted() const { return reference || !referenceFrom.isEmpty(); }
};
// Throws CliFailure(ExitUsage) for a reference outside the register.
CalibrationPlan CalibrationOf(const CliOptions& o, const QList<int>& channels);

// Mean of each channel's fine readings and the spread (max - min) of its difference from the
// reference, in hundredths; the faulty channels; the references taken (degC) and their mean.
struct Readings {
    std::array<double, 8> mean{}, spread{};
    QList<int> faulty;
    QList<double> references;
    double reference = 0;
};

// A calibration: the readings before, the offsets the module held and those written, the readings
// after. Refused (ExitRefused, nothing written) on a faulty channel, a spread beyond the tolerance,
// an offset that does not fit the register, or a reference command that fails (the old offsets are
// then written back if the new ones were written already).
struct Calibration {
    Readings before, after;
    QList<quint16> old;
    QMap<int, quint16> offsets;

    double error(int ch) const { return after.mean[size_t(ch - 1)] / 100 - after.reference; } // degC
    // The channels outside the tolerance after calibration, with their error; empty when all are within.
    QString outside(const CalibrationPlan& plan) const;
    double worst(const CalibrationPlan& plan) const;
};
Calibration CalibrateOffsets(Session& s, const CalibrationPlan& plan);

} // namespace cli
