// The translation context of what record/ writes and says.
#pragma once

#include <QCoreApplication>

struct RecordText {
    Q_DECLARE_TR_FUNCTIONS(RecordText)
};
