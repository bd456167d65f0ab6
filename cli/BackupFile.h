// The backup file of one module: its communication settings as the raw codes the module holds (with
// their meaning beside them), offsets and B values, with its hardware random number and the time, as
// a JSON document with a version field. Any module can be backed up: what restore cannot write back
// is named when it restores.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <array>
#include <optional>

struct ModuleBackup {
    int station = 1;             // the register word
    std::optional<int> baudCode; // none in a version 1 file for a code the module lists as "不支持"
    int parityCode = 0, stopCode = 0;
    std::array<qint16, 8> offsets{}; // hundredths
    std::array<quint16, 8> bValues{};
    quint16 id = 0;
    QString time; // ISO 8601
};

inline constexpr int BackupVersion = 2;
inline constexpr qint64 BackupFileLimit = 64 * 1024; // a backup is about 1 KiB

QJsonObject BackupObject(const ModuleBackup& backup); // what a backup file holds
QByteArray BackupJson(const ModuleBackup& backup);    // the file's text
// The file's contents checked whole: format, version, duplicate keys and every value's range.
// Throws CliFailure(ExitBadFile) naming what is wrong. Reads versions 1 and 2.
ModuleBackup ParseBackup(const QByteArray& bytes);
// The file read for ParseBackup: a regular file (not a device or a pipe) of at most BackupFileLimit.
QByteArray ReadBackupFile(const QString& path);

// Why a value of a backup cannot be written to a module; empty when it can.
QString StationLeft(int station);
QString BaudCodeLeft(int code);
QString ListCodeLeft(int code);
