// Ctrl-C and SIGTERM: the handler only notes the signal; the command sees it between exchanges and in
// its pauses, and ends through the usual unwinding, so the port is closed (its lock and exclusive mode
// released) and the unit's record written before the program exits. A second signal ends the program
// at once.
#pragma once

#include <QtGlobal>

namespace cli {

void InstallInterruptHandlers();
// Throws the failure that ends the command when a signal came.
void CheckInterrupt();
// Sleeps, waking early for a signal (then throws as CheckInterrupt does).
void Pause(double seconds);

} // namespace cli
