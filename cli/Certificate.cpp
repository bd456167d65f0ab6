/*
 * Lays out calibration certificates as a PDF, one page for each unit record. WriteCertificates
 * builds the document in memory and passes the finished bytes to WriteWholeFile, so a failure
 * while drawing leaves the target path alone. DrawPage works down a page with a running y, and
 * each block advances it for the next. Lengths are given in millimetres and turned into device
 * units by Mm, which agrees with the writer because both use Dpi. Missing values are drawn as a
 * dash, to keep them apart from a sensor fault.
 */
#include "cli/Certificate.h"

#include "BuildSettings.h"
#include "cli/CliText.h"
#include "codec/ModuleMap.h"
#include "record/WholeFile.h"
#include "translations/Language.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace {

// Sets the writer's resolution and the scale of Mm alike. A separate value in either place would
// shrink or stretch the layout against the page.
constexpr int Dpi = 300;

// Millimetres to whole device units at 25.4 mm to the inch: 7 mm is 82.68, so 83 units.
int Mm(double mm) {
    return int(std::lround(mm * Dpi / 25.4));
}

QFont TextFont(double points, bool bold = false) {
    QFont font;
    // The Song faces DESIGN.md names for Chinese (each draws the degree sign); Latin text comes first
    // from a sans face under English. Names of people and units in Chinese are drawn either way.
    QStringList families{"SimSun", "AR PL SungtiL GB", "Noto Serif CJK SC", "WenQuanYi Zen Hei"};
    if (CurrentLanguage() == Language::English) families.prepend(QStringLiteral("DejaVu Sans"));
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setBold(bold);
    // No ligatures: the certificate's text is searched and copied as it is written ("fi", not "ﬁ").
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A reading that is no number, such as null, stands for a channel without a valid temperature and
// is shown as a fault.
QString Tenths(const QJsonValue& value) {
    return value.isDouble() ? QString::number(value.toDouble(), 'f', 1) : CliText::tr("故障");
}

QString ResultText(UnitOutcome result) {
    return result == UnitOutcome::Pass   ? CliText::tr("通过")
           : result == UnitOutcome::Fail ? CliText::tr("未通过")
                                         : CliText::tr("中止");
}

// An empty object means no final settings were recorded and gives a single dash. Otherwise each
// part falls back on its own, so an unknown baud code still leaves the station and parity
// readable.
QString SettingsText(const QJsonObject& left) {
    if (left.isEmpty()) return QStringLiteral("—");
    const auto code = [&](const char* key, const std::array<const char*, 3>& texts) {
        // The default -1 for a missing key falls outside 0 to 2, so missing and unknown codes take
        // the same path and the table is not indexed out of bounds.
        const int value = left[QLatin1String(key)].toInt(-1);
        return value >= 0 && value < 3 ? QString::fromLatin1(texts[size_t(value)]) : QStringLiteral("—");
    };
    const int baud = ModuleBaudRate(left["baud_code"].toInt(-1));
    return CliText::tr("站地址 %1，%2 波特，校验 %3，停止位 %4")
        .arg(left["station"].isDouble() ? QString::number(left["station"].toInt()) : QStringLiteral("—"),
             baud ? QString::number(baud) : QStringLiteral("—"), code("parity_code", ParityCodeTexts),
             code("stop_code", StopCodeTexts));
}

// One record's page. y runs down the page in device units.
void DrawPage(QPainter& p, const UnitRecord& r, const QRect& page) {
    int y = page.top();
    p.setFont(TextFont(18, true));
    p.drawText(QRect(page.left(), y, page.width(), Mm(12)), Qt::AlignLeft | Qt::AlignVCenter,
               CliText::tr("KRT6080E 校准证书"));
    y += Mm(16);

    const QDateTime start = r.start.toLocalTime();
    // Minutes east of UTC at the start time. The sign is printed separately and the parts use the
    // absolute value: -210 gives -03:30, where dividing the signed number would put a minus into
    // both parts.
    const int offset = start.offsetFromUtc() / 60;
    const QString when = start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" – ") +
                         r.end.toLocalTime().toString(QStringLiteral("HH:mm:ss")) +
                         QStringLiteral(" (UTC%1%2:%3)")
                             .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    // Both numbers are tied to a reference being present; without one the record counts as not
    // calibrated, and the text says so.
    const QString reference = r.reference ? CliText::tr("%1 ℃，容差 ±%2 ℃")
                                                .arg(*r.reference, 0, 'f', 2)
                                                .arg(r.tolerance.value_or(0), 0, 'f', 2)
                                          : CliText::tr("未校准（没有参考温度）");
    const QList<std::pair<QString, QString>> fields = {
        {CliText::tr("序列号"), r.serial},
        {CliText::tr("模块 ID"), r.moduleId ? QString::number(*r.moduleId) : QStringLiteral("—")},
        {CliText::tr("日期和时间"), when},
        {CliText::tr("操作员"), r.operatorName},
        {CliText::tr("工位"), CliText::tr("%1，端口 %2").arg(r.host, r.port)},
        {CliText::tr("调试次数"), QString::number(r.attempt)},
        {CliText::tr("最终通信参数"), SettingsText(r.left)},
        {CliText::tr("参考温度"), reference},
    };
    p.setFont(TextFont(10.5));
    // The row height for the field list and for the table below, which captures it.
    const int line = Mm(7);
    for (const auto& [label, value] : fields) {
        p.drawText(QRect(page.left(), y, Mm(40), line), Qt::AlignLeft | Qt::AlignVCenter, label);
        p.drawText(QRect(page.left() + Mm(42), y, page.width() - Mm(42), line),
                   Qt::AlignLeft | Qt::AlignVCenter, value);
        y += line;
    }
    y += Mm(6);

    // The channels: reference, as found, the offset as left (the one written), as left, tolerance, verdict.
    const QStringList heads = {CliText::tr("通道"),         CliText::tr("参考温度 ℃"),
                               CliText::tr("调试前读数 ℃"), CliText::tr("写入的偏移值 ℃"),
                               CliText::tr("调试后读数 ℃"), CliText::tr("容差 ℃"),
                               CliText::tr("结果")};
    const double widths[] = {16, 26, 28, 30, 28, 20, 22}; // mm, 170 in all
    // Draws one table row at y and moves y down, through the captured reference, so rows must be
    // drawn in order. It takes at most seven texts, one for each width.
    const auto cells = [&](const QStringList& texts, bool bold) {
        p.setFont(TextFont(9.5, bold));
        int x = page.left();
        for (int i = 0; i < texts.size(); ++i) {
            const QRect cell(x, y, Mm(widths[i]), line);
            p.drawRect(cell);
            p.drawText(cell, Qt::AlignCenter, texts[i]);
            // Moves by the same rounded width the cell was drawn with, so neighbouring borders
            // meet without a gap.
            x += Mm(widths[i]);
        }
        y += line;
    };
    cells(heads, true);
    // A key that is absent gives an empty array, which the rows below show as dashes.
    const QJsonArray found = r.found["temperatures"].toArray(), left = r.left["temperatures"].toArray(),
                     offsets = r.left["offsets"].toArray();
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        // Past the end of a short array this is undefined, which is no number: the channel then
        // reads as a fault and, if calibrated, as not passed.
        const QJsonValue after = left.at(ch);
        QString verdict = QStringLiteral("—");
        // Without a reference or a final state there is nothing to judge, and the dash stays. With
        // reference 25.00 and tolerance 0.10 the limit is 0.15: a reading of 25.1 passes and 25.2
        // does not.
        if (r.reference && !r.left.isEmpty())
            // The reading as left is in tenths: half a tenth of rounding is the reading's, not the unit's.
            verdict = after.isDouble() &&
                              std::abs(after.toDouble() - *r.reference) <= r.tolerance.value_or(0) + 0.05
                          ? CliText::tr("通过")
                          : CliText::tr("未通过");
        // An empty list means the temperatures were not recorded and gives a dash, while a single
        // missing value inside a list goes through Tenths and shows a fault.
        cells({QStringLiteral("CH%1").arg(ch + 1),
               r.reference ? QString::number(*r.reference, 'f', 2) : QStringLiteral("—"),
               found.isEmpty() ? QStringLiteral("—") : Tenths(found.at(ch)),
               offsets.isEmpty() ? QStringLiteral("—") : QString::number(offsets.at(ch).toDouble(), 'f', 2),
               left.isEmpty() ? QStringLiteral("—") : Tenths(after),
               r.tolerance ? QString::number(*r.tolerance, 'f', 2) : QStringLiteral("—"), verdict},
              false);
    }
    y += Mm(8);

    p.setFont(TextFont(14, true));
    p.drawText(QRect(page.left(), y, page.width(), Mm(10)), Qt::AlignLeft | Qt::AlignVCenter,
               CliText::tr("结果: %1").arg(ResultText(r.result)));
    y += Mm(11);
    p.setFont(TextFont(10));
    for (const QString& text : {r.reason, r.note}) {
        if (text.isEmpty()) continue;
        const QRect box(page.left(), y, page.width(), Mm(30));
        QRect used;
        // Reports the rectangle the wrapped text really took, so the next paragraph follows its
        // height and not that of the 30 mm box.
        p.drawText(box, Qt::AlignLeft | Qt::TextWordWrap, text, &used);
        y += used.height() + Mm(3);
    }

    p.setFont(TextFont(8.5));
    // Placed from the bottom edge, independent of y, so the footer sits at the same height on each
    // page.
    p.drawText(QRect(page.left(), page.bottom() - Mm(8), page.width(), Mm(8)),
               Qt::AlignLeft | Qt::AlignVCenter,
               CliText::tr("krt6080e-cli %1 · 记录 %2")
                   .arg(QString::fromLatin1(BuildSettings::Version),
                        r.uid.isEmpty() ? QString::number(r.id) : r.uid));
}

} // namespace

Result<> WriteCertificates(const QList<UnitRecord>& records, const QString& path) {
    // Drawing text needs the font support of QGuiApplication; a QCoreApplication is not enough.
    // With no application object at all the cast gives null too, and the same failure is returned.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return Failure{CliText::tr("程序没有图形部分（QGuiApplication），无法排版")};
    // Declared outside the block below, so it outlives the writer that points to it, also on the
    // early returns.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
        writer.setResolution(Dpi);
        writer.setCreator(QStringLiteral("krt6080e-cli %1").arg(QString::fromLatin1(BuildSettings::Version)));
        writer.setTitle(CliText::tr("KRT6080E 校准证书"));
        // Declared after the writer so that it is destroyed first; a painter must not outlive its
        // device.
        QPainter painter;
        if (!painter.begin(&writer)) return Failure{CliText::tr("无法开始 PDF")};
        painter.setPen(QPen(Qt::black, Mm(0.25)));
        for (qsizetype i = 0; i < records.size(); ++i) {
            // The writer starts on its first page, so a new one is asked for from the second
            // record on; otherwise the document would open with a blank page.
            if (i > 0 && !writer.newPage()) return Failure{CliText::tr("无法开始新的一页")};
            DrawPage(painter, records[i], painter.viewport().adjusted(0, 0, -1, -1));
        }
        // Ending the painter completes the PDF in the buffer. Reading the bytes earlier would give
        // a truncated document, so the write to disk stands after the block.
        if (!painter.end()) return Failure{CliText::tr("无法完成 PDF")};
    }
    return WriteWholeFile(path, buffer.data());
}
