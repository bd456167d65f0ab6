// The Python that runs an outside peer's script: Debian's first, then the one on the path.
#pragma once

#include <QString>

// A Python in which the statement imports (such as "import serial.rfc2217") runs; empty when there
// is none. tried, when given, collects the ones that could not.
QString PythonWith(const QString& imports, QString* tried = nullptr);
