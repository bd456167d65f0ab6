/*
 * Runs each candidate interpreter with the given import statement and returns the first that exits
 * normally with code 0 within the 20-second wait.
 */
#include "PythonPeer.h"

#include <QProcess>

QString PythonWith(const QString& imports, QString* tried) {
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), imports});
        if (probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
        if (tried) *tried += python + u' ';
    }
    return {};
}
