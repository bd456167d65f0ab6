// Calibration certificates of unit records: one A4 page per record, a PDF written whole or not at all.
#pragma once

#include "record/Result.h"
#include "record/UnitRecords.h"

#include <QList>
#include <QString>

// Done when the file now holds every page; otherwise why not, an old file left as it was. Needs a
// QGuiApplication (the fonts).
Result<> WriteCertificates(const QList<UnitRecord>& records, const QString& path);
