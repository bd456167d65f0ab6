#include "ui/main/CalibrationFrame.h"

#include "codec/NumberText.h"

#include <QStringList>

namespace {

struct WordBox {
    int channel;
    QLineEdit* box;
};

// Every word is built before anything is sent: a box that cannot be sent, or a Slaveaddr that is not
// a whole number, sends nothing and tells the user which.
void SendWordWrite(frmMain& window, const CalibrationFrame& frame, const char* tail,
                   const QList<WordBox>& boxes) {
    window.SetPendingCmd(CommandId::ReplyOnlyLogged);
    QStringList tokens;
    for (const WordBox& entry : boxes) {
        const QString where = QStringLiteral("%1 CH%2").arg(frmMain::tr(frame.title)).arg(entry.channel);
        const auto word = window.RegisterWordOrWarn(entry.box->text(), frame.scale, where);
        if (!word) return;
        tokens << WordTokens(*word);
    }
    if (const auto station = window.StationOrWarn())
        window.SendCommand(*station + QLatin1String(tail) + tokens.join(u' '));
}

} // namespace

void SetupCalibrationFrame(frmMain& window, const CalibrationFrame& frame) {
    Ui::frmMain& ui = window.form();
    const QString cleared = QString::fromLatin1(frame.clearedText);
    QList<WordBox> all;
    for (int n = 1; n <= 8; ++n) {
        const WordRow& row = frame.rows[n - 1];
        QLineEdit* box = ui.*row.box;
        all.append({n, box});
        QObject::connect(ui.*row.readButton, &QPushButton::clicked, &window, [&window, &row, box, cleared] {
            window.SetPendingCmd(row.readId);
            box->setText(cleared);
            if (const auto station = window.StationOrWarn())
                window.SendCommand(*station + QLatin1String(row.readTail));
        });
        QObject::connect(ui.*row.setButton, &QPushButton::clicked, &window, [&window, &frame, &row, box, n] {
            SendWordWrite(window, frame, row.writeTail, {{n, box}});
        });
        window.AddDecoder(row.readId, [&window, &frame, box] {
            if (const auto text = frame.valueText(window, 3)) box->setText(*text);
        });
    }

    QObject::connect(ui.*frame.readAllButton, &QPushButton::clicked, &window,
                     [&window, &frame, all, cleared] {
                         window.SetPendingCmd(frame.readAllId);
                         for (const WordBox& entry : all)
                             entry.box->setText(cleared);
                         window.SendCommand(QLatin1String(frame.readAllText));
                     });
    QObject::connect(ui.*frame.setAllButton, &QPushButton::clicked, &window,
                     [&window, &frame, all] { SendWordWrite(window, frame, frame.setAllTail, all); });
    QObject::connect(ui.*frame.resetButton, &QPushButton::clicked, &window, [&frame, all] {
        for (const WordBox& entry : all)
            entry.box->setText(QLatin1String(frame.resetText));
    });
    window.AddDecoder(frame.readAllId, [&window, &frame, all] {
        for (const WordBox& entry : all)
            if (const auto text = frame.valueText(window, 2 * entry.channel + 1)) entry.box->setText(*text);
    });
}
