// One fuzz input as the text a user or a command table hands to the codec and the number rules:
// command text to bytes and frames, hex text, the decimal parser in two locales, rounding to whole
// numbers and register words, the station prefix, the number list, and the display form of a
// temperature. Each result is checked against the rules written out here on their own. Shared by
// the libFuzzer target and the deterministic short form in ./test.
#pragma once

#include <QByteArray>
#include <QString>

// Empty when all is well, else what went wrong. Needs no application object.
QString RunTextFuzz(const QByteArray& input);
