// watch: the eight temperatures at an interval, as lines and CSV rows flushed one by one.
#include "cli/Commands.h"
#include "cli/Session.h"

#include <QDateTime>
#include <QFile>
#include <chrono>
#include <thread>

namespace cli {

void Watch(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 1) Fail(ExitUsage, CliText::tr("watch 不带参数"));
    QFile csv(o.csv);
    if (!o.csv.isEmpty()) {
        const bool fresh = !csv.exists() || csv.size() == 0;
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Append))
            Fail(ExitBadFile, CliText::tr("无法写入文件 %1: %2").arg(o.csv, csv.errorString()));
        if (fresh) csv.write("time,CH1,CH2,CH3,CH4,CH5,CH6,CH7,CH8\n");
        csv.flush();
    }
    s.connect();
    const int divisor = o.hundredths ? 100 : 10;
    const double interval = o.interval.value_or(1.0);
    const auto start = std::chrono::steady_clock::now();
    QJsonArray rows;
    for (int i = 0; !o.count || i < *o.count; ++i) {
        if (i > 0)
            std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i * interval * 1e6)));
        const QList<quint16> words =
            s.read(o.hundredths ? ModuleReg::FineTemperature : ModuleReg::Temperature, ModuleChannels);
        const QString time = QDateTime::currentDateTime()
                                 .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                                 .toString(Qt::ISODateWithMs);
        QStringList texts;
        QJsonArray values;
        for (quint16 w : words) {
            texts.append(TemperatureText(Signed(w), divisor, Plain));
            values.append(Signed(w) == SensorFaultRaw ? QJsonValue() : Number(Signed(w) / double(divisor)));
        }
        out.line(time + u'\t' + texts.join(u'\t'));
        if (csv.isOpen()) {
            csv.write((time + u',' + texts.join(u',') + u'\n').toUtf8());
            if (!csv.flush())
                Fail(ExitBadFile, CliText::tr("无法写入文件 %1: %2").arg(o.csv, csv.errorString()));
        }
        rows.append(QJsonObject{{"time", time}, {"values", values}});
    }
    out.json().insert("samples", rows);
}

} // namespace cli
