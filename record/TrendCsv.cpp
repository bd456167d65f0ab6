#include "record/TrendCsv.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <cerrno>

Result<> TrendCsv::open(const QString& path, bool append) {
    file_.close();
    file_.setFileName(path);
    errno = 0;
    if (!file_.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate)))
        return Failure{FileFailureText(file_, errno)};
    if (file_.size() > 0) return {};
    auto started = put(QByteArray("\xEF\xBB\xBF") + Header());
    if (!started) file_.close();
    return started;
}

Result<> TrendCsv::write(const TrendSample& sample) {
    return put(Row(sample));
}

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

QByteArray TrendCsv::Row(const TrendSample& sample) {
    // Local time without an offset: what a spreadsheet program reads as a time of day.
    QStringList fields{
        QDateTime::fromMSecsSinceEpoch(sample.timeMs).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))};
    QStringList faults;
    for (int c = 0; c < TrendChannels; ++c) {
        // A point as the decimal separator whatever the locale: the comma separates the fields.
        fields << (sample.hasValue(c) ? QString::number(sample.value[size_t(c)], 'f', sample.decimals)
                                      : QString());
        if (sample.isFault(c)) faults << QStringLiteral("CH%1").arg(c + 1);
    }
    fields << (sample.noAnswer ? RecordText::tr("无应答") : faults.join(u' '));
    return fields.join(u',').toUtf8() + "\r\n";
}
