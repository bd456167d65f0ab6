// krt6080e-cli's commands: the whole run of the program from its arguments to its exit code.
#pragma once

#include <QStringList>

int RunCli(const QStringList& args);
