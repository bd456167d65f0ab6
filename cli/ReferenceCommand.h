// The reference temperature read from an instrument by the user's own command: run as given, its
// arguments split as a shell would split words but without a shell, its first number on stdout taken
// as degrees Celsius.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace cli {

// The reference; throws CliFailure(ExitRefused) naming the command when it cannot be started, fails,
// has not ended within timeoutMs (it is then killed) or prints no number.
double ReadReference(const QString& command, int timeoutMs);
// The first decimal number in the text ("T=+24.98 C" gives 24.98).
std::optional<double> FirstNumber(const QByteArray& text);

} // namespace cli
