#include "FuzzReply.h"
#include "frmMainProbe.h"

#include "BuildSettings.h"
#include "ReferenceCrc.h"
#include "serial/cComm.h"
#include "ui_frmMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>

namespace {

// What a box may show once a decoder has written it.
enum class Text {
    Temperature,  // "错误" or raw / divisor, raw a signed 16-bit value other than -2048
    ModuleTemp,   // the same at divisor 10
    Hundredths,   // a signed 16-bit value / 100
    Word,         // 0 to 65535
    HighResistor, // 0 to 2^31 - 1
};

struct Box {
    QLineEdit* Ui::frmMain::*box;
    Text text;
};

// A number in its general form: optional minus, no leading zeros, no trailing fraction zeros.
const QRegularExpression Canonical(
    QRegularExpression::anchoredPattern(QStringLiteral("(-?)(0|[1-9][0-9]*)(?:\\.([0-9]*[1-9]))?")));

// The whole number text / divisor stands for, when it stands for one.
std::optional<qint64> Scaled(const QString& text, int divisor) {
    const auto match = Canonical.match(text);
    if (!match.hasMatch() || text == QLatin1String("-0")) return std::nullopt;
    const int places = divisor == 100 ? 2 : divisor == 10 ? 1 : 0;
    const QString fraction = match.captured(3);
    if (fraction.size() > places || match.captured(2).size() > 12) return std::nullopt;
    qint64 value = match.captured(2).toLongLong();
    for (int i = 0; i < places; ++i)
        value = value * 10 + (i < fraction.size() ? fraction[i].digitValue() : 0);
    return match.captured(1).isEmpty() ? value : -value;
}

bool Int16Scaled(const QString& text, int divisor, bool faultValueShown) {
    const auto raw = Scaled(text, divisor);
    return raw && *raw >= -32768 && *raw <= 32767 && (faultValueShown || *raw != -2048);
}

bool Produces(Text kind, const QString& text, int divisor) {
    switch (kind) {
    case Text::Temperature:
        return text == QStringLiteral("错误") || Int16Scaled(text, divisor, false);
    case Text::ModuleTemp:
        return text == QStringLiteral("错误") || Int16Scaled(text, 10, false);
    case Text::Hundredths:
        return Int16Scaled(text, 100, true);
    case Text::Word: {
        const auto value = Scaled(text, 1);
        return value && *value >= 0 && *value <= 65535;
    }
    case Text::HighResistor: {
        const auto value = Scaled(text, 1);
        return value && *value >= 0 && *value <= 2147483647;
    }
    }
    return false;
}

using F = Ui::frmMain;
const Box Temperatures[] = {{&F::CH1, Text::Temperature}, {&F::CH2, Text::Temperature},
                            {&F::CH3, Text::Temperature}, {&F::CH4, Text::Temperature},
                            {&F::CH5, Text::Temperature}, {&F::CH6, Text::Temperature},
                            {&F::CH7, Text::Temperature}, {&F::CH8, Text::Temperature}};
const Box Offsets[] = {{&F::just1, Text::Hundredths}, {&F::just2, Text::Hundredths},
                       {&F::just3, Text::Hundredths}, {&F::just4, Text::Hundredths},
                       {&F::just5, Text::Hundredths}, {&F::just6, Text::Hundredths},
                       {&F::just7, Text::Hundredths}, {&F::just8, Text::Hundredths}};
const Box BValues[] = {{&F::Array_type_CH1, Text::Word}, {&F::Array_type_CH2, Text::Word},
                       {&F::Array_type_CH3, Text::Word}, {&F::Array_type_CH4, Text::Word},
                       {&F::Array_type_CH5, Text::Word}, {&F::Array_type_CH6, Text::Word},
                       {&F::Array_type_CH7, Text::Word}, {&F::Array_type_CH8, Text::Word}};
QLineEdit* F::*const Resistors[] = {&F::RES0, &F::RES1, &F::RES2, &F::RES3,
                                    &F::RES4, &F::RES5, &F::RES6, &F::RES7};
QComboBox* F::*const Lists[] = {&F::bt, &F::usart_stop, &F::usart_PS};

// The boxes a reply under id may write, and what they may then hold.
QList<Box> BoxesOf(int id, int hardwareIdReadId) {
    if (id >= 2 && id <= 5) return {Temperatures[id - 2]};
    if (id >= 11 && id <= 14) return {Temperatures[id - 7]};
    if (id == 6 || id == 15) // the read-all, clicked or the trend window's sample
        return QList<Box>(std::begin(Temperatures), std::end(Temperatures));
    if (id == 8) return {{&F::NtcTemp, Text::ModuleTemp}};
    if (id == 9) return {{&F::fhGPRSaddr, Text::Word}};
    if (id >= 20 && id <= 27) return {BValues[id - 20]};
    if (id == 28) return QList<Box>(std::begin(BValues), std::end(BValues));
    if (id >= 31 && id <= 38) return {Offsets[id - 31]};
    if (id == 39) return QList<Box>(std::begin(Offsets), std::end(Offsets));
    if (id == hardwareIdReadId) return {{&F::random_ID, Text::Word}};
    QList<Box> boxes;
    for (int channel = 0; channel < 8; ++channel) {
        if (id == 50 + channel || id == 58) boxes.append({Resistors[channel], Text::Word});
        if (id == 60 + channel || id == 68) boxes.append({Resistors[channel], Text::HighResistor});
    }
    return boxes;
}

QList<QLineEdit * F::*> AllBoxes() {
    QList<QLineEdit * F::*> all;
    for (const auto* set : {&Temperatures, &Offsets, &BValues})
        for (const Box& box : *set)
            all.append(box.box);
    for (auto box : Resistors)
        all.append(box);
    all << &F::NtcTemp << &F::fhGPRSaddr << &F::random_ID;
    return all;
}

QString Hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// An exception reply's line: its code as two upper-case hex digits, then a name.
const QRegularExpression
    ExceptionText(QRegularExpression::anchoredPattern(QStringLiteral("异常 ([0-9A-F]{2}): \\S.*")));

// The reply time-out of the one-register read below at 9600 baud, 8N1: one second plus its longest
// reply (7 bytes of 10 bits, 7.3 ms rounded up), counted once its 8 bytes (8.3 ms, rounded up) have left.
constexpr int TimeoutAt9600 = 1000 + 8 + 9;

} // namespace

// No session file: a long fuzz run would grow it without end.
ReplyFuzzer::ReplyFuzzer() : rig_({1}, WindowRig::Closed, {}, MonitorEnv{.sessionFile = false}) {
    QLocale::setDefault(QLocale::c());
    rig_.open(1, QStringLiteral("9600"));
    // The hardware ID read's id is the window's own choice: take it from its button.
    rig_.w().form().Command58->click();
    hardwareIdReadId_ = Inside(rig_.w()).PendingCmd;
    lastSentId_ = hardwareIdReadId_;
    rig_.sent();
    // That request's "无应答", and the quiet the line owes after it, come before the first input.
    rig_.clock.advance(2000 + TimeoutAt9600);
    ids_ = {-1, 0, 1, 16, 19, 29, 30, 42, 59, 69, 70, 255, 999, hardwareIdReadId_};
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 40, 41})
        ids_.append(id);
    for (int id = 20; id <= 28; ++id)
        ids_ << id << id + 11 << id + 30 << id + 40; // 20-28, 31-39, 50-58, 60-68
}

QString ReplyFuzzer::run(const QByteArray& input) {
    if (input.size() < 2) return {};
    frmMain& w = rig_.w();
    Ui::frmMain& ui = w.form();
    const int id = ids_[quint8(input[0]) % ids_.size()];
    const quint8 flags = quint8(input[1]);
    QByteArray reply = input.mid(2, MaxReply - 2);
    if (flags & WithCrcFlag) reply = WithCrc(reply);
    const bool hundredths = flags & HundredthsFlag;
    ui.temp_High->setChecked(hundredths);

    Inside(w).Command23_Click(); // "CLR": the log holds only what this input adds
    const QList<QLineEdit* F::*> all = AllBoxes();
    QStringList before;
    for (auto box : all)
        before << (ui.*box)->text();
    QList<int> listsBefore;
    for (auto list : Lists)
        listsBefore << (ui.*list)->currentIndex();
    const QString logBefore = rig_.monitor();
    rig_.messages.clear();

    Inside(w).PendingCmd = id;
    const bool sent = flags & SentFlag;
    if (sent) {
        w.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        lastSentId_ = id;
    }
    rig_.reply(reply); // one poll reads it all
    // What the window left (nothing awaited under -1) does not reach the next input.
    Inside(w).oComm->GetData();
    if (sent) rig_.clock.advance(TimeoutAt9600 - WindowRig::ReplyCycleMs); // past the reply time-out

    // The frame check of the cycle: at least 3 bytes, the last two the CRC of the rest.
    const auto frameAt = [&reply](int length) {
        return reply.size() >= length && WithCrc(reply.left(length - 2)) == reply.left(length);
    };
    // A take longer than the longest reply of the read that went out (7 bytes) plus the cycle's
    // margin is a line that never goes quiet: named as that, nothing of it decoded or shown.
    const bool cut = id != -1 && reply.size() > 7 + RequestCycle::TakeMarginBytes;
    const bool valid = !cut && id != -1 && reply.size() >= 3 && frameAt(int(reply.size()));
    // Taken under the id of the request that went out last, a frame is judged against that read of
    // one register at station 1: it answers when it begins with that read's reply (7 bytes, byte
    // count 2) or an exception to it (5 bytes), each with its CRC; any other frame is named on a line
    // of its own and not decoded.
    const bool answers = reply.size() >= 5 && quint8(reply[0]) == 1 &&
                         ((quint8(reply[1]) == 0x03 && quint8(reply[2]) == 2 && frameAt(7)) ||
                          (quint8(reply[1]) == 0x83 && frameAt(5)));
    const bool named = valid && id == lastSentId_ && !answers;
    const bool decodable = valid && !named && !(quint8(reply[1]) & 0x80);
    const QList<Box> allowed = decodable ? BoxesOf(id, hardwareIdReadId_) : QList<Box>{};
    const int divisor = hundredths ? 100 : 10;
    QStringList faults;
    int changed = 0;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString text = (ui.*all[i])->text();
        if (text == before[i]) continue;
        ++changed;
        const auto box =
            std::find_if(allowed.begin(), allowed.end(), [&](const Box& b) { return b.box == all[i]; });
        if (box == allowed.end())
            faults << QStringLiteral("%1 changed to \"%2\"").arg((ui.*all[i])->objectName(), text.left(40));
        else if (!Produces(box->text, text, divisor))
            faults << QStringLiteral("%1 holds \"%2\"").arg((ui.*all[i])->objectName(), text.left(40));
    }
    for (qsizetype i = 0; i < qsizetype(std::size(Lists)); ++i) {
        QComboBox* list = ui.*Lists[i];
        const bool mayChange =
            decodable && ((id == 10 && i == 0) || (id == 40 && i == 1) || (id == 41 && i == 2));
        if (list->currentIndex() != listsBefore[i] && !mayChange)
            faults
                << QStringLiteral("%1 changed to item %2").arg(list->objectName()).arg(list->currentIndex());
    }
    if (ui.bt->currentIndex() == 8) faults << QStringLiteral("bt shows 43000");

    // The reset's success check: the module echoes the reset guard value in bytes 4 and 5.
    const bool resetEcho = decodable && id == 7 && reply.size() >= 8 &&
                           quint8(reply[4]) == (BuildSettings::ResetGuard >> 8) &&
                           quint8(reply[5]) == (BuildSettings::ResetGuard & 0xFF);
    const int expectedMessages = resetEcho ? 1 : 0;
    if (rig_.messages.size() != expectedMessages ||
        (resetEcho && rig_.messages[0].text != QStringLiteral("复位成功")))
        faults << QStringLiteral("%1 message boxes").arg(rig_.messages.size());

    // A valid frame is logged whole, an exception reply named after it; any other take is shown as a
    // bad one, cut after 256 bytes; a request that got no byte at all ends in one "无应答" line (a reply's
    // first byte stops the time-out, even of a take that then fails the check).
    QStringList expected;
    if (sent) expected << QStringLiteral("发送: ") << QStringLiteral("01 03 00 28 00 01 04 02");
    bool exceptionExpected = false;
    if (valid) {
        expected << QStringLiteral("接收: ") << Hex(reply);
        exceptionExpected = !decodable && !named;
        if (exceptionExpected || named) expected << QString(); // checked below
    } else if (cut) {
        expected << QStringLiteral("线路上一直有数据");
    } else if (id != -1 && !reply.isEmpty()) {
        expected << QStringLiteral("校验错误: ") + Hex(reply.left(256)) +
                        (reply.size() > 256 ? QStringLiteral(" … (共 %1 字节)").arg(reply.size())
                                            : QString());
    }
    if (sent && id != -1 && reply.isEmpty()) expected << QStringLiteral("无应答 (%1 ms)").arg(TimeoutAt9600);
    const QString log = rig_.monitor();
    const QString added = log.mid(logBefore.size());
    if (named) {
        // The name is the last line the reply adds, whatever it says.
        const QString line = added.section(u'\n', expected.size() - 1, expected.size() - 1);
        if (!line.isEmpty() && !line.startsWith(QStringLiteral("接收")) &&
            !line.startsWith(QStringLiteral("无应答")))
            expected.last() = line;
    }
    if (exceptionExpected) {
        // The exception's line is the last one the reply adds.
        const QString line = added.section(u'\n', expected.size() - 1, expected.size() - 1);
        const auto match = ExceptionText.match(line);
        if (reply.size() >= 5 ? match.hasMatch() && match.captured(1) == Hex(reply.mid(2, 1))
                              : line == QStringLiteral("异常: 未知异常"))
            expected.last() = line;
    }
    const QString expectedAdded = expected.isEmpty() ? QString() : expected.join(u'\n') + u'\n';
    if (!log.startsWith(logBefore) || added != expectedAdded)
        faults << QStringLiteral("logged \"%1\"").arg(added.left(120));

    if (changed > 0) ++changedRuns_;
    // The quiet the line owes after a take that answered nothing, or a request without one, passes
    // before the next input: each input finds the line free.
    rig_.clock.advance(TimeoutAt9600);
    if (faults.isEmpty()) return {};
    return QStringLiteral("id %1, reply %2: %3")
        .arg(id)
        .arg(Hex(reply.left(48)), faults.join(QStringLiteral("; ")));
}
