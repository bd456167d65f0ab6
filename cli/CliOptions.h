// The command line of krt6080e-cli: global options, the command words and the command's own
// options, checked before anything is sent.
#pragma once

#include "cli/CliText.h"
#include "cli/RtuLink.h"
#include "record/UnitRecords.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace cli {
struct CommandSpec;
}

// Exit codes, as --help and the README list them.
enum ExitCode {
    ExitDone = 0,
    ExitUsage = 2,
    ExitPort = 3,
    ExitNoAnswer = 4,
    ExitException = 5,
    ExitVerify = 6,
    ExitBadFile = 7,
    ExitRefused = 8,
    ExitUnitFailed = 9, // commission: at least one unit did not pass
    // A command stopped by a signal: 128 + the signal's number, as shells report it.
    ExitSignal = 128,
};

// A failure that ends the program with its code; the message is in Chinese.
struct CliFailure {
    int code;
    QString message;
};

struct CliOptions {
    QString port; // COMn, a device path, or a serial server's tcp:// or rfc2217:// address
    LineSettings line;
    int station = 1;
    bool stationGiven = false;
    std::optional<int> timeoutMs, byteTimeoutMs, retries, connectTimeoutMs;
    bool json = false, quiet = false, verbose = false, help = false, version = false;

    QStringList words; // the command and its arguments

    // Command options.
    bool hundredths = false, high = false, raw = false, noVerify = false;
    std::optional<QList<int>> ports, bauds, stations, channels;
    std::optional<double> reference, tolerance, interval;
    QString referenceFrom;           // a command whose first number on stdout is the reference
    bool first = false, all = false; // scan
    std::optional<int> samples, count;
    QString csv;         // watch: the file
    bool csvOut = false; // records: CSV on stdout

    // commission and records.
    QString serial; // "-": one per line from standard input
    std::optional<int> findStation, findBaud;
    QString operatorName, recordFile, db;
    std::optional<UnitOutcome> result; // records --result
    QDateTime since, until;
    std::optional<qint64> limit, offset; // records: the page
    std::optional<int> moduleId;         // records --id
    QString pdf;                         // records show SN --pdf FILE

    QStringList given;                         // every option named, for the check of what a command takes
    const cli::CommandSpec* command = nullptr; // the command's entry, once parsed
};

// The arguments after the program name; throws CliFailure(ExitUsage) for what it does not understand.
CliOptions ParseCliOptions(const QStringList& args);

QString CliVersion();

// The one rule for a station address and its message: 1..247, 0 only where a command reads all.
QString StationRule(const QString& name, const QString& value);
// Why a serial number or operator name is refused: not valid UTF-8, or a control character in it;
// empty when it is taken. what names it in the message.
QString TextProblem(const QString& what, const QByteArray& bytes);
QString TextProblem(const QString& what, const QString& text);

// Rates the line may be opened at: the port panel's list without the rates the serial library has not.
const QList<int>& LineRates();
// The rates a module can be set to that this tool can reach it at again.
QList<int> SettableRates();
QString RatesText(const QList<int>& rates); // "1200 2400 ..."
// The same rates, those modules most often ship with or are set to first: the order of a search.
QList<int> LikelyRates();

// "1-3,7" to {1, 2, 3, 7} within low..high; empty on anything else.
std::optional<QList<int>> ParseNumberRange(const QString& text, int low, int high);
