// The commands of krt6080e-cli, one entry each: the options it takes, its handler, its help and the
// line defaults it runs with. Parsing, dispatch and both kinds of help are made from this table.
#pragma once

#include <QString>
#include <QStringList>

namespace cli {

class Session;
class Output;

struct CommandSpec {
    const char* name;
    QStringList options; // besides the global ones (--json, --quiet, --verbose, --help, --version)
    void (*run)(Session&, Output&);
    QString (*usage)();  // COMMAND --help
    const char* summary; // its lines in the program's help (a CliText text)
    bool needsPort = true;
    int words = 1; // the words of the JSON "command" key: 2 for "read temps"
    // The line's defaults for this command.
    int timeoutMs = 300;
    int retries = 2;
    // The arguments with which --station 0 (every module's read-all) is taken; "*": any.
    QStringList zeroStation = {};
};

const QList<CommandSpec>& CommandTable();
const CommandSpec* FindCommand(const QString& name); // null when there is none

// Help of the program, or of one command (empty for an unknown command).
QString CliUsage();
QString CommandUsage(const QString& command);
// What --reference-from does, for the help of the commands that take it.
QString ReferenceFromUsage();

// Calibration defaults, used by calibrate and commission and said in their help.
struct CalibrationDefaults {
    static constexpr int Samples = 5;
    static constexpr double Tolerance = 0.2;        // degC
    static constexpr double Interval = 0.2;         // s
    static constexpr int ReferenceTimeoutMs = 5000; // one run of --reference-from
};
inline constexpr double WatchIntervalDefault = 1.0; // s

} // namespace cli
