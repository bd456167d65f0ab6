// What the kernel accounts for a process: the CPU time of its threads and its memory, for the
// benchmarks and the tests that measure them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace bench {

// Nanoseconds of CPU the process's threads have run so far (the scheduler's account).
inline qint64 CpuNs(qint64 pid) {
    qint64 sum = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks + u'/' + task + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly)) sum += file.readAll().split(' ').value(0).toLongLong();
    }
    return sum;
}

// A field of /proc/<pid>/status in kB, -1 when absent.
inline qint64 StatusKb(qint64 pid, const QByteArray& field) {
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace bench
