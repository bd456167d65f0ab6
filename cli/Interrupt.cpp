/*
 * Turns a signal into an ordinary C++ exception: the handler stores the signal's number, and
 * CheckInterrupt, called from normal code, throws a CliFailure built from it. Pause runs that
 * check between short sleeps. Until InstallInterruptHandlers has run, this code notes no signal
 * and the check passes.
 */
#include "cli/Interrupt.h"

#include "cli/CliOptions.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <thread>

namespace cli {
namespace {

volatile std::sig_atomic_t caught = 0;

extern "C" void NoteSignal(int number) {
    caught = number;
}

} // namespace

void InstallInterruptHandlers() {
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read of standard input returns at the signal. SA_RESETHAND: a second one kills.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, NoteSignal);
    std::signal(SIGTERM, NoteSignal);
#endif
}

void CheckInterrupt() {
    // The number is not cleared here, so a later call throws again with the same exit code,
    // ExitSignal plus that number.
    if (caught)
        throw CliFailure{ExitSignal + caught,
                         caught == SIGINT ? CliText::tr("已被 Ctrl-C 中止，端口已关闭")
                                          : CliText::tr("已被信号 %1 中止，端口已关闭").arg(int(caught))};
}

void Pause(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(qint64(seconds * 1e6));
    for (;;) {
        CheckInterrupt();
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        // Sleeps at most 20 ms before the next check: a 50 ms pause takes about 20, 20 and 10.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
    }
}

} // namespace cli
