// backup and restore: the module's settings, offsets and B values to a file and back.
#include "cli/BackupFile.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "cli/SettingsPlan.h"
#include "record/WholeFile.h"

#include <QDateTime>
#include <QFile>

namespace cli {

// Collects the module's state in several separate reads, so it is no atomic snapshot. Both
// commands use it: Backup to fill the file, Restore to learn what already matches.
ModuleBackup ReadBackup(Session& s) {
    ModuleBackup b;
    const Settings m = ReadSettings(s);
    b.station = m.station;
    b.baudCode = m.baudCode;
    b.parityCode = m.parityCode;
    b.stopCode = m.stopCode;
    const QList<quint16> offsets = s.read(ModuleReg::Offset, ModuleChannels),
                         bValues = s.read(ModuleReg::BValue, ModuleChannels);
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        // The register word is taken as two's complement: 65486 becomes -50, an offset of -0.50.
        b.offsets[size_t(ch)] = Signed(offsets[ch]);
        b.bValues[size_t(ch)] = bValues[ch];
    }
    b.id = s.readOne(ModuleReg::RandomNumber);
    // With a fixed UTC offset set on the time, the ISO text carries that offset, such as +08:00;
    // plain local time would be written without one.
    b.time = QDateTime::currentDateTime()
                 .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                 .toString(Qt::ISODate);
    return b;
}

// The file name is checked before connecting, and the success line and JSON are filled in after
// the write has succeeded.
void Backup(Session& s, Output& out) {
    if (s.options().words.size() != 2) Fail(ExitUsage, CliText::tr("backup 需要文件名"));
    const QString path = s.options().words[1];
    s.connect();
    const ModuleBackup b = ReadBackup(s);
    if (const auto written = WriteWholeFile(path, BackupJson(b)); !written) // the whole file or none of it
        Fail(ExitBadFile, CliText::tr("无法写入文件 %1: %2").arg(path, written.why()));
    out.line(CliText::tr("已备份到 %1（ID %2）").arg(path).arg(b.id));
    out.json().insert("file", path);
    out.json().insert("id", b.id);
}

void Restore(Session& s, Output& out) {
    const CliOptions& o = s.options();
    if (o.words.size() != 2) Fail(ExitUsage, CliText::tr("restore 需要文件名"));
    // The file is read and checked whole before the module is contacted, so a bad file ends the
    // command with nothing written.
    const ModuleBackup wanted = ParseBackup(ReadBackupFile(o.words[1]));
    s.connect();
    const ModuleBackup now = ReadBackup(s);

    int written = 0;
    QJsonArray changes;
    const auto note = [&](const QString& what, const QString& from, const QString& to) {
        out.line(QStringLiteral("%1: %2 -> %3").arg(what, from, to));
        changes.append(QJsonObject{{"what", what}, {"from", from}, {"to", to}});
    };
    // Two passes through one body: offsets first, then B values. Each pass hands its differing
    // channels to a single writeChannels call.
    for (const bool offsets : {true, false}) {
        QMap<int, quint16> values;
        for (int ch = 1; ch <= ModuleChannels; ++ch) {
            const quint16 want =
                offsets ? quint16(wanted.offsets[size_t(ch - 1)]) : wanted.bValues[size_t(ch - 1)];
            // Both sides are compared as register words, so a signed offset of -50 is compared,
            // and later written, as 65486.
            const quint16 have = offsets ? quint16(now.offsets[size_t(ch - 1)]) : now.bValues[size_t(ch - 1)];
            if (want == have) continue;
            // The map is keyed by channel number 1 to 8, while the arrays are indexed from 0.
            values.insert(ch, want);
            note(QStringLiteral("CH%1 %2").arg(ch).arg(offsets ? "offset" : "bvalue"),
                 offsets ? OffsetText(Signed(have), Plain) : BValueText(have),
                 offsets ? OffsetText(Signed(want), Plain) : BValueText(want));
        }
        if (!values.isEmpty())
            s.writeChannels(offsets ? ModuleReg::Offset : ModuleReg::BValue, values,
                            offsets ? CliText::tr("偏移值") : CliText::tr("B值"), offsets);
        // Counts channel values, not write calls: three changed offsets add 3.
        written += int(values.size());
    }
    // The line settings last: the module may answer by them once it restarts.
    QJsonArray left;
    // Works from the state read before the offset and B value writes; those writes do not touch
    // the settings compared here.
    for (const SettingChange& change : PlanSettings(CodesOf(now), CodesOf(wanted))) {
        const QString key = QString::fromLatin1(change.key);
        // What the module would refuse, or could not be reached at again, stays as it is: named.
        if (!change.refused.isEmpty()) {
            out.line(CliText::tr("%1 未写入（仍为 %2）: %3").arg(key).arg(change.have).arg(change.refused));
            // A refused change goes to "left" with its reason and is not counted in "written"; the
            // loop carries on with the other settings.
            left.append(QJsonObject{
                {"what", key}, {"value", change.want}, {"kept", change.have}, {"reason", change.refused}});
            continue;
        }
        note(key, QString::number(change.have), QString::number(change.want));
        s.writeSetting(change.reg, quint16(change.want), key, change.lowByte());
        ++written;
    }
    out.line(written ? CliText::tr("已恢复 %1 个值").arg(written) : CliText::tr("模块与文件一致，未写入"));
    out.json().insert("changes", changes);
    out.json().insert("left", left);
    out.json().insert("written", written);
}

} // namespace cli
