/*
 * Turns box texts into register words and sends them as one command, leaving early at the first
 * box that yields no word.
 */
#include "ui/main/ChannelWords.h"

#include "codec/NumberText.h"

#include <QStringList>

void SendWordWrite(frmMain& window, const char* tail, const QList<WordBox>& boxes, double scale,
                   const QString& frameTitle) {
    QStringList tokens;
    for (const WordBox& entry : boxes) {
        const QString where = QStringLiteral("%1 CH%2").arg(frameTitle).arg(entry.channel);
        const auto word = window.RegisterWordOrWarn(entry.box->text(), scale, where);
        if (!word) return;
        tokens << WordTokens(*word);
    }
    // No space is added around tail here; only the words are joined with one.
    if (const auto station = window.StationOrWarn())
        window.SendCommand(*station + QLatin1String(tail) + tokens.join(u' '));
}
