/*
 * Turns the argument list into a SimOptions, or into an error text at the first argument that does
 * not fit. Each pass of the loop handles the plain switches first, then splits off or fetches a
 * value, checks the name against the known options and stores the checked value. Conflicts and
 * defaults that depend on several options are settled after the loop, so the order of the
 * arguments does not matter to them. Nothing is opened or started here.
 */
#include "sim/SimOptions.h"

#include "BuildSettings.h"
#include "serial/NetSerial.h"

#include <algorithm>
#include <iterator>

namespace {

// The whole text must be a decimal number: an empty string, "12x" and "0x10" all fail. Working in
// 64 bits lets the range be checked before a caller narrows the value to int or quint32.
std::optional<qint64> Number(const QString& text, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

} // namespace

// The ranges and rates in this text are written out by hand; the parser below and the module's
// baud table hold the ones that count. A change to either has to be made here too.
QString SimUsage() {
    return QStringLiteral(
        "usage: krt6080e-sim [--help | --version]\n"
        "       krt6080e-sim [--link PATH | --tcp HOST:PORT] [--station N[,N...]]... [--baud RATE] [--fault "
        "CH]...\n"
        "                    [--seed N] [--verbose]\n"
        "                    [--delay MS[-MS]] [--split N:MS] [--byte-gap MS] [--wire-rate] [--drop PCT]\n"
        "                    [--corrupt PCT] [--twice PCT] [--noise MS]\n"
        "  Simulates a KRT6080E on a pseudo-terminal and prints the device to open on the first line.\n"
        "  --link PATH   also make PATH a symbolic link to the device (removed on exit)\n"
        "  --tcp HOST:PORT  listen there as a raw serial server instead (one client at a time; the\n"
        "                line has no speed, every rate is heard); prints tcp://HOST:PORT to open. Port\n"
        "                0 takes a free one; an IPv6 address goes in brackets: [::1]:4001\n"
        "  --station N   station address at power-up, 1 to 247 (default 1); a list (1,5,9) or the\n"
        "                option repeated puts one module per station on the line, each with its own\n"
        "                settings and values\n"
        "  --baud RATE   speed at power-up: 1200 2400 4800 9600 19200 38400 43000 56000 57600 115200\n"
        "                (default 9600)\n"
        "  --fault CH    channel CH (1 to 8) has an open sensor; may be given more than once\n"
        "  --seed N      seed of the drift and of the hardware random number (default: new each run)\n"
        "  --verbose     log every frame on standard error\n"
        "  --version     print the version and exit\n"
        "The line can misbehave as real lines do (a pseudo-terminal delivers every reply at once):\n"
        "  --delay MS[-MS]  answer MS milliseconds after the request, or a random time in the range\n"
        "  --split N:MS     a gap of MS milliseconds after every N bytes of a reply (8:16 is a USB\n"
        "                   adapter's latency timer at 9600 baud, 10:40 a serial server's TCP segments)\n"
        "  --byte-gap MS    MS milliseconds between any two bytes of a reply\n"
        "  --wire-rate      each byte takes its wire time at the module's speed and character size\n"
        "  --drop PCT       leave PCT percent of the replies unsent\n"
        "  --corrupt PCT    flip one bit in PCT percent of the replies\n"
        "  --twice PCT      send PCT percent of the replies twice, back to back\n"
        "  --noise MS       one byte of noise (55) every MS milliseconds, for ever: a line never quiet\n"
        "  Random choices follow --seed.\n"
        "Serves until SIGINT or SIGTERM.\n");
}

QString SimVersion() {
    // The text ends its own line, so a caller prints it as it is.
    return QStringLiteral("krt6080e-sim %1\n").arg(QString::fromLatin1(BuildSettings::Version));
}

// An option given again replaces its earlier value, except --station and --fault, which add to
// their lists. error may be null.
std::optional<SimOptions> ParseSimOptions(const QStringList& args, QString* error) {
    SimOptions options;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return std::optional<SimOptions>();
    };
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i], value;
        // Switches are compared before any = is split off, so --verbose=1 does not match here and
        // ends as an unknown option.
        if (name == QLatin1String("--verbose") || name == QLatin1String("-v")) {
            options.verbose = true;
            continue;
        }
        if (name == QLatin1String("--wire-rate")) {
            options.line.wireRate = true;
            continue;
        }
        if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
            // Parsing goes on after --help and --version, so a mistake later in the line is still
            // reported.
            options.help = true;
            continue;
        }
        if (name == QLatin1String("--version")) {
            options.version = true;
            continue;
        }
        // Only the first = separates: --link=/tmp/a=b gives the path /tmp/a=b. Names with a single
        // dash are never split.
        const qsizetype equals = name.startsWith(QLatin1String("--")) ? name.indexOf(QLatin1Char('=')) : -1;
        if (equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        // The line faults that are one number each.
        struct NumberFault {
            const char* name;
            // A pointer to member lets one row of the table name the field it fills, so a new
            // fault of this kind needs only a new row.
            int LineFaults::*field;
            int low, high;
        };
        // The two times start at 1 because 0 means "none" in LineFaults; a percentage of 0 is
        // allowed and likewise turns the fault off.
        static constexpr NumberFault NumberFaults[] = {{"--byte-gap", &LineFaults::byteGapMs, 1, 60000},
                                                       {"--noise", &LineFaults::noiseMs, 1, 60000},
                                                       {"--drop", &LineFaults::dropPercent, 0, 100},
                                                       {"--corrupt", &LineFaults::corruptPercent, 0, 100},
                                                       {"--twice", &LineFaults::twicePercent, 0, 100}};
        const auto numberFault =
            std::find_if(std::begin(NumberFaults), std::end(NumberFaults),
                         [&](const NumberFault& fault) { return name == QLatin1String(fault.name); });
        // Must agree with the chain of branches below: a name listed here without a branch would
        // be accepted and its value ignored, and a branch without its name here is never reached.
        static const QStringList valued = {QStringLiteral("--link"),  QStringLiteral("--station"),
                                           QStringLiteral("--baud"),  QStringLiteral("--fault"),
                                           QStringLiteral("--seed"),  QStringLiteral("--delay"),
                                           QStringLiteral("--split"), QStringLiteral("--tcp")};
        // Checked before a value is fetched, so a mistyped last option is called unknown and not
        // said to lack a value.
        if (numberFault == std::end(NumberFaults) && !valued.contains(name))
            return fail(QStringLiteral("unknown option %1").arg(name));
        // Without an = the next argument is the value, and i moves past it. With --link= the value
        // is there but empty, and is left to the option's own check.
        if (equals < 0) {
            if (i + 1 >= args.size()) return fail(QStringLiteral("%1 needs a value").arg(name));
            value = args[++i];
        }
        const auto bad = [&] { return fail(QStringLiteral("bad value for %1: \"%2\"").arg(name, value)); };
        if (numberFault != std::end(NumberFaults)) {
            const auto number = Number(value, numberFault->low, numberFault->high);
            if (!number) return bad();
            options.line.*numberFault->field = int(*number);
        } else if (name == QLatin1String("--tcp")) {
            // Port 0 is the simulator's own extension (a free port); the parser takes 1 to 65535.
            const bool anyPort = value.endsWith(QLatin1String(":0"));
            QString why;
            const auto address =
                ParseNetAddress(QStringLiteral("tcp://") + (anyPort ? value.chopped(1) + u'1' : value), &why);
            if (!address) return fail(QStringLiteral("bad value for --tcp: \"%1\"").arg(value));
            options.tcpHost = address->host;
            options.tcpPort = anyPort ? 0 : address->port;
        } else if (name == QLatin1String("--link")) {
            // An empty link stands for no link in SimOptions, so it cannot be accepted as a path.
            if (value.isEmpty()) return bad();
            options.link = value;
        } else if (name == QLatin1String("--station")) {
            // "1,5,9" gives three stations, in that order. An empty piece, as in "1,,5", is
            // refused, and so is a station already in the list, also from an earlier --station:
            // two modules at one address would both answer.
            for (const QString& piece : value.split(u',')) {
                const auto station = Number(piece.trimmed(), 1, 247);
                if (!station || options.stations.contains(int(*station))) return bad();
                options.stations.append(int(*station));
            }
        } else if (name == QLatin1String("--baud")) {
            // The upper limit only keeps the number within an int; which rates exist is decided by
            // the module's table.
            const auto rate = Number(value, 1, 1000000);
            if (!rate || SimBaudCode(int(*rate)) < 0) return bad();
            options.settings.baudCode = SimBaudCode(int(*rate));
        } else if (name == QLatin1String("--fault")) {
            const auto channel = Number(value, 1, SimChannels);
            if (!channel) return bad();
            options.faults.append(int(*channel));
        } else if (name == QLatin1String("--delay")) {
            const QStringList ends = value.split(u'-');
            const auto low = Number(ends.front(), 0, 60000);
            // "20-80" gives a range, and a single "50" sets both ends to 50. "-5" splits into an
            // empty piece and "5", and fails on the empty one.
            const auto high = ends.size() == 2 ? Number(ends.back(), 0, 60000) : low;
            if (ends.size() > 2 || !low || !high || *high < *low) return bad();
            options.line.delayMinMs = int(*low);
            options.line.delayMaxMs = int(*high);
        } else if (name == QLatin1String("--split")) {
            const QStringList parts = value.split(u':');
            // "8:16" means 16 ms after every 8 bytes. The number of parts is tested before
            // parts[1] is touched, so a missing colon gives a bad value and not an access out of
            // range.
            const auto after = parts.size() == 2 ? Number(parts[0], 1, 255) : std::nullopt;
            const auto gap = parts.size() == 2 ? Number(parts[1], 0, 60000) : std::nullopt;
            if (!after || !gap) return bad();
            options.line.splitAfter = int(*after);
            options.line.splitGapMs = int(*gap);
        } else if (name == QLatin1String("--seed")) {
            const auto seed = Number(value, 0, 0xFFFFFFFFLL);
            if (!seed) return bad();
            options.seed = quint32(*seed);
        }
    }
    // The link points to a pseudo-terminal device, which does not exist when serving over TCP.
    if (!options.tcpHost.isEmpty() && !options.link.isEmpty())
        return fail(QStringLiteral("--tcp and --link exclude each other"));
    // stations is never empty from here on: without --station it holds the default of SimSettings,
    // 1. With "5,9" settings.station becomes 5.
    if (options.stations.isEmpty()) options.stations.append(options.settings.station);
    options.settings.station = options.stations.front();
    return options;
}
