/*
 * Writes trend samples to a CSV file row by row. open() readies the file and, when it is empty,
 * starts it with the header; write() then adds a row for each sample. Both go through put(), which
 * flushes every time. Header() and Row() must keep the same fields in the same order.
 */
#include "record/TrendCsv.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <cerrno>
#include <cstdlib>

Result<> TrendCsv::open(const QString& path, bool append) {
    file_.close();
    file_.setFileName(path);
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
        return Failure{FileFailureText(file_, errno)};
    // Only a file opened for appending can have content here; its header is not repeated.
    if (file_.size() > 0) return {};
    auto started = put(QByteArray("\xEF\xBB\xBF") + Header());
    // Closed so that isOpen() does not report a file whose header failed.
    if (!started) file_.close();
    return started;
}

Result<> TrendCsv::write(const TrendSample& sample) {
    return put(Row(sample));
}

// A failed or short write skips the flush. The file stays open after a failure, and closing it is
// left to the caller.
Result<> TrendCsv::put(const QByteArray& bytes) {
    errno = 0;
    if (file_.write(bytes) == bytes.size() && file_.flush()) return {};
    return Failure{FileFailureText(file_, errno)};
}

QByteArray TrendCsv::Header() {
    QStringList fields{RecordText::tr("时间")};
    for (int n = 1; n <= TrendChannels; ++n)
        fields << QStringLiteral("CH%1").arg(n);
    fields << RecordText::tr("故障");
    return fields.join(u',').toUtf8() + "\r\n";
}

QString TrendCsv::TimeText(qint64 msSinceEpoch) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msSinceEpoch);
    // The sign is taken from the offset itself because the hours alone can lose it: -1800 s gives
    // 30 minutes and the text -00:30.
    const int offset = local.offsetFromUtc(), minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
           QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

QByteArray TrendCsv::Row(const TrendSample& sample) {
    QStringList fields{TimeText(sample.timeMs)};
    QStringList faults;
    for (int c = 0; c < TrendChannels; ++c) {
        // A point as the decimal separator whatever the locale: the comma separates the fields.
        fields << (sample.hasValue(c) ? QString::number(sample.value[size_t(c)], 'f', sample.decimals)
                                      : QString());
        if (sample.isFault(c)) faults << QStringLiteral("CH%1").arg(c + 1);
    }
    // An unanswered request takes the place of the channel list. Otherwise faults of 5 (bits 0 and
    // 2) give "CH1 CH3", joined by a space because the comma separates fields.
    fields << (sample.noAnswer ? RecordText::tr("无应答") : faults.join(u' '));
    return fields.join(u',').toUtf8() + "\r\n";
}
