// krt6080e-cli's commands: the whole run of the program from its arguments to its exit code.
#pragma once

#include <QList>
#include <QMap>
#include <QStringList>
#include <array>

int RunCli(const QStringList& args);

struct CliOptions;
struct ModuleBackup;

namespace cli {

class Session;
class Output;

void Ports(Output& out);
void Read(Session& s, Output& out);
void Write(Session& s, Output& out);
void Set(Session& s, Output& out);
void Guarded(Session& s, Output& out, bool reset); // restart, or reset
void Scan(const CliOptions& o, Output& out);
void Calibrate(Session& s, Output& out);
void Backup(Session& s, Output& out);
void Restore(Session& s, Output& out);
ModuleBackup ReadBackup(Session& s); // settings (raw codes), offsets, B values and ID of the module
void Watch(Session& s, Output& out);
void Commission(Session& s, Output& out);
void Records(const CliOptions& o, Output& out);

// Mean and spread (max - min) of each channel's fine readings, in hundredths; the faulty channels.
struct Readings {
    std::array<double, 8> mean{}, spread{};
    QList<int> faulty;
};

// A calibration: the readings before, the offsets the module held and those written, the readings
// after. Refused (ExitRefused, nothing written) on a faulty channel, a spread beyond the tolerance or
// an offset that does not fit the register.
struct Calibration {
    Readings before, after;
    QList<quint16> old;
    QMap<int, quint16> offsets;
};
Calibration CalibrateOffsets(Session& s, const QList<int>& channels, double reference, int samples,
                             double tolerance, double interval);

} // namespace cli
