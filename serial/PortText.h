// The translation context of every port text, whichever file words it.
#pragma once

#include <QCoreApplication>

struct PortText {
    Q_DECLARE_TR_FUNCTIONS(PortText)
};
