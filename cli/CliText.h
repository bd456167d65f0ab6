// The translation context of krt6080e-cli's own texts: CliText::tr("...").
#pragma once

#include <QCoreApplication>

struct CliText {
    Q_DECLARE_TR_FUNCTIONS(CliText)
};
