/*
 * Turns the argument list into one checked CliOptions, or throws CliFailure with ExitUsage and a
 * message. One pass separates words from options, looks each option up in a table and converts its
 * value at once. Rules that depend on the command wait until that pass is over, because options
 * may stand before the command word. The helpers that end in Usage return a checked value or do
 * not return, so callers use the result directly; ParseNumberRange leaves the message to its
 * callers. The other rate lists are drawn from LineRates, and the help texts print these same
 * lists.
 */
#include "cli/CliOptions.h"

#include "codec/ModuleMap.h"
#include "codec/NumberText.h"

#include "serial/Global.h"

#include "BuildSettings.h"
#include "record/StoreLocation.h"

#include "cli/CommandTable.h"
#include <QCoreApplication>
#include <QProcess>
#include <cmath>

namespace {

// Every option and whether it takes a value; which commands take it is the command table's.
struct KnownOption {
    // Long spelling only: the parser expands -h, -v and -q and cuts off an attached =value before
    // it looks a name up.
    const char* name;
    // True: the value follows = or is the next argument. False: an attached =value is refused. For
    // --csv the parser also looks at the command.
    bool valued;
};

// A new entry also needs a branch in ParseCliOptions, whose chain has no final else: without one
// the option is accepted and its value dropped. The list is built once and never changed, so
// pointers to its entries stay valid.
const QList<KnownOption>& Options() {
    static const QList<KnownOption> table = {
        {"--json", false},
        {"--quiet", false},
        {"--verbose", false},
        {"--help", false},
        {"--version", false},
        {"--port", true},
        {"--baud", true},
        {"--parity", true},
        {"--stop", true},
        {"--station", true},
        {"--timeout", true},
        {"--byte-timeout", true},
        {"--retries", true},
        {"--connect-timeout", true},
        {"--hundredths", false},
        {"--high", false},
        {"--raw", false},
        {"--no-verify", false},
        {"--ports", true},
        {"--bauds", true},
        {"--stations", true},
        {"--first", false},
        {"--all", false},
        {"--reference", true},
        {"--reference-from", true},
        {"--channels", true},
        {"--samples", true},
        {"--tolerance", true},
        {"--interval", true},
        {"--count", true},
        {"--csv", true}, // a file for watch, a flag for records
        {"--serial", true},
        {"--find-station", true},
        {"--find-baud", true},
        {"--operator", true},
        {"--record", true},
        {"--db", true},
        {"--result", true},
        {"--since", true},
        {"--until", true},
        {"--limit", true},
        {"--offset", true},
        {"--id", true},
        {"--pdf", true},
    };
    return table;
}

// Taken by every command.
const QStringList GlobalOptions = {"--json", "--quiet", "--verbose", "--help", "--version"};

// Exact and case-sensitive, with no abbreviations: --Port and --stat give null, which the parser
// reports as an unknown option.
const KnownOption* FindOption(const QString& name) {
    for (const KnownOption& known : Options())
        if (name == QLatin1String(known.name)) return &known;
    return nullptr;
}

// Being noreturn lets callers dereference an optional or a pointer right after the check that
// calls this.
[[noreturn]] void Usage(const QString& message) {
    throw CliFailure{ExitUsage, message};
}

// Both bounds are allowed. toInt also fails on empty text, trailing letters and overflow, so "12x"
// and "99999999999" get the same message as a number out of range.
int Integer(const QString& name, const QString& value, int low, int high) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < low || number > high)
        Usage(
            CliText::tr("%1 的值必须是 %2 到 %3 之间的整数: \"%4\"").arg(name).arg(low).arg(high).arg(value));
    return number;
}

// A station address: 1..247, and 0 where the option may name the read-all address (the command's
// rule is checked once the command is known).
int StationNumber(const QString& name, const QString& value, bool zero) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    // The flag only moves the lower bound: with zero set, 0 passes here and 248 is still refused.
    if (!ok || number < (zero ? 0 : 1) || number > 247) Usage(StationRule(name, value));
    return number;
}

// Read with the C locale, so a command line means the same on every system. Infinity and NaN are
// refused here; limits such as a tolerance above 0 are checked by the caller.
double Real(const QString& name, const QString& value) {
    const auto number = ParseDecimal(value, QLocale::c());
    if (!number || !std::isfinite(*number)) Usage(CliText::tr("%1 的值不是数字: \"%2\"").arg(name, value));
    return *number;
}

// Serves --baud, --find-baud and each piece of --bauds. A number is not enough: 9601 parses but is
// not in LineRates, so it is refused with the list of usable rates.
int LineRate(const QString& value) {
    bool ok = false;
    const int rate = value.trimmed().toInt(&ok);
    if (!ok || !LineRates().contains(rate))
        Usage(CliText::tr("波特率不在表中: \"%1\"（可用: %2）").arg(value, RatesText(LineRates())));
    return rate;
}

// ParseNumberRange with its empty answer turned into a usage failure, so the list returned here
// has at least one number.
QList<int> Range(const QString& name, const QString& value, int low, int high) {
    const auto numbers = ParseNumberRange(value, low, high);
    if (!numbers)
        Usage(CliText::tr("%1 的值必须是 %2 到 %3 之间的数或范围（如 1-3,7）: \"%4\"")
                  .arg(name)
                  .arg(low)
                  .arg(high)
                  .arg(value));
    return *numbers;
}

} // namespace

// Only words the message; the callers decide when the rule is broken.
QString StationRule(const QString& name, const QString& value) {
    return CliText::tr("%1 必须是 1 到 247 之间的站地址（0 是所有模块的读所有地址，只用于 read offsets、"
                       "read bvalues 和 backup）: \"%2\"")
        .arg(name, value);
}

// Stops at the first control character and shows it by code, with a question mark in its place in
// the quoted text: "A", tab, "B" is reported as U+0009 and "A?B". Empty text is no problem here.
QString TextProblem(const QString& what, const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return CliText::tr("%1中有控制字符（U+%2），不接受: \"%3\"")
                .arg(what)
                .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                .arg(QString(text).replace(c, u'?'));
    return {};
}

QString TextProblem(const QString& what, const QByteArray& bytes) {
    // Must come before the conversion: fromUtf8 puts replacement characters where bytes are
    // invalid, and the damage would then pass as ordinary text. The message shows such bytes
    // percent-encoded, 0xFF as %FF.
    if (!bytes.isValidUtf8())
        return CliText::tr("%1不是有效的 UTF-8 文字，不接受: %2")
            .arg(what, QString::fromLatin1(bytes.toPercentEncoding(" -_.")));
    return TextProblem(what, QString::fromUtf8(bytes));
}

// Filtered on the first call and kept, so the reference stays valid. The candidates are in
// ascending order and the result keeps it; a negative BaudRateCode drops a rate.
const QList<int>& LineRates() {
    static const QList<int> rates = [] {
        QList<int> usable;
        for (int rate : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200})
            if (BaudRateCode(rate) >= 0) usable.append(rate);
        return usable;
    }();
    return rates;
}

// Starts from LineRates, so a rate that has a module code but cannot be opened on the line is left
// out; setting it would put the module out of reach.
QList<int> SettableRates() {
    QList<int> rates;
    for (int rate : LineRates())
        if (ModuleBaudCode(rate) >= 0) rates.append(rate);
    return rates;
}

QString RatesText(const QList<int>& rates) {
    QStringList texts;
    for (int rate : rates)
        texts.append(QString::number(rate));
    return texts.join(u' ');
}

// Holds the same rates as LineRates, each once, in another order. If all twelve candidates are
// usable, the eight preferred ones come first, then 300, 600, 43000 and 56000.
QList<int> LikelyRates() {
    QList<int> rates;
    for (int rate : {9600, 19200, 115200, 38400, 57600, 4800, 2400, 1200})
        if (LineRates().contains(rate)) rates.append(rate);
    // Appends what the preferred list does not name, so a rate added to LineRates is searched
    // without a change here.
    for (int rate : LineRates())
        if (!rates.contains(rate)) rates.append(rate);
    return rates;
}

// Keeps the order given and drops repeats: "3,1-4" gives 3, 1, 2, 4. One bad piece refuses the
// whole text. Empty text splits into one empty piece and is refused too, so a returned list is
// never empty.
std::optional<QList<int>> ParseNumberRange(const QString& text, int low, int high) {
    QList<int> numbers;
    for (const QString& piece : text.split(u',')) {
        const QStringList ends = piece.split(u'-');
        // More than one dash, as in "1-2-3". A negative number fails further down: "-1" splits
        // into an empty first end and 1.
        if (ends.size() > 2) return std::nullopt;
        bool okFirst = false, okLast = false;
        const int first = ends[0].trimmed().toInt(&okFirst);
        // A single number is a range of one: the comma expression copies okFirst to okLast and
        // yields first, so "7" runs from 7 to 7.
        const int last = ends.size() == 2 ? ends[1].trimmed().toInt(&okLast) : (okLast = okFirst, first);
        // Checked before the loop, so the bounds also limit how many numbers one piece can add. A
        // reversed range such as "5-2" is an error, not an empty range.
        if (!okFirst || !okLast || first < low || last > high || first > last) return std::nullopt;
        for (int n = first; n <= last; ++n)
            if (!numbers.contains(n)) numbers.append(n);
    }
    return numbers;
}

// A time given to --since or --until: an ISO 8601 date and time, local unless it names its offset,
// or a date: the day's start for --since, its end for --until.
QDateTime TimeOption(const QString& name, const QString& value) {
    // QDateTime reads a bare date as its midnight, and QDate reads the date of a date and time: a
    // bare date is told by its length.
    const QString text = value.trimmed();
    // An ISO date, yyyy-MM-dd, has exactly 10 characters; longer text leaves the date invalid and
    // is judged as a date and time alone.
    const QDate date = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // --until 2026-12-31 becomes the start of 2027-01-01 less 1 ms, so 23:59:59.999 on the 31st is
    // still included. Going through the next day's start stays right on days that are not 24 hours
    // long, and startOfDay copes with days that have no midnight.
    if (date.isValid())
        time = name == "--until" ? date.addDays(1).startOfDay().addMSecs(-1) : date.startOfDay();
    if (!time.isValid())
        Usage(CliText::tr("%1 的值必须是 ISO 8601 日期或时间（如 2026-12-31 或 "
                          "2026-12-31T08:00）: \"%2\"")
                  .arg(name, value));
    return time;
}

// Options may come in any order, before or after the words. When one that takes a value is
// repeated, the last value wins; a flag once set stays set.
CliOptions ParseCliOptions(const QStringList& args) {
    CliOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i], value;
        // Short forms are expanded before the test for two dashes, which would otherwise file them
        // as words.
        if (name == QLatin1String("-h")) name = QStringLiteral("--help");
        if (name == QLatin1String("-v")) name = QStringLiteral("--verbose");
        if (name == QLatin1String("-q")) name = QStringLiteral("--quiet");
        // Anything without two leading dashes is a word, such as 1=-0.5 for write. A bare "--" is
        // a word too and does not end the options.
        if (!name.startsWith(QLatin1String("--")) || name == QLatin1String("--")) {
            o.words.append(name);
            continue;
        }
        const qsizetype equals = name.indexOf(u'=');
        if (equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const KnownOption* known = FindOption(name);
        if (!known) Usage(CliText::tr("未知选项: %1").arg(name));
        // records --csv is a flag: the command is the first word, or the word that follows.
        const QString command =
            o.words.isEmpty() ? (i + 1 < args.size() ? args[i + 1] : QString()) : o.words.front();
        // Decided before a value is taken: as a flag, --csv must leave the next argument alone,
        // which may be the command itself.
        const bool valued = known->valued && !(name == "--csv" && command == "records");
        if (!valued) {
            if (equals > 0) Usage(CliText::tr("选项 %1 不带值").arg(name));
        } else if (equals < 0) {
            if (i + 1 >= args.size()) Usage(CliText::tr("选项 %1 需要一个值").arg(name));
            // The next argument is taken whatever it starts with, so "--reference -5" and
            // "--serial -" work. Advancing i keeps it from being read again as a word.
            value = args[++i];
        }
        // Whether the command takes the option is checked after the loop, when the command is
        // known.
        o.given.append(name);

        if (name == "--json")
            o.json = true;
        else if (name == "--quiet")
            o.quiet = true;
        else if (name == "--verbose")
            o.verbose = true;
        else if (name == "--help")
            o.help = true;
        else if (name == "--version")
            o.version = true;
        else if (name == "--hundredths")
            o.hundredths = true;
        else if (name == "--high")
            o.high = true;
        else if (name == "--raw")
            o.raw = true;
        else if (name == "--no-verify")
            o.noVerify = true;
        else if (name == "--port") {
            if (value.trimmed().isEmpty()) Usage(CliText::tr("--port 需要 COMn 或设备路径"));
            o.port = value.trimmed();
        } else if (name == "--baud")
            o.line.baud = LineRate(value);
        else if (name == "--parity") {
            const QString p = value.trimmed().toLower();
            std::optional<Parity> parity;
            // Compares with the names ParityName gives, in lower case; the optional stays empty
            // when none matches.
            for (Parity each : {Parity::None, Parity::Odd, Parity::Even})
                if (p == QLatin1String(ParityName(each))) parity = each;
            if (!parity) Usage(CliText::tr("--parity 的值必须是 none、odd 或 even: \"%1\"").arg(value));
            o.line.parity = *parity;
        } else if (name == "--stop")
            o.line.stopBits = *StopBitsOfCount(Integer(name, value, 1, 2));
        else if (name == "--station") {
            // 0 is let through for now, as the command may not have been read yet.
            o.station = StationNumber(name, value, true);
            o.stationGiven = true;
        } else if (name == "--timeout")
            o.timeoutMs = Integer(name, value, 1, 60000);
        else if (name == "--byte-timeout")
            o.byteTimeoutMs = Integer(name, value, 1, 60000);
        else if (name == "--retries")
            o.retries = Integer(name, value, 0, 100);
        else if (name == "--connect-timeout")
            o.connectTimeoutMs = Integer(name, value, 1, 600000);
        else if (name == "--ports") {
            // Lets the numbers be written as port names: "COM1-COM3,com7" becomes "1-3,7".
            QString list = value;
            list.remove(QStringLiteral("COM"), Qt::CaseInsensitive);
            o.ports = Range(name, list, 1, 255);
        } else if (name == "--bauds") {
            // Single rates only, no ranges, kept in the order given with any repeats. An empty
            // piece, as after a trailing comma, is refused.
            QList<int> rates;
            for (const QString& piece : value.split(u','))
                rates.append(LineRate(piece));
            o.bauds = rates;
        } else if (name == "--stations") {
            o.stations = ParseNumberRange(value, 0, 255);
            // The test for an empty optional comes first because the others dereference it. 0 and
            // 248 to 255 parse but are refused here, so every bad list ends in the same station
            // message.
            if (!o.stations || o.stations->contains(0) ||
                std::any_of(o.stations->begin(), o.stations->end(), [](int n) { return n > 247; }))
                Usage(StationRule(name, value));
        } else if (name == "--first")
            o.first = true;
        else if (name == "--all")
            o.all = true;
        else if (name == "--channels")
            o.channels = Range(name, value, 1, ModuleChannels);
        else if (name == "--reference")
            o.reference = Real(name, value);
        else if (name == "--reference-from") {
            // Split only to see that a command is there, since a value of blanks has no parts; the
            // text is stored unsplit.
            if (QProcess::splitCommand(value).isEmpty()) Usage(CliText::tr("--reference-from 需要一个命令"));
            o.referenceFrom = value;
        } else if (name == "--tolerance") {
            o.tolerance = Real(name, value);
            if (*o.tolerance <= 0) Usage(CliText::tr("--tolerance 必须大于 0: \"%1\"").arg(value));
        } else if (name == "--interval") {
            o.interval = Real(name, value);
            // 0 is allowed, unlike for the tolerance; the upper limit is one day in seconds.
            if (*o.interval < 0 || *o.interval > 86400)
                Usage(CliText::tr("--interval 必须在 0 到 86400 秒之间: \"%1\"").arg(value));
        } else if (name == "--samples")
            o.samples = Integer(name, value, 1, 1000);
        else if (name == "--count")
            o.count = Integer(name, value, 1, 100000000);
        else if (name == "--csv" && !valued)
            o.csvOut = true;
        else if (name == "--csv") {
            if (value.isEmpty()) Usage(CliText::tr("--csv 需要文件名"));
            o.csv = value;
        } else if (name == "--serial") {
            if (value.trimmed().isEmpty()) Usage(CliText::tr("--serial 需要序列号，或 - 从标准输入逐行读取"));
            // Checks the trimmed text that is stored, so a tab or line end around the serial
            // number does no harm but one inside it is refused. A lone "-" passes as it is.
            if (const QString why = TextProblem(CliText::tr("序列号"), value.trimmed()); !why.isEmpty())
                Usage(why);
            o.serial = value.trimmed();
        } else if (name == "--find-station")
            o.findStation = StationNumber(name, value, false);
        else if (name == "--find-baud")
            o.findBaud = LineRate(value);
        else if (name == "--operator") {
            // Unlike the serial number, an operator name that is empty after trimming is accepted.
            if (const QString why = TextProblem(CliText::tr("操作员"), value.trimmed()); !why.isEmpty())
                Usage(why);
            o.operatorName = value.trimmed();
        } else if (name == "--record" || name == "--db") {
            if (value.isEmpty()) Usage(CliText::tr("%1 需要文件名").arg(name));
            (name == "--record" ? o.recordFile : o.db) = value;
            // Parsed only to refuse a malformed location before the command starts; the option
            // keeps the text.
            if (name == "--db")
                if (const auto where = ParseStoreLocation(value); !where) Usage(where.why());
        } else if (name == "--limit" || name == "--offset") {
            (name == "--limit" ? o.limit : o.offset) = Integer(name, value, name == "--limit", 2000000000);
        } else if (name == "--id") {
            o.moduleId = Integer(name, value, 0, 65535);
        } else if (name == "--pdf") {
            if (value.isEmpty()) Usage(CliText::tr("%1 需要文件名").arg(name));
            o.pdf = value;
        } else if (name == "--result") {
            o.result = UnitResultOfText(value.trimmed().toLower());
            if (!o.result) Usage(CliText::tr("--result 的值必须是 pass、fail 或 aborted: \"%1\"").arg(value));
        } else if (name == "--since")
            o.since = TimeOption(name, value);
        else if (name == "--until")
            o.until = TimeOption(name, value);
    }
    // Help and version need no valid command, so they skip the checks below. command is still null
    // and words may be empty in what is returned here.
    if (o.help || o.version) return o;
    if (o.words.isEmpty()) Usage(CliText::tr("缺少命令（krt6080e-cli --help 列出命令）"));
    const QString command = o.words.front();
    o.command = cli::FindCommand(command);
    if (!o.command) Usage(CliText::tr("未知命令: %1").arg(command));
    // The first option that neither list names ends the parse, instead of being silently ignored.
    for (const QString& name : o.given)
        if (!GlobalOptions.contains(name) && !o.command->options.contains(name))
            Usage(CliText::tr("命令 %1 不接受选项 %2").arg(command, name));
    // Station 0 is every module's read-all address: only the reads that are meant for it go there
    // (backup only reads: a module whose station is outside 1..247 is reached there).
    const QStringList& zero = o.command->zeroStation;
    // words.value(1) is empty when there is no second word, so a bare "read" with station 0 is
    // refused, not read out of bounds. "read offsets" passes by name. backup has "*" because its
    // second word is a file name.
    if (o.stationGiven && o.station == 0 && !zero.contains("*") && !zero.contains(o.words.value(1)))
        Usage(StationRule(QStringLiteral("--station"), QStringLiteral("0")));
    if (command == "commission" && o.serial.isEmpty())
        Usage(CliText::tr("commission 需要 --serial SN（或 --serial - 从标准输入读取）"));
    if (o.reference && !o.referenceFrom.isEmpty())
        Usage(CliText::tr("--reference 与 --reference-from 只能选一个"));
    // Last, so that a wrong command or option is reported before a missing port.
    if (o.command->needsPort && o.port.isEmpty()) Usage(CliText::tr("缺少 --port（COMn 或设备路径）"));
    return o;
}

QString CliVersion() {
    return QStringLiteral("krt6080e-cli %1\n").arg(QString::fromLatin1(BuildSettings::Version));
}
