// The backup file of one module: its communication settings, offsets and B values, with its
// hardware random number and the time, as a JSON document with a version field.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

struct ModuleBackup {
    int station = 1;
    std::optional<int> baudCode; // none for a code the module lists as "不支持"
    int parityCode = 0, stopCode = 0;
    std::array<qint16, 8> offsets{}; // hundredths
    std::array<quint16, 8> bValues{};
    quint16 id = 0;
    QString time; // ISO 8601
};

inline constexpr int BackupVersion = 1;

QByteArray BackupJson(const ModuleBackup& backup);
// The file's contents checked whole: format, version and every value's range. Throws
// CliFailure(ExitBadFile) naming what is wrong.
ModuleBackup ParseBackup(const QByteArray& bytes);
