// The real krt6080e (or the reference program), started by a benchmark with the start-up probe
// loaded, offscreen, on a port map and a settings folder of the benchmark's own. What the probe writes
// is read back as events.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <optional>

namespace bench {

inline qint64 SteadyNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

class ToolProcess {
public:
    // ports: the KRT6080E_PORTS map; extra: further environment (KRT_PROBE_OPEN=1, ...).
    ToolProcess(const QString& ports, const QStringList& extra) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KRT_PROBE_PLUGIN_PATH));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("krtprobe"));
        env.insert(QStringLiteral("KRT_PROBE_OUT"), outPath());
        for (const QString& item : extra)
            env.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        process_.setProcessEnvironment(env);
        // The program's warnings (offscreen cannot raise a window, ...) would bury the figures.
        if (!qEnvironmentVariableIsSet("KRT_BENCH_VERBOSE"))
            process_.setStandardErrorFile(QProcess::nullDevice());
    }
    ~ToolProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // The program's settings file, written before it starts.
    bool writeSettings(const QByteArray& ini) {
        const QString folder = dir_.filePath(QStringLiteral("config/krt6080e"));
        QFile file(folder + QStringLiteral("/krt6080e.conf"));
        return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(ini) == ini.size();
    }

    // Starts the program (krt6080e unless named); the start time is taken right before the process
    // is created.
    bool start(const QString& program = QStringLiteral(KRT_TOOL_PATH), const QStringList& args = {}) {
        startNs_ = SteadyNs();
        process_.start(program, args);
        return process_.waitForStarted(5000);
    }
    qint64 startNs() const { return startNs_; }
    qint64 pid() const { return process_.processId(); }
    // The program's XDG_DATA_HOME (its session logs are under it).
    QString dataHome() const { return dir_.filePath(QStringLiteral("data")); }
    bool running() const { return process_.state() == QProcess::Running; }
    bool waitForExit(int ms) { return process_.waitForFinished(ms); }

    // The fields of the probe's line for event, once it is there (waits up to ms).
    std::optional<QStringList> event(const QString& name, int ms) {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            if (auto fields = find(name)) return fields;
            if (deadline.hasExpired() || !running()) return find(name);
            QThread::msleep(2);
        }
    }

    // Milliseconds from the start of the process to an event.
    std::optional<double> msToEvent(const QString& name, int ms) {
        const auto fields = event(name, ms);
        if (!fields) return std::nullopt;
        return double(fields->at(0).toLongLong() - startNs_) / 1e6;
    }

private:
    std::optional<QStringList> find(const QString& name) const {
        QFile file(outPath());
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(u' ');
            if (fields.size() >= 2 && fields[0] == name) return fields.mid(1);
        }
        return std::nullopt;
    }
    QString outPath() const { return dir_.filePath(QStringLiteral("probe.txt")); }

    QTemporaryDir dir_;
    QProcess process_;
    qint64 startNs_ = 0;
};

} // namespace bench
