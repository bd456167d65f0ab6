// records: the unit records, newest first, as lines, CSV or JSON, read and printed as they come;
// records show SN: one unit's history (and its certificates); records sync: what waits sent on.
#include "cli/Certificate.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "record/RecordKeeper.h"
#include "record/UnitRecords.h"

#include <QFileInfo>
#include <unistd.h>

namespace cli {
namespace {

// The list a person reads shows this many unless told.
constexpr qint64 DefaultListLength = 50;

// For the text a person reads; CSV and JSON rows use RecordTime instead.
QString LocalTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A cell of the tab-separated list: a tab, a line break or another control character in it would
// make two cells or two rows, so it is shown escaped (as is the backslash that escapes).
QString ListCell(const QString& text) {
    // Tab, line feed and carriage return get their short names, other control characters two hex
    // digits: 0x1B becomes \x1b.
    QString cell;
    for (const QChar c : text) {
        if (c == u'\\')
            cell += QStringLiteral("\\\\");
        else if (c == u'\t')
            cell += QStringLiteral("\\t");
        else if (c == u'\n')
            cell += QStringLiteral("\\n");
        else if (c == u'\r')
            cell += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            cell += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            cell += c;
    }
    return cell;
}

// A text cell of the CSV. One that a spreadsheet would take for a formula (=, +, -, @, a tab or a
// carriage return first) starts with ' so that it stays text; numbers are written as numbers.
QString CsvText(QString text) {
    static const QString formula = QStringLiteral("=+-@\t\r");
    // The ' is added before the test for quoting, so both can apply: =1,2 becomes '=1,2 and then,
    // because of its comma, "'=1,2".
    if (!text.isEmpty() && formula.contains(text.front())) text.prepend(u'\'');
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    // Inside quotes a quote is doubled: a"b is written as "a""b".
    return u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The shortest digits that read back as the same double, so 0.1 stays 0.1. A missing value is an
// empty cell, which keeps it apart from a measured 0.
QString CsvNumber(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest) : QString();
}

// Joins the members as key=value with a space between, in the object's own key order.
QString ValueLine(const QJsonObject& values) {
    QStringList parts;
    for (auto it = values.begin(); it != values.end(); ++it)
        parts.append(it.key() + u'=' + JsonValueText(it.value()));
    return parts.join(u' ');
}

// JSON text of a string, written straight into the output: a million rows through QJsonDocument
// would take several times as long.
void JsonString(QByteArray& out, const QString& text) {
    out += '"';
    // Works on UTF-8 bytes. The cast matters: where char is signed, a byte of a multi-byte
    // character is negative and would pass the test for less than 0x20; as unsigned it is 0x80 or
    // more and is copied unchanged.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out += '\\', out += c;
        else if (byte < 0x20) {
            static const char hex[] = "0123456789abcdef";
            const char* named = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
            if (named)
                out += named;
            else
                out += "\\u00", out += hex[byte >> 4], out += hex[byte & 15];
        } else
            out += c;
    }
    out += '"';
}

// A missing value is written as null, so the member stays in the row.
void JsonNumber(QByteArray& out, const std::optional<double>& value) {
    out += value ? QByteArray::number(*value, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
}

// One record of the list as a JSON object (its steps, values and backup are in records show).
void JsonRow(QByteArray& out, const UnitRecord& r) {
    // Writes the name without escaping, so it must be a plain literal. Each line below writes its
    // own separator, and the last one closes the object; a new member needs its comma in the same
    // way.
    const auto key = [&](const char* name) { out += '"', out += name, out += "\":"; };
    out += '{';
    key("id"), out += QByteArray::number(r.id), out += ',';
    key("uid"), JsonString(out, r.uid), out += ',';
    key("serial"), JsonString(out, r.serial), out += ',';
    key("attempt"), out += QByteArray::number(r.attempt), out += ',';
    // moduleId is optional; null keeps the set of members the same for each row.
    key("module_id"), out += r.moduleId ? QByteArray::number(*r.moduleId) : QByteArray("null"), out += ',';
    key("operator"), JsonString(out, r.operatorName), out += ',';
    key("host"), JsonString(out, r.host), out += ',';
    key("port"), JsonString(out, r.port), out += ',';
    key("start"), JsonString(out, RecordTime(r.start)), out += ',';
    key("end"), JsonString(out, RecordTime(r.end)), out += ',';
    key("duration_ms"), out += QByteArray::number(r.durationMs()), out += ',';
    key("reference"), JsonNumber(out, r.reference), out += ',';
    key("tolerance"), JsonNumber(out, r.tolerance), out += ',';
    key("result"), JsonString(out, UnitOutcomeText(r.result)), out += ',';
    key("reason"), JsonString(out, r.reason), out += ',';
    key("note"), JsonString(out, r.note), out += '}';
}

// Standard output in large writes; the first row goes out at once.
class Stream {
public:
    // Rows gather until 65536 bytes are held, which spares a system call per row. The first add is
    // flushed whatever its size, so a reader sees output while the store is still being read.
    void add(const QByteArray& bytes) {
        buffer_ += bytes;
        if (buffer_.size() >= (1 << 16) || first_) flush();
        first_ = false;
    }
    void add(const QString& text) { add(text.toUtf8()); }
    void flush() {
        std::fwrite(buffer_.constData(), 1, size_t(buffer_.size()), stdout);
        std::fflush(stdout);
        buffer_.clear();
    }
    // Writes what is still buffered when the stream goes out of scope, also when an exception
    // leaves the function.
    ~Stream() { flush(); }

private:
    QByteArray buffer_;
    bool first_ = true;
};

// The first six cells have fixed places; after them come reason, attempt and note, each left out
// when empty, so the number of cells varies. A first attempt is not mentioned. A duration of 12340
// ms is shown as 12.3 s.
QString ListLine(const UnitRecord& r) {
    QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6 s")
                       .arg(LocalTime(r.start), ListCell(r.serial), UnitOutcomeText(r.result).toUpper(),
                            r.moduleId ? QStringLiteral("ID %1").arg(*r.moduleId) : QStringLiteral("ID -"),
                            ListCell(r.operatorName))
                       .arg(r.durationMs() / 1000.0, 0, 'f', 1);
    for (const QString& part :
         {r.reason, r.attempt > 1 ? CliText::tr("第 %1 次").arg(r.attempt) : QString(), r.note})
        if (!part.isEmpty()) line += u'\t' + ListCell(part);
    return line;
}

// Hands the waiting records to the keeper and reports the counts. They are put into out before a
// failure is raised, because a run can send some records and then stop.
void Sync(const CliOptions& o, Output& out) {
    RecordKeeper keeper(ChosenStoreLocation(o.db));
    const SentOn sent = keeper.sendOn();
    out.json().insert("sent_from_local", sent.fromLocal);
    out.json().insert("sent_from_spool", sent.fromSpool);
    out.json().insert("waiting", sent.left);
    out.line(CliText::tr("已发送 %1 条记录（本机数据库 %2 条，暂存文件 %3 条）")
                 .arg(sent.fromLocal + sent.fromSpool)
                 .arg(sent.fromLocal)
                 .arg(sent.fromSpool));
    // A reason alone makes the command fail, even with nothing left waiting; the number left is
    // mentioned when it is above zero.
    if (!sent.why.isEmpty())
        Fail(ExitBadFile, sent.left > 0
                              ? CliText::tr("还有 %1 条记录等待发送: %2").arg(sent.left).arg(sent.why)
                              : sent.why);
}

// One walk through the store serves text, CSV and JSON: the callback formats each record and
// passes it to the stream, so memory does not grow with the number of rows. The filter is taken by
// value because its limit and offset are changed here.
void List(const CliOptions& o, Output& out, UnitRecordStore& store, RecordFilter filter) {
    const bool person = !o.json && !o.csvOut;
    // The default length applies to the text list alone; CSV and JSON without a limit keep -1,
    // which means all.
    if (person && !o.limit) filter.limit = DefaultListLength;
    const qint64 limit = filter.limit;
    // With a limit of 50 the store is asked for 51. The 51st is not printed and just proves that
    // more exist. The limit of -1 is left alone, since adding one would make it 0.
    if (limit >= 0) ++filter.limit; // one more tells whether there are more
    qint64 rows = 0;
    Stream stream;
    const bool quiet = o.quiet;
    // The object is opened by hand and closed after the walk, because the count is known when the
    // last row has been read.
    if (o.json && !quiet) stream.add(QByteArrayLiteral("{\"command\": \"records\", \"records\": [\n"));
    if (o.csvOut && !quiet)
        stream.add(QByteArrayLiteral("start,serial,result,module_id,operator,host,port,duration_ms,reference,"
                                     "tolerance,reason,attempt,note\r\n"));
    // The heading appears on a terminal alone; a pipe or a file gets nothing but rows.
    if (person && !quiet && isatty(STDOUT_FILENO))
        stream.add(CliText::tr("开始时间\t序列号\t结果\tID\t操作员\t用时\t原因") + u'\n');
    QByteArray row;
    bool more = false; // the row after the last one shown is there
    const auto listed = store.forEach(filter, [&](const UnitRecord& r) {
        // The comma expression sets more and then returns false; rows stays at the limit, so the
        // count below excludes this record.
        if (limit >= 0 && rows == limit) return more = true, false;
        ++rows;
        // Quiet still walks and counts the rows, so a store error and the note about further
        // records are reported as usual.
        if (quiet) return true;
        row.clear();
        if (o.json) {
            // The comma goes before each row but the first, so the array has no trailing one,
            // wherever the walk ends.
            if (rows > 1) row += ",\n";
            JsonRow(row, r);
        } else if (o.csvOut)
            row = (QStringList{RecordTime(r.start), CsvText(r.serial), CsvText(UnitOutcomeText(r.result)),
                               r.moduleId ? QString::number(*r.moduleId) : QString(), CsvText(r.operatorName),
                               CsvText(r.host), CsvText(r.port), QString::number(r.durationMs()),
                               CsvNumber(r.reference), CsvNumber(r.tolerance), CsvText(r.reason),
                               QString::number(r.attempt), CsvText(r.note)}
                       .join(u',') +
                   QStringLiteral("\r\n"))
                      .toUtf8();
        else
            row = (ListLine(r) + u'\n').toUtf8();
        stream.add(row);
        return true;
    });
    // If the store fails midway, the rows already written cannot be taken back. The array is
    // closed all the same and an error member added, so the text stays valid JSON; the failure
    // itself is raised after the flush.
    if (o.json && !quiet) {
        QByteArray end = QByteArrayLiteral("\n], \"count\": ") + QByteArray::number(rows);
        if (!listed) {
            end += ", \"error\": {\"exit_code\": 7, \"message\": ";
            JsonString(end, listed.why());
            end += '}';
        }
        stream.add(end + "}\n");
    }
    // The rows went to standard output directly and not through out, so they are flushed before a
    // message or a failure follows.
    stream.flush();
    out.printedItself();
    if (!listed) Fail(ExitBadFile, listed.why());
    if (more) {
        // Counts all matches, without the page's offset and limit. With 120 matches, offset 10 and
        // limit 50, 120 - (10 + 50) leaves 60 to mention. If the count fails, the note is dropped
        // and the list still succeeds.
        filter.offset = 0;
        filter.limit = -1;
        if (const auto all = store.count(filter))
            PrintError(
                CliText::tr("还有 %1 条更早的记录（--limit N、--offset N 查看；--json、--csv 输出全部）")
                    .arg(*all - (o.offset.value_or(0) + limit)));
    }
    // CSV and JSON need no such sentence: they have their header line and a count of 0.
    if (rows == 0 && person) out.line(CliText::tr("没有符合条件的记录"));
}

// Loads the records at once, unlike List, because they are used several times: for the JSON, for
// the lines and for the certificates.
void Show(const CliOptions& o, Output& out, UnitRecordStore& store, const RecordFilter& filter) {
    const auto listed = store.list(filter);
    if (!listed) Fail(ExitBadFile, listed.why());
    const QList<UnitRecord>& records = *listed;
    QJsonArray list;
    for (const UnitRecord& r : records)
        list.append(UnitRecordJson(r));
    out.json().insert("records", list);
    for (const UnitRecord& r : records) {
        out.line(ListLine(r));
        for (const UnitStep& step : r.steps)
            out.line(QStringLiteral("  %1\t%2\t%3\t%4 ms\t%5")
                         .arg(LocalTime(step.start), step.name, UnitOutcomeText(step.outcome))
                         .arg(step.ms)
                         .arg(ListCell(step.detail)));
        if (!r.found.isEmpty()) out.line(CliText::tr("  原值: %1").arg(ValueLine(r.found)));
        if (!r.left.isEmpty()) out.line(CliText::tr("  最终: %1").arg(ValueLine(r.left)));
        // The tolerance is printed with a reference and not alone; a missing one appears as 0.
        if (r.reference)
            out.line(
                CliText::tr("  参考温度 %1 ℃，容差 %2 ℃").arg(*r.reference).arg(r.tolerance.value_or(0)));
    }
    if (records.isEmpty()) {
        out.line(CliText::tr("没有符合条件的记录"));
        // An empty result is a success by itself, but a failure when a PDF was asked for, since
        // that file is then not written.
        if (!o.pdf.isEmpty()) Fail(ExitBadFile, CliText::tr("没有记录，未写入 %1").arg(o.pdf));
    }
    // The certificates come last, so the history has been handed to out before a failed write ends
    // the command. The page number in the message is the number of records.
    if (!o.pdf.isEmpty()) {
        if (const auto written = WriteCertificates(records, o.pdf); !written)
            Fail(ExitBadFile, CliText::tr("证书 %1 未写入: %2").arg(o.pdf, written.why()));
        out.json().insert("pdf", QFileInfo(o.pdf).absoluteFilePath());
        PrintError(CliText::tr("已写入证书 %1（%2 页）").arg(o.pdf).arg(records.size()));
    }
}

} // namespace

// Checks the words and options first, then the location, and opens the store after that, so a
// usage error does not depend on the database.
void Records(const CliOptions& o, Output& out) {
    const QString sub = o.words.value(1);
    const bool show = sub == QLatin1String("show"), sync = sub == QLatin1String("sync");
    // The command word counts too: show needs three words, sync two and the plain list one. A
    // misspelt subcommand makes two words and is refused here.
    if (show ? o.words.size() != 3 : sync ? o.words.size() != 2 : o.words.size() != 1)
        Fail(ExitUsage, CliText::tr("records 不带参数，或 records show SN，或 records sync"));
    if (o.json && o.csvOut) Fail(ExitUsage, CliText::tr("--json 与 --csv 只能选一个"));
    if (!o.pdf.isEmpty() && !show) Fail(ExitUsage, CliText::tr("--pdf 只用于 records show SN"));
    // Sync leaves before the store is opened, as it works through its own RecordKeeper.
    if (sync) return Sync(o, out);
    const QString location = ChosenStoreLocation(o.db);
    const auto where = ParseStoreLocation(location);
    if (!where) Fail(ExitUsage, where.why());
    // A file location must exist already; a server has no path to test and is left to open.
    if (!where->server && !QFileInfo::exists(where->path))
        Fail(ExitBadFile, CliText::tr("记录数据库 %1 不存在（还没有调试记录）").arg(where->path));
    UnitRecordStore store;
    if (const auto opened = store.open(location); !opened) Fail(ExitBadFile, opened.why());
    // For show the serial is the third word and --serial is not used, while the other filters
    // still apply. A limit of -1 means none.
    RecordFilter filter{.serial = show ? o.words[2] : o.serial,
                        .result = o.result,
                        .moduleId = o.moduleId,
                        .since = o.since,
                        .until = o.until,
                        .limit = o.limit.value_or(-1),
                        .offset = o.offset.value_or(0)};
    if (show)
        Show(o, out, store, filter);
    else
        List(o, out, store, filter);
}

} // namespace cli
