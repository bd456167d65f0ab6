// krt6080e-sim: a KRT6080E on a pseudo-terminal, for the tool's demo and end-to-end tests.
#include "codec/Codec.h"
#include "sim/SimOptions.h"
#include "sim/SimServer.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[]) {
    // Started by the demo or a test: end with the starter however it ends, a SIGKILL included. The
    // signal comes when the starting thread ends; a starter gone before the request took effect shows
    // as a new parent.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) return 0;

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    QString error;
    const auto options = ParseSimOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "krt6080e-sim: %s\n%s", qPrintable(error), qPrintable(SimUsage()));
        return 2;
    }
    if (options->help || options->version) {
        std::fputs(qPrintable(options->help ? SimUsage() : SimVersion()), stdout);
        return 0;
    }

    // Signals arrive as readable bytes, so the serving loop sees them between two frames.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);

    if (stopFd < 0) {
        std::perror("krt6080e-sim: cannot take the stop signals");
        return 1;
    }
    int listenFd = -1;
    if (!options->tcpHost.isEmpty()) {
        QString name;
        listenFd = ListenTcp(options->tcpHost, options->tcpPort, &name, &error);
        if (listenFd < 0) {
            std::fprintf(stderr, "krt6080e-sim: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
    }
    std::optional<SimPty> pty; // only for a serial line, not behind --tcp
    if (listenFd < 0 && !pty.emplace().isValid()) {
        std::perror("krt6080e-sim: cannot open a pseudo-terminal");
        return 1;
    }
    const QByteArray link = options->link.toLocal8Bit();
    if (!link.isEmpty()) {
        struct stat existing {};
        if (::lstat(link.constData(), &existing) == 0 && S_ISLNK(existing.st_mode))
            ::unlink(link.constData()); // left by an earlier run that was killed; never a file of the user's
        if (::symlink(pty->devicePath().toLocal8Bit().constData(), link.constData()) != 0) {
            std::perror("krt6080e-sim: cannot make the link");
            return 1;
        }
    }
    if (listenFd < 0) {
        std::printf("%s\n", qPrintable(pty->devicePath()));
        std::fflush(stdout);
    }

    const quint32 seed = options->seed ? *options->seed : std::random_device{}();
    // One module per station, each with values of its own.
    std::vector<std::unique_ptr<SimModule>> modules;
    QList<SimModule*> line;
    for (int station : options->stations) {
        SimSettings settings = options->settings;
        settings.station = station;
        modules.push_back(std::make_unique<SimModule>(settings, options->faults,
                                                      seed + quint32(modules.size()), SimSteadyMs));
        line.append(modules.back().get());
        std::fprintf(stderr, "krt6080e-sim: station %d, %d baud, seed %u\n", station, line.back()->BaudRate(),
                     seed + quint32(modules.size() - 1));
    }
    SimTrafficLog log;
    if (options->verbose)
        log = [](const char* direction, const QByteArray& frame) {
            std::fprintf(stderr, "%s %s\n", direction, qPrintable(GetHEXString(frame)));
        };
    const bool served =
        listenFd >= 0 ? ServeModulesOverTcp(line, listenFd, stopFd, SimSteadyMs, log, options->line, seed)
                      : ServeModules(line, pty->masterFd(), stopFd, SimSteadyMs, log, options->line, seed);
    if (!link.isEmpty()) ::unlink(link.constData());
    if (!served) std::perror("krt6080e-sim: serving failed");
    return served ? 0 : 1;
}
