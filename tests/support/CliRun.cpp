#include "CliRun.h"

#include <QProcess>

QString CliRun::program() {
    return qEnvironmentVariable("KRT6080E_CLI");
}

CliRun CliRun::run(const QStringList& arguments, const QString& ports, int timeoutMs) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    CliRun result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
