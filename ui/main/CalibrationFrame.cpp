#include "ui/main/CalibrationFrame.h"

#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "ui/main/ModuleRequests.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>
#include <memory>

namespace {

struct WordBox {
    int channel;
    QLineEdit* box;
};

// Which boxes hold a value the user knows: read from the module, typed, or put there by Reset. The
// others still hold the window's start value, and writing it would wipe the module's own.
using KnownBoxes = std::shared_ptr<std::array<bool, 8>>;

// Every word is built before anything is sent: a box that cannot be sent, or a Slaveaddr that is not
// a whole number, sends nothing and tells the user which. Values the user does not know are written
// only once the user agrees, as is a write to every module at station 0.
void SendWordWrite(frmMain& window, const CalibrationFrame& frame, const QList<WordBox>& boxes,
                   const KnownBoxes& known) {
    window.SetPendingCmd(CommandId::ReplyOnlyLogged);
    const QString title = frmMain::tr(frame.title);
    QList<quint16> words;
    QStringList unknown;
    for (const WordBox& entry : boxes) {
        const QString where = QStringLiteral("%1 CH%2").arg(title).arg(entry.channel);
        const auto word = window.RegisterWordOrWarn(entry.box->text(), frame.scale, where);
        if (!word) return;
        words << *word;
        if (!(*known)[size_t(entry.channel - 1)])
            unknown << QStringLiteral("CH%1 = %2").arg(entry.channel).arg(entry.box->text().trimmed());
    }
    if (!unknown.isEmpty() &&
        !window.Ask(
            QCoreApplication::translate("CalibrationFrame",
                                        "“%1”中以下通道的值既不是从模块读出的，也不是在本窗口中输入的：\n%2\n"
                                        "写入后，模块中这些通道原有的值将被覆盖。仍要写入吗？")
                .arg(title, unknown.join(QStringLiteral("，"))),
            QCoreApplication::translate("CalibrationFrame", "确认写入")))
        return;
    if (boxes.size() == 1)
        SendWriteRegister(window, QStringLiteral("%1 CH%2").arg(title).arg(boxes[0].channel),
                          quint16(frame.firstRegister + boxes[0].channel - 1), words[0]);
    else
        SendWriteRegisters(window, QCoreApplication::translate("CalibrationFrame", "%1 设置所有").arg(title),
                           frame.firstRegister, words);
}

// The register at index of the reply into the box; nothing where the reply does not hold it.
void ShowWord(const frmMain& window, const CalibrationFrame& frame, int index, const WordBox& entry,
              const KnownBoxes& known) {
    const auto word = window.RecvWord(index);
    if (!word) return;
    entry.box->setText(frame.wordText(*word));
    (*known)[size_t(entry.channel - 1)] = true;
}

} // namespace

void SetupCalibrationFrame(frmMain& window, const CalibrationFrame& frame) {
    Ui::frmMain& ui = window.form();
    const QString cleared = QString::fromLatin1(frame.clearedText);
    const KnownBoxes known = std::make_shared<std::array<bool, 8>>();
    QList<WordBox> all;
    for (int n = 1; n <= 8; ++n) {
        const WordRow& row = frame.rows[n - 1];
        QLineEdit* box = ui.*row.box;
        all.append({n, box});
        QObject::connect(box, &QLineEdit::textEdited, &window,
                         [known, n] { (*known)[size_t(n - 1)] = true; });
        QObject::connect(ui.*row.readButton, &QPushButton::clicked, &window,
                         [&window, &frame, &row, box, cleared, n] {
                             window.SetPendingCmd(row.readId);
                             box->setText(cleared);
                             SendReadRegisters(window, quint16(frame.firstRegister + n - 1), 1);
                         });
        QObject::connect(ui.*row.setButton, &QPushButton::clicked, &window, [&window, &frame, box, n, known] {
            SendWordWrite(window, frame, {{n, box}}, known);
        });
        window.AddDecoder(row.readId, [&window, &frame, box, n, known] {
            ShowWord(window, frame, RtuReply::RegisterAt(0), {n, box}, known);
        });
    }

    QObject::connect(ui.*frame.readAllButton, &QPushButton::clicked, &window,
                     [&window, &frame, all, cleared] {
                         window.SetPendingCmd(frame.readAllId);
                         for (const WordBox& entry : all)
                             entry.box->setText(cleared);
                         SendFrame(window, RtuFrame::readRegisters(0, frame.firstRegister, ModuleChannels));
                     });
    QObject::connect(ui.*frame.setAllButton, &QPushButton::clicked, &window,
                     [&window, &frame, all, known] { SendWordWrite(window, frame, all, known); });
    // Reset is the user's own choice of values, as typing them would be.
    QObject::connect(ui.*frame.resetButton, &QPushButton::clicked, &window, [&frame, all, known] {
        for (const WordBox& entry : all)
            entry.box->setText(QLatin1String(frame.resetText));
        known->fill(true);
    });
    window.AddDecoder(frame.readAllId, [&window, &frame, all, known] {
        for (const WordBox& entry : all)
            ShowWord(window, frame, RtuReply::RegisterAt(entry.channel - 1), entry, known);
    });
}
