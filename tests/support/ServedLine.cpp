/*
 * Builds the simulated modules, then serves them on the pseudo-terminal from one thread, which the
 * destructor ends by writing a byte to the stop pipe. Request frames are collected under the
 * mutex, since the server thread appends them while the test's thread takes them.
 */
#include "ServedLine.h"

#include <unistd.h>

ServedLine::ServedLine(const QList<SimSettings>& modules, QList<int> faults, quint32 seed) {
    QList<SimModule*> line;
    for (const SimSettings& settings : modules) {
        // seed++ gives each module its own seed: two modules with the default 7 get 7 and 8.
        modules_.push_back(
            std::make_unique<SimModule>(settings, faults, seed++, [this] { return nowMs.load(); }));
        line.append(modules_.back().get());
    }
    if (!pty_.isValid() || ::pipe(stop_) != 0) return;
    server_ = std::thread([this, line] {
        ServeModules(line, pty_.masterFd(), stop_[0], SimSteadyMs,
                     [this](const char* direction, const QByteArray& frame) {
                         if (direction[0] != '<') return;
                         QMutexLocker lock(&mutex_);
                         requests_.append(frame);
                     });
    });
}

ServedLine::~ServedLine() {
    if (server_.joinable()) {
        (void)!::write(stop_[1], "x", 1);
        server_.join();
    }
    for (int fd : stop_)
        if (fd >= 0) ::close(fd);
}

QList<QByteArray> ServedLine::takeRequests() {
    QMutexLocker lock(&mutex_);
    return std::exchange(requests_, {});
}
