// The serial layer's log for maintainers: opens with the device and the library's error text,
// hang-ups, dropped bytes. Silent by default; QT_LOGGING_RULES="krt6080e.serial=true" turns it on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSerial)
