// records: the unit records, newest first, as lines, CSV or JSON; records show SN: one unit's history.
#include "cli/Commands.h"
#include "cli/Session.h"
#include "record/UnitRecords.h"

#include <QFileInfo>

namespace cli {
namespace {

QString LocalTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CsvField(QString text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString ValueLine(const QJsonObject& values) {
    QStringList parts;
    for (auto it = values.begin(); it != values.end(); ++it)
        parts.append(it.key() + u'=' + JsonValueText(it.value()));
    return parts.join(u' ');
}

} // namespace

void Records(const CliOptions& o, Output& out) {
    const bool show = o.words.value(1) == QLatin1String("show");
    if (show ? o.words.size() != 3 : o.words.size() != 1)
        Fail(ExitUsage, CliText::tr("records 不带参数，或 records show SN"));
    if (o.json && o.csvOut) Fail(ExitUsage, CliText::tr("--json 与 --csv 只能选一个"));
    UnitRecordStore store;
    const QString db = o.db.isEmpty() ? UnitRecordStore::DefaultPath() : o.db;
    if (!QFileInfo::exists(db))
        Fail(ExitBadFile, CliText::tr("记录数据库 %1 不存在（还没有调试记录）").arg(db));
    if (!store.open(db)) Fail(ExitBadFile, store.errorText());
    RecordFilter filter{show ? o.words[2] : o.serial, o.result, o.since, o.until};
    const QList<UnitRecord> records = store.list(filter);
    if (!store.errorText().isEmpty()) Fail(ExitBadFile, store.errorText());

    QJsonArray list;
    for (const UnitRecord& r : records)
        list.append(UnitRecordJson(r));
    out.json().insert("records", list);
    if (o.csvOut && !o.quiet) {
        QString text =
            QStringLiteral("start,serial,result,module_id,operator,host,port,duration_ms,reference,"
                           "tolerance,reason\r\n");
        for (const UnitRecord& r : records)
            text += QStringList{RecordTime(r.start),
                                CsvField(r.serial),
                                r.result,
                                r.moduleId ? QString::number(*r.moduleId) : QString(),
                                CsvField(r.operatorName),
                                CsvField(r.host),
                                CsvField(r.port),
                                QString::number(r.durationMs()),
                                r.reference ? QString::number(*r.reference) : QString(),
                                r.tolerance ? QString::number(*r.tolerance) : QString(),
                                CsvField(r.reason)}
                        .join(u',') +
                    QStringLiteral("\r\n");
        Print(text);
        return;
    }
    for (const UnitRecord& r : records) {
        out.line(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6 s%7")
                     .arg(LocalTime(r.start), r.serial, r.result.toUpper(),
                          r.moduleId ? QStringLiteral("ID %1").arg(*r.moduleId) : QStringLiteral("ID -"),
                          r.operatorName)
                     .arg(r.durationMs() / 1000.0, 0, 'f', 1)
                     .arg(r.reason.isEmpty() ? QString() : QStringLiteral("\t") + r.reason));
        if (!show) continue;
        for (const UnitStep& step : r.steps)
            out.line(QStringLiteral("  %1\t%2\t%3\t%4 ms\t%5")
                         .arg(LocalTime(step.start), step.name, step.outcome)
                         .arg(step.ms)
                         .arg(step.detail));
        if (!r.found.isEmpty()) out.line(CliText::tr("  原值: %1").arg(ValueLine(r.found)));
        if (!r.left.isEmpty()) out.line(CliText::tr("  最终: %1").arg(ValueLine(r.left)));
        if (r.reference)
            out.line(
                CliText::tr("  参考温度 %1 ℃，容差 %2 ℃").arg(*r.reference).arg(r.tolerance.value_or(0)));
    }
    if (records.isEmpty()) out.line(CliText::tr("没有符合条件的记录"));
}

} // namespace cli
