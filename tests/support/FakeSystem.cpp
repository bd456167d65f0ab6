/*
 * Builds dev, sys and proc look-alikes from plain files and symbolic links in a temporary folder,
 * for code that takes its system paths from roots(). The setters create the folders they need, so
 * they can be called in any order. What ties their entries to one port is the name passed to each.
 */
#include "FakeSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
void WriteFile(const QString& path, const QByteArray& content) {
    // QFile creates no folders, so the missing parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}
} // namespace

FakeSystem::FakeSystem() {
    QDir(dir_.path()).mkpath(QStringLiteral("dev"));
    QDir(dir_.path()).mkpath(QStringLiteral("sys/class/tty"));
    QDir(dir_.path()).mkpath(QStringLiteral("proc"));
}

SystemRoots FakeSystem::roots() const {
    return {path(QStringLiteral("dev")), path(QStringLiteral("sys")), path(QStringLiteral("proc"))};
}

QString FakeSystem::addNode(const QString& name) {
    const QString node = path(QStringLiteral("dev/") + name);
    WriteFile(node, {});
    return node;
}

void FakeSystem::setUartType(const QString& name, int type) {
    WriteFile(path(QStringLiteral("sys/class/tty/%1/type").arg(name)), QByteArray::number(type) + '\n');
}

void FakeSystem::setDriver(const QString& name, const QString& driver) {
    const QString driverDir = path(QStringLiteral("sys/bus/drivers/") + driver);
    QDir().mkpath(driverDir);
    const QString device = path(QStringLiteral("sys/class/tty/%1/device").arg(name));
    QDir().mkpath(device);
    // QFile::link() does not replace an existing link, so the first driver set for a name stays.
    QFile::link(driverDir, device + QStringLiteral("/driver"));
}

void FakeSystem::setSubsystem(const QString& name, const QString& bus, const QString& latency) {
    const QString busDir = path(QStringLiteral("sys/bus/") + bus);
    QDir().mkpath(busDir);
    const QString device = path(QStringLiteral("sys/class/tty/%1/device").arg(name));
    QDir().mkpath(device);
    QFile::link(busDir, device + QStringLiteral("/subsystem"));
    // Null, the default, means no latency_timer file; an empty string that is not null still
    // creates one, holding just a line end.
    if (latency.isNull()) return;
    QFile timer(device + QStringLiteral("/latency_timer"));
    if (timer.open(QIODevice::WriteOnly)) timer.write(latency.toUtf8() + '\n');
}

QString FakeSystem::addLink(const QString& relative, const QString& target) {
    const QString link = path(QStringLiteral("dev/") + relative);
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The target need not exist, so a dangling link can be made as well.
    QFile::link(target, link);
    return link;
}

void FakeSystem::addProcess(int pid, const QString& name, const QString& target) {
    const QString process = path(QStringLiteral("proc/%1").arg(pid));
    WriteFile(process + QStringLiteral("/comm"), name.toUtf8() + '\n');
    QDir().mkpath(process + QStringLiteral("/fd"));
    // Descriptor 0 leads to the process's own comm file, so a search for target has to go past a
    // descriptor that does not match before it reaches 5.
    QFile::link(path(QStringLiteral("proc/%1/comm").arg(pid)), process + QStringLiteral("/fd/0"));
    QFile::link(target, process + QStringLiteral("/fd/5"));
}
