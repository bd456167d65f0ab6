// scan: unicast reads by port, rate and station; what answers is printed as it is found.
#include "cli/Commands.h"
#include "cli/Session.h"
#include "serial/PortCheck.h"

namespace cli {

void Scan(const CliOptions& o, Output& out) {
    QList<std::pair<QString, QString>> ports; // name, device
    if (o.ports) {
        for (int port : *o.ports) {
            const QString device = DeviceForPort(port);
            if (device.isEmpty())
                Fail(ExitPort, CliText::tr("端口 COM%1 不存在（COM 映射中没有这个编号）").arg(port));
            ports.append({QStringLiteral("COM%1").arg(port), device});
        }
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

    QJsonArray found;
    int opened = 0;
    for (const auto& [name, device] : ports) {
        RtuLink link(o.verbose ? stderr : nullptr);
        LineSettings line = o.line;
        line.baud = bauds.front();
        if (o.connectTimeoutMs) link.setConnectTimeoutMs(*o.connectTimeoutMs);
        if (const auto problem = link.open(device, line)) {
            PrintError(ProblemMessage(name, *problem));
            continue;
        }
        ++opened;
        link.setTimeoutMs(o.timeoutMs.value_or(50));
        link.setRetries(o.retries.value_or(0));
        link.setByteTimeoutMs(o.byteTimeoutMs.value_or(RtuTiming::DefaultByteTimeoutMs));
        for (int baud : bauds) {
            // Progress on stderr: a search over every rate takes minutes.
            std::fprintf(stderr, "%s\n",
                         qPrintable(CliText::tr("%1 %2 波特：查找 %3 个站地址（第 %4/%5 个速率）")
                                        .arg(name)
                                        .arg(baud)
                                        .arg(stations.size())
                                        .arg(bauds.indexOf(baud) + 1)
                                        .arg(bauds.size())));
            std::fflush(stderr);
            const bool rateSet = link.setBaud(baud);
            if (link.lost()) break;
            if (!rateSet) {
                PrintError(CliText::tr("端口 %1 不接受波特率 %2").arg(name).arg(baud));
                continue;
            }
            for (int station : stations) {
                CheckInterrupt();
                const Exchange e = link.exchange(quint8(station), ReadPdu(ModuleReg::Station, 1));
                if (link.lost()) break; // a serial server that closed: nothing it sent is taken
                if (e.outcome != Exchange::Outcome::Reply && e.outcome != Exchange::Outcome::Exception)
                    continue;
                out.line(CliText::tr("%1\t%2\t%3\t站 %4%5")
                             .arg(name, device)
                             .arg(baud)
                             .arg(station)
                             .arg(e.ok() ? QString() : QStringLiteral("\t") + ExceptionLine(e.reply)));
                found.append(
                    QJsonObject{{"port", name}, {"device", device}, {"baud", baud}, {"station", station}});
            }
        }
        if (const auto gone = link.lost()) PrintError(LostMessage(name, *gone));
    }
    out.json().insert("found", found);
    out.line(CliText::tr("找到 %1 个模块").arg(found.size()));
    if (opened == 0) Fail(ExitPort, CliText::tr("没有能打开的端口"));
    if (found.isEmpty()) Fail(ExitNoAnswer, CliText::tr("未找到模块"));
}

} // namespace cli
