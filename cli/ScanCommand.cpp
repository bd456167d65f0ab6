// scan: what answers on each port, rate and station is printed as it is found. A quick phase first
// reads station 0 once per rate (every module answers there), the likely rates first; the sweep over
// stations follows only where it is asked for (--all, --stations) or where the quick read found more
// than one module answering at once.
#include "cli/CommandTable.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "codec/RtuExchange.h"
#include "serial/PortMap.h"

#include <unistd.h>

namespace cli {
namespace {

// A request's 8 bytes on the wire plus the time-out: what one try costs when nothing answers.
double TryMs(int baud, const LineSettings& line, int timeoutMs) {
    return WireMs(8, baud, CharacterBits(line.hasParity(), line.stopBitCount())) + timeoutMs;
}

// What the scan says as it goes: on a terminal one line kept up to date (rate, station, time
// left), elsewhere a line as each rate begins.
class Progress {
public:
    Progress() : terminal_(::isatty(STDERR_FILENO)) {}
    ~Progress() { clear(); }

    void rate(const QString& text) {
        if (terminal_) return;
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::fflush(stderr);
    }
    void station(const QString& port, int baud, int station, double leftMs) {
        if (!terminal_) return;
        show(CliText::tr("%1 %2 波特 站 %3，剩余约 %4 s")
                 .arg(port)
                 .arg(baud)
                 .arg(station)
                 .arg(std::ceil(leftMs / 1000)));
    }
    // Before a line of output: the progress line is taken away.
    void clear() {
        if (terminal_ && shown_) std::fputs("\r\x1b[K", stderr), std::fflush(stderr);
        shown_ = false;
    }

private:
    void show(const QString& text) {
        std::fprintf(stderr, "\r\x1b[K%s", qPrintable(text));
        std::fflush(stderr);
        shown_ = true;
    }
    bool terminal_, shown_ = false;
};

struct Found {
    QString port, device;
    int baud, station;
};

} // namespace

void Scan(Session& s, Output& out) {
    const CliOptions& o = s.options();
    QList<std::pair<QString, QString>> ports; // name, device
    if (o.ports) {
        for (int port : *o.ports)
            ports.append(
                {QStringLiteral("COM%1").arg(port), Session::DeviceOf(QStringLiteral("COM%1").arg(port))});
    } else if (!o.port.isEmpty()) {
        ports.append({o.port, Session::DeviceOf(o.port)});
    } else {
        const QMap<int, QString> map = PortMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            ports.append({QStringLiteral("COM%1").arg(it.key()), it.value()});
    }
    const QList<int> bauds = o.bauds.value_or(LikelyRates());
    QList<int> stations = o.stations.value_or(QList<int>());
    if (stations.isEmpty())
        for (int n = 1; n <= 247; ++n)
            stations.append(n);
    const bool quick = !o.stations; // the stations asked for are swept; station 0 is not one of them
    const int timeoutMs = o.timeoutMs.value_or(o.command->timeoutMs);

    QJsonArray found;
    QList<Found> seen;
    Progress progress;
    const auto report = [&](const QString& name, const QString& device, int baud, const Exchange& e) {
        const int station = quint8(e.reply[0]);
        for (const Found& f : seen)
            if (f.port == name && f.baud == baud && f.station == station) return;
        seen.append({name, device, baud, station});
        progress.clear();
        out.line(CliText::tr("%1\t%2\t%3\t站 %4%5")
                     .arg(name, device)
                     .arg(baud)
                     .arg(station)
                     .arg(e.ok() ? QString() : QStringLiteral("\t") + ExceptionLine(e.reply)));
        found.append(QJsonObject{{"port", name}, {"device", device}, {"baud", baud}, {"station", station}});
    };
    const auto answered = [](const Exchange& e) {
        return e.outcome == Exchange::Outcome::Reply || e.outcome == Exchange::Outcome::Exception;
    };
    int opened = 0;
    bool done = false;
    for (const auto& [name, device] : ports) {
        if (done) break;
        RtuLink link(o.verbose ? stderr : nullptr);
        LineSettings line = o.line;
        line.baud = bauds.front();
        if (o.connectTimeoutMs) link.setConnectTimeoutMs(*o.connectTimeoutMs);
        if (const auto problem = link.open(device, line)) {
            progress.clear();
            PrintError(Session::OpenProblemText(name, *problem));
            continue;
        }
        ++opened;
        link.setTimeoutMs(timeoutMs);
        link.setRetries(o.retries.value_or(o.command->retries));
        link.setByteTimeoutMs(o.byteTimeoutMs.value_or(RtuTiming::DefaultByteTimeoutMs));
        const auto setRate = [&](int baud) {
            const bool set = link.setBaud(baud);
            if (!set && !link.lost()) {
                progress.clear();
                PrintError(CliText::tr("端口 %1 不接受波特率 %2").arg(name).arg(baud));
            }
            return set;
        };

        // The quick phase: station 0 once per rate. A garbled answer there is several modules at once.
        QList<int> sweep = o.all || !quick ? bauds : QList<int>();
        if (quick) {
            progress.rate(
                CliText::tr("%1：快速查找，每个速率读一次站 0（共 %n 个速率）", "", int(bauds.size()))
                    .arg(name));
            for (qsizetype i = 0; i < bauds.size(); ++i) {
                const int baud = bauds[i];
                CheckInterrupt();
                progress.station(name, baud, 0, double(bauds.size() - i) * TryMs(baud, line, timeoutMs));
                if (!setRate(baud)) {
                    if (link.lost()) break;
                    sweep.removeAll(baud);
                    continue;
                }
                const Exchange e = link.exchange(0, ReadPdu(ModuleReg::Station, 1));
                if (link.lost()) break;
                if (answered(e)) {
                    report(name, device, baud, e);
                    if (o.first) break;
                } else if (e.outcome == Exchange::Outcome::BadReply && !sweep.contains(baud)) {
                    sweep.append(baud);
                }
            }
            done = o.first && !seen.isEmpty();
        }

        // The sweep over stations, at the rates it is wanted at.
        double leftMs = 0;
        for (int baud : sweep)
            leftMs += stations.size() * TryMs(baud, line, timeoutMs);
        for (int baud : sweep) {
            if (done || link.lost()) break;
            progress.rate(CliText::tr("%1 %2 波特：查找 %3 个站地址（第 %4/%5 个速率）")
                              .arg(name)
                              .arg(baud)
                              .arg(stations.size())
                              .arg(sweep.indexOf(baud) + 1)
                              .arg(sweep.size()));
            if (!setRate(baud)) continue;
            const double perTry = TryMs(baud, line, timeoutMs);
            for (int station : stations) {
                CheckInterrupt();
                progress.station(name, baud, station, leftMs);
                leftMs -= perTry;
                const Exchange e = link.exchange(quint8(station), ReadPdu(ModuleReg::Station, 1));
                if (link.lost()) break; // a serial server that closed: nothing it sent is taken
                if (!answered(e)) continue;
                report(name, device, baud, e);
                if (o.first) {
                    done = true;
                    break;
                }
            }
        }
        if (const auto gone = link.lost()) {
            progress.clear();
            PrintError(Session::OpenProblemText(name, *gone, true));
        }
    }
    progress.clear();
    out.json().insert("found", found);
    out.line(CliText::tr("找到 %n 个模块", "", int(found.size())));
    if (opened == 0) Fail(ExitPort, CliText::tr("没有能打开的端口"));
    if (found.isEmpty()) Fail(ExitNoAnswer, CliText::tr("未找到模块"));
}

} // namespace cli
