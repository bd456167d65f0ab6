// krt6080e-cli run by a test as a whole process: the program named by KRT6080E_CLI, with the
// test's arguments and a port map of the test's own in KRT6080E_PORTS.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct CliRun {
    int exitCode = -1; // -1: it crashed or did not end in time
    QString out, err;

    static QString program(); // empty when KRT6080E_CLI is not set
    // environment: "NAME=value" sets a variable, "NAME" removes it.
    static void apply(QProcessEnvironment& env, const QStringList& environment);
    // ports: "1=/dev/pts/3"; the run's working folder is the caller's. environment: as for apply(),
    // over the test's own environment.
    static CliRun run(const QStringList& arguments, const QString& ports, int timeoutMs = 60000,
                      const QStringList& environment = {});
};
