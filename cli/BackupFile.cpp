/*
 * Turns a module's state into JSON text and turns such text back into a checked ModuleBackup.
 * Writing goes from BackupObject to BackupJson. Reading goes from ReadBackupFile, which bounds the
 * size, to ParseBackup, which runs a strict grammar check, Qt's parser, a duplicate key scan and
 * then the range checks, in that order, because each step relies on the one before. A failure
 * anywhere in reading is thrown as CliFailure, so a caller gets a complete backup or none. The
 * three functions ending in Left judge separately whether a module would take a value.
 */
#include "cli/BackupFile.h"

#include "cli/CliOptions.h"
#include "codec/ModuleMap.h"
#include "codec/NumberText.h"
#include "record/UnitRecords.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

const QString Format = QStringLiteral("krt6080e-backup");
// The position in the list is the parity code. Writing looks the name up by code and reading
// version 1 looks the code up by name, so reordering it would change the meaning of files.
const QStringList ParityNames = {ParityName(Parity::None), ParityName(Parity::Odd), ParityName(Parity::Even)};

// Throws in every case; being noreturn, it lets callers go on to use a value straight after their
// check.
[[noreturn]] void Bad(const QString& why) {
    throw CliFailure{ExitBadFile, CliText::tr("备份文件无效: %1").arg(why)};
}

// A whole number in low..high.
int WholeNumber(const QJsonValue& value, const QString& name, int low, int high) {
    // A value that is no number becomes NaN and is caught by isDouble. The range is tested on the
    // double, before the conversion to int, so 1e300 is refused rather than overflowing. 3.0
    // passes as 3, and 2.5 fails the floor test.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number) || number < low || number > high)
        Bad(CliText::tr("%1 必须是 %2 到 %3 之间的整数").arg(name).arg(low).arg(high));
    return int(number);
}

// toArray gives an empty array for a missing key or another type, so the one message covers these
// and a wrong length. The elements themselves are left for the caller to check.
QJsonArray EightValues(const QJsonObject& root, const QString& name) {
    const QJsonArray values = root.value(name).toArray();
    if (!root.value(name).isArray() || values.size() != ModuleChannels)
        Bad(CliText::tr("%1 必须是 8 个数的数组").arg(name));
    return values;
}

// The first key that an object of the document holds twice (the parser keeps only one of them), or
// empty. The text is valid JSON by then.
QString DuplicateKey(const QByteArray& bytes) {
    // Both lists grow and shrink together, one entry for each open bracket, so back() describes
    // the innermost container.
    QList<QSet<QString>> objects; // keys of the open objects; an array is an empty entry with no keys
    QList<bool> isObject;
    bool expectKey = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            qsizetype end = i + 1;
            // A backslash skips the character after it as well, so an escaped quote does not end
            // the string and brackets or commas inside strings are not taken for structure.
            while (end < bytes.size() && bytes[end] != '"')
                end += bytes[end] == '\\' ? 2 : 1;
            if (expectKey && !isObject.isEmpty() && isObject.back()) {
                const QString key =
                    QJsonDocument::fromJson("[" + bytes.mid(i, end - i + 1) + "]")[0].toString();
                if (objects.back().contains(key)) return key;
                objects.back().insert(key);
            }
            // The next string is the key's value, until a comma in an object asks for a key again.
            // In {"id":1,"id":2} the brace expects a key, the first "id" is stored, the comma
            // expects another, and the second "id" is returned.
            expectKey = false;
            i = end;
        } else if (c == '{' || c == '[') {
            objects.append(QSet<QString>());
            isObject.append(c == '{');
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (!objects.isEmpty()) objects.removeLast(), isObject.removeLast();
        } else if (c == ',') {
            // A comma in an array is followed by a value, so strings there are not collected as
            // keys.
            expectKey = !isObject.isEmpty() && isObject.back();
        }
    }
    return {};
}

// The JSON grammar as RFC 8259 gives it, with nothing more: Qt's parser takes "0.", ".000" and raw
// control characters inside strings, which a corrupted file can hold. Where the text first leaves
// the grammar, and why; none for valid JSON.
class StrictJson {
public:
    // Keeps a reference to the text, which must outlive the object. The position is not reset
    // either, so each object serves one call of problem().
    explicit StrictJson(const QByteArray& text) : t_(text) {}

    std::optional<std::pair<qsizetype, QString>> problem() {
        // Checked once for the whole text, which lets string() accept bytes from 0x80 up without
        // looking at them.
        if (!t_.isValidUtf8()) return std::pair<qsizetype, QString>{0, CliText::tr("不是有效的 UTF-8")};
        space();
        if (!value(0)) return std::pair{i_, why_};
        space();
        // value() stops after one complete value, so a second value or stray bytes behind the
        // document show up here.
        if (i_ != t_.size()) return std::pair<qsizetype, QString>{i_, CliText::tr("文档结束后还有内容")};
        return std::nullopt;
    }

private:
    // Bounds the recursion of value(), so that a file of nothing but opening brackets cannot
    // exhaust the stack.
    static constexpr int MaxDepth = 64; // a backup nests two levels

    bool fail(const QString& why) {
        why_ = why;
        return false;
    }
    // Past the end it gives a NUL, which matches no character of the grammar, so the callers need
    // no bounds test of their own before looking.
    char at() const { return i_ < t_.size() ? t_[i_] : '\0'; }
    void space() {
        while (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')
            ++i_;
    }
    bool digits() {
        const qsizetype start = i_;
        while (at() >= '0' && at() <= '9')
            ++i_;
        return i_ > start;
    }
    bool number() {
        if (at() == '-') ++i_;
        // After a leading zero no further digits are taken. For 012 the number ends after the 0,
        // and the caller fails on the 1, where it expects a comma, a closing bracket or the end.
        if (at() == '0')
            ++i_;
        else if (!digits())
            return fail(CliText::tr("数字格式不对"));
        if (at() == '.') {
            ++i_;
            if (!digits()) return fail(CliText::tr("小数点后缺少数字"));
        }
        if (at() == 'e' || at() == 'E') {
            ++i_;
            if (at() == '+' || at() == '-') ++i_;
            if (!digits()) return fail(CliText::tr("指数缺少数字"));
        }
        return true;
    }
    bool string() {
        ++i_; // the opening quote
        for (;;) {
            const char c = at();
            // The end has to be tested before the control character, since at() returns NUL there
            // too and the message would be the wrong one.
            if (i_ >= t_.size()) return fail(CliText::tr("字符串没有结束"));
            // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative
            // and look like a control character.
            if (quint8(c) < 0x20) return fail(CliText::tr("字符串中有控制字符"));
            ++i_;
            if (c == '"') return true;
            if (c != '\\') continue;
            const char e = at();
            ++i_;
            if (e == 'u') {
                // The position moves with each digit, so a failure points at the first character
                // that is not hexadecimal.
                for (int k = 0; k < 4; ++k, ++i_)
                    if (!std::isxdigit(quint8(at())))
                        return fail(CliText::tr("转义 \\u 后须有四位十六进制数"));
            } else if (!QByteArrayView("\"\\/bfnrt").contains(e)) {
                return fail(CliText::tr("无效的转义"));
            }
        }
    }
    // Compares just the letters of the word. For "truex" it succeeds, and the caller then stumbles
    // over the x.
    bool word(const char* w) {
        const QByteArrayView expected(w);
        if (QByteArrayView(t_.mid(i_, expected.size())) != expected) return fail(CliText::tr("无法识别的值"));
        i_ += expected.size();
        return true;
    }
    // Expects the position on the value's first character and, on success, leaves it just behind
    // the value. Skipping the space around a value is the caller's part.
    bool value(int depth) {
        if (depth > MaxDepth) return fail(CliText::tr("嵌套过深"));
        switch (at()) {
        case '{':
        case '[': {
            const char close = at() == '{' ? '}' : ']';
            const bool object = close == '}';
            ++i_;
            space();
            if (at() == close) return ++i_, true;
            for (;;) {
                if (object) {
                    if (at() != '"') return fail(CliText::tr("缺少键"));
                    if (!string()) return false;
                    space();
                    if (at() != ':') return fail(CliText::tr("缺少冒号"));
                    ++i_;
                    space();
                }
                // A comma must be followed by another element: in [1,] the closing bracket reaches
                // number() and fails there, and in an object it fails as a missing key.
                if (!value(depth + 1)) return false;
                space();
                if (at() == close) return ++i_, true;
                if (at() != ',') return fail(CliText::tr("缺少逗号或结束括号"));
                ++i_;
                space();
            }
        }
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            // Whatever starts no other kind of value is tried as a number, so a stray letter or
            // the end of the text is reported as a malformed number.
            return number();
        }
    }

    const QByteArray& t_;
    qsizetype i_ = 0;
    QString why_;
};

// A list code (parity, stop bits) by its raw value, or by its name in a version 1 file.
int ListCode(const QJsonObject& settings, int version, const char* key, const QStringList& names) {
    const QString name = QString::fromLatin1(key);
    if (version >= 2)
        return WholeNumber(settings.value(name + "_code"), "settings." + name + "_code", 0, 0xFFFF);
    // A missing key, a value that is no string and an unknown name all give -1. For the stop bits
    // "1.5" gives 1, its place in the list.
    const int code = int(names.indexOf(settings.value(name).toString()));
    if (code < 0) Bad(CliText::tr("settings.%1 必须是 %2").arg(name, names.join(CliText::tr("、"))));
    return code;
}

} // namespace

QString StationLeft(int station) {
    if (station >= 1 && station <= 247) return {};
    return CliText::tr("站地址 %1 不在 1 到 247 之间，模块不接受").arg(station);
}

// Two separate reasons: the code stands for no rate the module has, or the rate exists but is not
// among the rates this tool can open a line at.
QString BaudCodeLeft(int code) {
    const int rate = ModuleBaudRate(code);
    if (rate == 0) return CliText::tr("波特率代码 %1 不是模块可用的速率").arg(code);
    if (!LineRates().contains(rate))
        return CliText::tr("波特率代码 %1（%2）：本工具无法以该速率与模块通信").arg(code).arg(rate);
    return {};
}

QString ListCodeLeft(int code) {
    if (code >= 0 && code <= 2) return {};
    return CliText::tr("代码 %1 不在 0 到 2 之间，模块不接受").arg(code);
}

QJsonObject BackupObject(const ModuleBackup& b) {
    QJsonArray offsets, bValues;
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        // Hundredths become a number with two decimals: -125 is written as -1.25, and ParseBackup
        // multiplies by 100 again.
        offsets.append(QString::number(b.offsets[size_t(ch)] / 100.0, 'f', 2).toDouble());
        bValues.append(b.bValues[size_t(ch)]);
    }
    const int baudCode = b.baudCode.value_or(0);
    const int rate = ModuleBaudRate(baudCode);
    // A code outside 0 to 2 has no name and is written as null beside its raw code. The range
    // tests at the call also keep StopCodeTexts from being indexed out of bounds, because
    // arguments are evaluated before this check runs.
    const auto named = [](int code, const QString& name) {
        return code >= 0 && code <= 2 ? QJsonValue(name) : QJsonValue();
    };
    // The codes are what restore reads; the names beside them are for a reader of the file.
    const QJsonObject settings{
        {"station", b.station},
        {"baud", rate ? QJsonValue(rate) : QJsonValue()},
        {"baud_code", baudCode},
        {"parity", named(b.parityCode, ParityNames.value(b.parityCode))},
        {"parity_code", b.parityCode},
        {"stop", named(b.stopCode, b.stopCode >= 0 && b.stopCode <= 2
                                       ? QString::fromLatin1(StopCodeTexts[size_t(b.stopCode)])
                                       : QString())},
        {"stop_code", b.stopCode}};
    return QJsonObject{{"format", Format},     {"version", BackupVersion}, {"time", b.time},    {"id", b.id},
                       {"settings", settings}, {"offsets", offsets},       {"bvalues", bValues}};
}

QByteArray BackupJson(const ModuleBackup& b) {
    return QJsonDocument(BackupObject(b)).toJson(QJsonDocument::Indented);
}

QByteArray ReadBackupFile(const QString& path) {
    const QFileInfo info(path); // a link is judged by what it points to
    // A path that does not exist passes on to open(), whose error text then gives the reason.
    if (info.exists() && !info.isFile())
        throw CliFailure{ExitBadFile, CliText::tr("无法读取文件 %1: 不是普通文件").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CliFailure{ExitBadFile, CliText::tr("无法读取文件 %1: %2").arg(path, file.errorString())};
    // One byte more than the limit is enough to tell a file that is too large: 65537 bytes read
    // means refusal, and a huge file is never loaded whole.
    const QByteArray bytes = file.read(BackupFileLimit + 1);
    if (bytes.size() > BackupFileLimit)
        throw CliFailure{ExitBadFile,
                         CliText::tr("备份文件无效: 文件大于 %1 KiB").arg(BackupFileLimit / 1024)};
    return bytes;
}

ModuleBackup ParseBackup(const QByteArray& bytes) {
    // Comes first because Qt's parser is more lenient, and because DuplicateKey below walks the
    // text without checking its grammar.
    if (const auto problem = StrictJson(bytes).problem())
        Bad(CliText::tr("不是 JSON（第 %1 字节: %2）").arg(problem->first).arg(problem->second));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        Bad(CliText::tr("不是 JSON（第 %1 字节: %2）").arg(error.offset).arg(error.errorString()));
    const QJsonObject root = document.object();
    // Tested before the duplicate keys and the version, so that some other JSON file is told it is
    // no backup instead of getting a complaint about its details.
    if (!document.isObject() || root.value("format").toString() != Format)
        Bad(CliText::tr("不是 krt6080e 的备份文件"));
    if (const QString key = DuplicateKey(bytes); !key.isEmpty())
        Bad(CliText::tr("键 \"%1\" 出现了两次").arg(key));
    const QJsonValue versionValue = root.value("version");
    if (versionValue.isUndefined()) Bad(CliText::tr("缺少 version"));
    const double versionNumber = versionValue.toDouble(std::nan(""));
    if (!versionValue.isDouble() || versionNumber != std::floor(versionNumber))
        Bad(CliText::tr("version 必须是整数: %1").arg(JsonValueText(versionValue)));
    const int version = int(versionNumber);
    if (version < 1 || version > BackupVersion)
        Bad(CliText::tr("版本 %1 不受支持（本工具读版本 %2）")
                .arg(root.value("version").toVariant().toString())
                .arg(version < 1 ? QString::number(BackupVersion)
                                 : CliText::tr("1 到 %1").arg(BackupVersion)));

    ModuleBackup b;
    b.time = root.value("time").toString();
    b.id = quint16(WholeNumber(root.value("id"), "id", 0, 0xFFFF));
    const QJsonObject settings = root.value("settings").toObject();
    if (!root.value("settings").isObject()) Bad(CliText::tr("缺少 settings"));
    // Version 2 takes any 16-bit word, since a module may hold a value outside the documented
    // ones; whether it can be written is decided at restore. Version 1 stored the station within 1
    // to 247 and the baud as a rate, not a code.
    if (version >= 2) {
        b.station = WholeNumber(settings.value("station"), "settings.station", 0, 0xFFFF);
        b.baudCode = WholeNumber(settings.value("baud_code"), "settings.baud_code", 0, 0xFFFF);
    } else {
        b.station = WholeNumber(settings.value("station"), "settings.station", 1, 247);
        const QJsonValue baud = settings.value("baud");
        // An explicit null leaves baudCode empty. A missing key is undefined, not null, and so
        // fails in WholeNumber.
        if (!baud.isNull()) {
            const int rate = WholeNumber(baud, "settings.baud", 1, 1000000);
            if (ModuleBaudCode(rate) < 0 || !LineRates().contains(rate))
                Bad(CliText::tr("settings.baud %1 不是可用的波特率").arg(rate));
            b.baudCode = ModuleBaudCode(rate);
        }
    }
    b.parityCode = ListCode(settings, version, "parity", ParityNames);
    b.stopCode = ListCode(settings, version, "stop", {"1.0", "1.5", "2.0"});

    const QJsonArray offsets = EightValues(root, "offsets"), bValues = EightValues(root, "bvalues");
    for (int ch = 0; ch < ModuleChannels; ++ch) {
        const QJsonValue offset = offsets[ch];
        // The offset returns to hundredths and must fit a register: -1.25 gives -125, held as the
        // word 65411 and cast back to -125 below. A value that is no number ends in the same
        // message as one out of range.
        const auto word = offset.isDouble() ? ToRegisterWord(offset.toDouble() * 100) : std::nullopt;
        if (!word) Bad(CliText::tr("CH%1 的偏移值超出寄存器范围（-327.68 到 327.67）").arg(ch + 1));
        b.offsets[size_t(ch)] = qint16(*word);
        b.bValues[size_t(ch)] =
            quint16(WholeNumber(bValues[ch], CliText::tr("CH%1 的 B值").arg(ch + 1), 0, 0xFFFF));
    }
    return b;
}
