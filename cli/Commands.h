// krt6080e-cli's commands: the whole run of the program from its arguments to its exit code.
#pragma once

#include <QStringList>

int RunCli(const QStringList& args);

struct CliOptions;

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
void Watch(Session& s, Output& out);

} // namespace cli
