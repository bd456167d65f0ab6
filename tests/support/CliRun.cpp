/*
 * Runs the program as a child process, waits for it to end and returns its exit code with both
 * output streams as text. The child's environment is layered: the system's, then the port map,
 * then the caller's assignments, so a later one wins.
 */
#include "CliRun.h"

#include <QProcess>

QString CliRun::program() {
    return qEnvironmentVariable("KRT6080E_CLI");
}

void CliRun::apply(QProcessEnvironment& env, const QStringList& environment) {
    for (const QString& assignment : environment) {
        const qsizetype equals = assignment.indexOf(u'=');
        // Only the first equals sign splits: "A=b=c" sets A to "b=c", and "A=" sets an empty value
        // where "A" removes it.
        if (equals < 0)
            env.remove(assignment);
        else
            env.insert(assignment.left(equals), assignment.mid(equals + 1));
    }
}

CliRun CliRun::run(const QStringList& arguments, const QString& ports, int timeoutMs,
                   const QStringList& environment) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
    apply(env, environment);
    process.setProcessEnvironment(env);
    process.start(program(), arguments);
    CliRun result;
    // Also false when the program could not be started; exitCode then stays -1, as after a
    // time-out.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed child to be gone, so that what it wrote until then can still be
        // collected below.
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
