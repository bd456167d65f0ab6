// Files the tool writes whole (a module backup, a saved log, an exported picture): the new content goes
// to a temporary file beside the old one, which it replaces only once every byte has been written.
// QSaveFile alone is not enough on Qt 6.4: a write cut short by a full disk leaves no error, and
// commit() then puts the short file in place of the old one.
#pragma once

#include "record/Result.h"
#include <QByteArray>
#include <QString>

class QFileDevice;

// Done when the file now holds bytes; otherwise why it was not written, the old file left as it was.
Result<> WriteWholeFile(const QString& path, const QByteArray& bytes);

// Why an operation on file failed, given the errno it left: "磁盘已满" for a full disk or an exhausted
// quota (Qt reports those as an unknown error), otherwise the system's own text.
QString FileFailureText(const QFileDevice& file, int error);
