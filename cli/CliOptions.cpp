#include "cli/CliOptions.h"

#include "codec/ModuleMap.h"
#include "codec/NumberText.h"

#include "serial/Global.h"

#include "BuildSettings.h"
#include "record/StoreLocation.h"

#include <QCoreApplication>
#include <cmath>

namespace {

// Every option: whether it takes a value and the commands that take it ("*": every command).
struct KnownOption {
    const char* name;
    bool valued;
    QStringList commands;
};

const QStringList LineCommands = {"read",      "write",  "set",     "restart", "reset",
                                  "calibrate", "backup", "restore", "watch",   "commission"};

const QList<KnownOption>& Options() {
    static const QList<KnownOption> table = {
        {"--json", false, {"*"}},
        {"--quiet", false, {"*"}},
        {"--verbose", false, {"*"}},
        {"--help", false, {"*"}},
        {"--version", false, {"*"}},
        {"--port", true, LineCommands + QStringList{"scan"}},
        {"--baud", true, LineCommands},
        {"--parity", true, LineCommands + QStringList{"scan"}},
        {"--stop", true, LineCommands + QStringList{"scan"}},
        {"--station", true, LineCommands},
        {"--timeout", true, LineCommands + QStringList{"scan"}},
        {"--byte-timeout", true, LineCommands + QStringList{"scan"}},
        {"--retries", true, LineCommands + QStringList{"scan"}},
        {"--connect-timeout", true, LineCommands + QStringList{"scan"}},
        {"--hundredths", false, {"read", "watch"}},
        {"--high", false, {"read"}},
        {"--raw", false, {"read"}},
        {"--no-verify", false, {"write", "set", "restart", "reset", "calibrate", "restore"}},
        {"--ports", true, {"scan"}},
        {"--bauds", true, {"scan"}},
        {"--stations", true, {"scan"}},
        {"--reference", true, {"calibrate", "commission"}},
        {"--channels", true, {"calibrate"}},
        {"--samples", true, {"calibrate"}},
        {"--tolerance", true, {"calibrate", "commission"}},
        {"--interval", true, {"calibrate", "watch"}},
        {"--count", true, {"watch"}},
        {"--csv", true, {"watch", "records"}}, // a file for watch, a flag for records
        {"--serial", true, {"commission", "records"}},
        {"--find-station", true, {"commission"}},
        {"--find-baud", true, {"commission"}},
        {"--operator", true, {"commission"}},
        {"--record", true, {"commission"}},
        {"--db", true, {"commission", "records"}},
        {"--result", true, {"records"}},
        {"--since", true, {"records"}},
        {"--until", true, {"records"}},
        {"--limit", true, {"records"}},
        {"--offset", true, {"records"}},
        {"--id", true, {"records"}},
        {"--pdf", true, {"records"}},
    };
    return table;
}

const KnownOption* FindOption(const QString& name) {
    for (const KnownOption& known : Options())
        if (name == QLatin1String(known.name)) return &known;
    return nullptr;
}

bool IsCommand(const QString& word) {
    static const QStringList commands = {"ports", "read",       "write",     "set",    "restart",
                                         "reset", "scan",       "calibrate", "backup", "restore",
                                         "watch", "commission", "records"};
    return commands.contains(word);
}

[[noreturn]] void Usage(const QString& message) {
    throw CliFailure{ExitUsage, message};
}

int Integer(const QString& name, const QString& value, int low, int high) {
    bool ok = false;
    const int number = value.trimmed().toInt(&ok);
    if (!ok || number < low || number > high)
        Usage(
            CliText::tr("%1 的值必须是 %2 到 %3 之间的整数: \"%4\"").arg(name).arg(low).arg(high).arg(value));
    return number;
}

double Real(const QString& name, const QString& value) {
    const auto number = ParseDecimal(value, QLocale::c());
    if (!number || !std::isfinite(*number)) Usage(CliText::tr("%1 的值不是数字: \"%2\"").arg(name, value));
    return *number;
}

int LineRate(const QString& value) {
    bool ok = false;
    const int rate = value.trimmed().toInt(&ok);
    if (!ok || !LineRates().contains(rate)) {
        QStringList rates;
        for (int r : LineRates())
            rates.append(QString::number(r));
        Usage(CliText::tr("波特率不在表中: \"%1\"（可用: %2）").arg(value, rates.join(u' ')));
    }
    return rate;
}

QList<int> Range(const QString& name, const QString& value, int low, int high) {
    const auto numbers = ParseNumberRange(value, low, high);
    if (!numbers)
        Usage(CliText::tr("%1 的值必须是 %2 到 %3 之间的数或范围（如 1-3,7）: \"%4\"")
                  .arg(name)
                  .arg(low)
                  .arg(high)
                  .arg(value));
    return *numbers;
}

} // namespace

const QList<int>& LineRates() {
    static const QList<int> rates = [] {
        FillBaudRateTable();
        QList<int> usable;
        for (int rate : {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 43000, 56000, 57600, 115200})
            if (BaudRateCode(rate) >= 0) usable.append(rate);
        return usable;
    }();
    return rates;
}

QList<int> LikelyRates() {
    QList<int> rates;
    for (int rate : {9600, 19200, 115200, 38400, 57600, 4800, 2400, 1200})
        if (LineRates().contains(rate)) rates.append(rate);
    for (int rate : LineRates())
        if (!rates.contains(rate)) rates.append(rate);
    return rates;
}

std::optional<QList<int>> ParseNumberRange(const QString& text, int low, int high) {
    QList<int> numbers;
    for (const QString& piece : text.split(u',')) {
        const QStringList ends = piece.split(u'-');
        if (ends.size() > 2) return std::nullopt;
        bool okFirst = false, okLast = false;
        const int first = ends[0].trimmed().toInt(&okFirst);
        const int last = ends.size() == 2 ? ends[1].trimmed().toInt(&okLast) : (okLast = okFirst, first);
        if (!okFirst || !okLast || first < low || last > high || first > last) return std::nullopt;
        for (int n = first; n <= last; ++n)
            if (!numbers.contains(n)) numbers.append(n);
    }
    return numbers;
}

// A time given to --since or --until: an ISO 8601 date and time, local unless it names its offset,
// or a date: the day's start for --since, its end for --until.
QDateTime TimeOption(const QString& name, const QString& value) {
    // QDateTime reads a bare date as its midnight, and QDate reads the date of a date and time: a
    // bare date is told by its length.
    const QString text = value.trimmed();
    const QDate date = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (date.isValid())
        time = name == "--until" ? date.addDays(1).startOfDay().addMSecs(-1) : date.startOfDay();
    if (!time.isValid())
        Usage(CliText::tr("%1 的值必须是 ISO 8601 日期或时间（如 2026-12-31 或 "
                          "2026-12-31T08:00）: \"%2\"")
                  .arg(name, value));
    return time;
}

CliOptions ParseCliOptions(const QStringList& args) {
    CliOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString name = args[i], value;
        if (name == QLatin1String("-h")) name = QStringLiteral("--help");
        if (name == QLatin1String("-v")) name = QStringLiteral("--verbose");
        if (name == QLatin1String("-q")) name = QStringLiteral("--quiet");
        if (!name.startsWith(QLatin1String("--")) || name == QLatin1String("--")) {
            o.words.append(name);
            continue;
        }
        const qsizetype equals = name.indexOf(u'=');
        if (equals > 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
        }
        const KnownOption* known = FindOption(name);
        if (!known) Usage(CliText::tr("未知选项: %1").arg(name));
        // records --csv is a flag: the command is the first word, or the word that follows.
        const QString command =
            o.words.isEmpty() ? (i + 1 < args.size() ? args[i + 1] : QString()) : o.words.front();
        const bool valued = known->valued && !(name == "--csv" && command == "records");
        if (!valued) {
            if (equals > 0) Usage(CliText::tr("选项 %1 不带值").arg(name));
        } else if (equals < 0) {
            if (i + 1 >= args.size()) Usage(CliText::tr("选项 %1 需要一个值").arg(name));
            value = args[++i];
        }
        o.given.append(name);

        if (name == "--json")
            o.json = true;
        else if (name == "--quiet")
            o.quiet = true;
        else if (name == "--verbose")
            o.verbose = true;
        else if (name == "--help")
            o.help = true;
        else if (name == "--version")
            o.version = true;
        else if (name == "--hundredths")
            o.hundredths = true;
        else if (name == "--high")
            o.high = true;
        else if (name == "--raw")
            o.raw = true;
        else if (name == "--no-verify")
            o.noVerify = true;
        else if (name == "--port") {
            if (value.trimmed().isEmpty()) Usage(CliText::tr("--port 需要 COMn 或设备路径"));
            o.port = value.trimmed();
        } else if (name == "--baud")
            o.line.baud = LineRate(value);
        else if (name == "--parity") {
            const QString p = value.trimmed().toLower();
            const int code = QStringList{"none", "odd", "even"}.indexOf(p);
            if (code < 0) Usage(CliText::tr("--parity 的值必须是 none、odd 或 even: \"%1\"").arg(value));
            o.line.parity = code;
        } else if (name == "--stop")
            o.line.stopBits = Integer(name, value, 1, 2);
        else if (name == "--station") {
            o.station = Integer(name, value, 0, 247);
            o.stationGiven = true;
        } else if (name == "--timeout")
            o.timeoutMs = Integer(name, value, 1, 60000);
        else if (name == "--byte-timeout")
            o.byteTimeoutMs = Integer(name, value, 1, 60000);
        else if (name == "--retries")
            o.retries = Integer(name, value, 0, 100);
        else if (name == "--connect-timeout")
            o.connectTimeoutMs = Integer(name, value, 1, 600000);
        else if (name == "--ports") {
            QString list = value;
            list.remove(QStringLiteral("COM"), Qt::CaseInsensitive);
            o.ports = Range(name, list, 1, 255);
        } else if (name == "--bauds") {
            QList<int> rates;
            for (const QString& piece : value.split(u','))
                rates.append(LineRate(piece));
            o.bauds = rates;
        } else if (name == "--stations")
            o.stations = Range(name, value, 1, 247);
        else if (name == "--channels")
            o.channels = Range(name, value, 1, ModuleChannels);
        else if (name == "--reference")
            o.reference = Real(name, value);
        else if (name == "--tolerance") {
            o.tolerance = Real(name, value);
            if (*o.tolerance <= 0) Usage(CliText::tr("--tolerance 必须大于 0: \"%1\"").arg(value));
        } else if (name == "--interval") {
            o.interval = Real(name, value);
            if (*o.interval < 0 || *o.interval > 86400)
                Usage(CliText::tr("--interval 必须在 0 到 86400 秒之间: \"%1\"").arg(value));
        } else if (name == "--samples")
            o.samples = Integer(name, value, 1, 1000);
        else if (name == "--count")
            o.count = Integer(name, value, 1, 100000000);
        else if (name == "--csv" && !valued)
            o.csvOut = true;
        else if (name == "--csv") {
            if (value.isEmpty()) Usage(CliText::tr("--csv 需要文件名"));
            o.csv = value;
        } else if (name == "--serial") {
            if (value.trimmed().isEmpty()) Usage(CliText::tr("--serial 需要序列号，或 - 从标准输入逐行读取"));
            o.serial = value.trimmed();
        } else if (name == "--find-station")
            o.findStation = Integer(name, value, 1, 247);
        else if (name == "--find-baud")
            o.findBaud = LineRate(value);
        else if (name == "--operator")
            o.operatorName = value.trimmed();
        else if (name == "--record" || name == "--db") {
            if (value.isEmpty()) Usage(CliText::tr("%1 需要文件名").arg(name));
            (name == "--record" ? o.recordFile : o.db) = value;
            if (QString why; name == "--db" && !ParseStoreLocation(value, &why)) Usage(why);
        } else if (name == "--limit" || name == "--offset")
            (name == "--limit" ? o.limit : o.offset) = Integer(name, value, name == "--limit", 2000000000);
        else if (name == "--id")
            o.moduleId = Integer(name, value, 0, 65535);
        else if (name == "--pdf") {
            if (value.isEmpty()) Usage(CliText::tr("%1 需要文件名").arg(name));
            o.pdf = value;
        } else if (name == "--result") {
            o.result = value.trimmed().toLower();
            if (!QStringList{"pass", "fail", "aborted"}.contains(o.result))
                Usage(CliText::tr("--result 的值必须是 pass、fail 或 aborted: \"%1\"").arg(value));
        } else if (name == "--since")
            o.since = TimeOption(name, value);
        else if (name == "--until")
            o.until = TimeOption(name, value);
    }
    if (o.help || o.version) return o;
    if (o.words.isEmpty()) Usage(CliText::tr("缺少命令（krt6080e-cli --help 列出命令）"));
    const QString command = o.words.front();
    if (!IsCommand(command)) Usage(CliText::tr("未知命令: %1").arg(command));
    for (const QString& name : o.given) {
        const QStringList& takes = FindOption(name)->commands;
        if (!takes.contains(command) && !takes.contains("*"))
            Usage(CliText::tr("命令 %1 不接受选项 %2").arg(command, name));
    }
    // Station 0 is the module's own read-all address; nothing else goes there.
    // backup only reads: a module whose station is outside 1..247 is reached there.
    const bool readAll =
        (command == "read" && o.words.size() >= 2 && (o.words[1] == "offsets" || o.words[1] == "bvalues")) ||
        command == "backup";
    if (o.stationGiven && o.station == 0 && !readAll)
        Usage(CliText::tr("站地址必须在 1 到 247 之间: 0（0 只用于 read offsets 和 read bvalues）"));
    if (command == "commission" && o.serial.isEmpty())
        Usage(CliText::tr("commission 需要 --serial SN（或 --serial - 从标准输入读取）"));
    if (command != "ports" && command != "scan" && command != "records" && o.port.isEmpty())
        Usage(CliText::tr("缺少 --port（COMn 或设备路径）"));
    return o;
}

QString CliUsage() {
    return CliText::tr("用法: krt6080e-cli [选项] 命令 [参数]\n"
                       "KRT6080E 八通道 NTC 温度变送器的命令行调试工具（Modbus RTU）。\n"
                       "\n"
                       "命令:\n"
                       "  ports                          列出 COM 端口映射，以及每个端口能否打开\n"
                       "  read temps [--hundredths]      读八个通道的温度（0.1 ℃，或 0.01 ℃）\n"
                       "  read ntc [--high]              读八个通道的 NTC 阻值（16 位，或 32 位）\n"
                       "  read offsets | bvalues         读偏移值 / 传感器B值\n"
                       "  read settings | id | module-temp  读通信参数 / 硬件随机数 / 模块温度\n"
                       "  write offset CH=VALUE...       写偏移值（℃，两位小数）\n"
                       "  write bvalue CH=VALUE...       写传感器B值\n"
                       "  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2\n"
                       "                                 写模块的站地址和通信参数\n"
                       "  restart | reset                重启模块 / 复位通信参数（上电后 2 秒内有效）\n"
                       "  scan                           按端口、波特率和站地址查找模块\n"
                       "  calibrate --reference T        按参考温度校准各通道的偏移值\n"
                       "  backup FILE | restore FILE     备份 / 恢复模块的参数、偏移值和B值（JSON 文件）\n"
                       "  watch                          连续读温度，每次一行（或 CSV 一行）\n") +
           CliText::tr("  commission --serial SN         "
                       "调试一个模块：查找、读取、写入目标参数、校准、备份，并记录结果\n"
                       "  records [show SN]              列出调试记录 / 一个模块的全部记录\n") +
           CliText::tr("  krt6080e-cli 命令 --help       显示命令的帮助\n"
                       "\n"
                       "选项:\n"
                       "  --port COMn|设备    端口（COM 编号按窗口程序的 COM 映射，或设备路径）\n"
                       "                      串口服务器：tcp://主机:端口（原始 TCP）或 rfc2217://主机:端口\n"
                       "  --baud RATE         波特率（默认 9600）: 300 600 1200 2400 4800 9600 19200 38400 "
                       "57600 115200\n"
                       "  --parity P          校验: none（默认）、odd、even\n"
                       "  --stop S            停止位: 1（默认）或 2\n"
                       "  --station N         站地址 1 到 247（默认 1）；0 只用于模块的读所有（read offsets "
                       "/ bvalues）\n"
                       "  --timeout MS        等待应答的毫秒数（默认 300，scan 默认 50）\n"
                       "  --byte-timeout MS   应答中途静默多久算作应答不完整（默认 500 毫秒）\n"
                       "  --retries N         无应答或应答有误时的重试次数（默认 2，scan 默认 0）\n"
                       "  --connect-timeout MS  连接串口服务器的毫秒数（默认 3000，或环境变量 "
                       "KRT6080E_CONNECT_TIMEOUT）\n"
                       "  --json              在标准输出上输出一个 JSON 文档\n"
                       "  --quiet             标准输出上不输出结果（只看退出码）\n"
                       "  --verbose           在标准错误上输出每一帧（十六进制）和时间（毫秒）\n"
                       "  --no-verify         写入后不读回比较\n"
                       "  --lang zh|en        输出的语言（默认按系统的语言）\n"
                       "  --help              显示帮助\n") +
           CliText::tr("  --version           显示版本\n") +
           CliText::tr("\n"
                       "退出码:\n"
                       "  0 完成  2 用法错误  3 端口无法打开  4 无应答  5 异常应答  6 校验（读回比较）失败\n"
                       "  7 文件错误  8 拒绝执行（校准条件不满足）\n") +
           CliText::tr(
               "  9 有模块未通过调试（commission）  130 / 143 被 Ctrl-C / SIGTERM 中止（端口已关闭）\n");
}

QString CliVersion() {
    return QStringLiteral("krt6080e-cli %1\n").arg(QString::fromLatin1(BuildSettings::Version));
}

QString CommandUsage(const QString& command) {
    static const QMap<QString, const char*> texts = {
        {"ports", QT_TRANSLATE_NOOP("CliText", "用法: krt6080e-cli ports\n列出 COM "
                                               "端口映射：每个编号的设备，能否打开，以及不能打开的原因。\n")},
        {"read",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P read temps|ntc|offsets|bvalues|settings|id|module-temp [--raw]\n"
             "  temps [--hundredths]  八个通道的温度，0.1 ℃（寄存器 0x0028 起），--hundredths 为 0.01 "
             "℃（0x003C "
             "起）；\n"
             "                        传感器故障显示 \"错误\"（JSON 中为 null，fault 为 true）\n"
             "  ntc [--high]          NTC 阻值（Ω），16 位（0x0050 起），--high 为 32 位（0x0320 起）\n"
             "  offsets               偏移值（℃），--station 0 时发往站 00（模块的读所有）\n"
             "  bvalues               传感器B值，--station 0 同上\n"
             "  settings              站地址、波特率、校验、停止位\n"
             "  id                    硬件随机数\n"
             "  module-temp           模块温度（℃）\n"
             "  --raw                 输出寄存器原始值\n")},
        {"write",
         QT_TRANSLATE_NOOP("CliText",
                           "用法: krt6080e-cli --port P write offset|bvalue CH=VALUE...\n"
                           "  offset  偏移值，℃，乘 100 后须在 -32768 到 32767 之间（如 1=-0.5 3=0.25）\n"
                           "  bvalue  传感器B值，-32768 到 32767（读回为 0 到 65535）\n"
                           "八个通道都给出时用一个请求（功能码 16）写入，否则逐个写入（功能码 06）。\n"
                           "写入后读回比较，除非 --no-verify。\n")},
        {"set",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop 1|1.5|2\n"
             "写模块的通信参数并读回比较，除非 --no-verify。\n"
             "  station  1 到 247\n"
             "  baud     1200 2400 4800 9600 19200 38400 57600 115200（本工具能打开的速率）\n")},
        {"restart",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P restart\n重启模块（写保护值到 0x0025），并比较模块的回显。\n")},
        {"reset",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P reset\n"
             "复位通信参数（写保护值到 0x0109）：上电后 2 秒内发送有效，模块恢复为 9600、8 位数据、无校验、\n"
             "1 位停止位、站地址 1。模块回显保护值时显示 \"复位成功\"。\n")},
        {"scan",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--timeout MS]\n"
             "对每个端口、波特率和站地址发一个读站地址的请求（单播），应答的模块逐个输出。\n"
             "  --ports    COM 编号，如 1,3 或 1-4（默认：映射中的全部端口；或 --port 的一个端口）\n"
             "  --bauds    波特率列表（默认：全部可用速率）\n"
             "  --stations 站地址范围（默认 1-247）\n"
             "每次尝试等待 --timeout 毫秒（默认 50）。\n")},
        {"calibrate",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P calibrate --reference T [--channels LIST] [--samples N]\n"
             "                   [--tolerance X] [--interval S]\n"
             "以 0.01 ℃ 读各通道 N 次（默认 5 次，间隔 S 秒，默认 "
             "0.2），取均值，算出使读数等于参考温度 T 的偏移值，\n"
             "写入并读回，再读温度，报告各通道校准后的误差。\n"
             "有通道传感器故障，或某通道 N 次读数的最大差超过容差 X（默认 0.2 "
             "℃）时拒绝，不写任何值（退出码 8）。\n"
             "校准后误差超过容差时退出码为 6。\n")},
        {"backup",
         QT_TRANSLATE_NOOP("CliText",
                           "用法: krt6080e-cli --port P backup FILE\n"
                           "把模块的通信参数、偏移值、B值、硬件随机数和时间写入 JSON 文件（version 2）。\n")},
        {"restore", QT_TRANSLATE_NOOP("CliText", "用法: krt6080e-cli --port P restore FILE\n"
                                                 "先检查文件（格式、版本、取值范围），有误时不发送任何请求（"
                                                 "退出码 7）；然后只写与模块不同的值，\n"
                                                 "读回比较。文件不会被修改。通信参数最后写入。\n")},
        {"watch",
         QT_TRANSLATE_NOOP(
             "CliText",
             "用法: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]\n"
             "每 S 秒（默认 1）读一次八个通道的温度，输出一行；--csv 把每行（带 ISO 8601 时间）写入文件，\n"
             "每行写后立即刷新。--count 读 N 次后结束。\n")},
    };
    // What the commands have learned since; new texts go through the translation.
    const QMap<QString, QString> more = {
        {"backup", CliText::tr("记录各参数的原始代码：模块的任何参数都能备份，备份文件都能恢复。\n")},
        {"restore",
         CliText::tr("只读普通文件（最大 64 KiB），拒绝重复的键。模块无法接受的值（如站地址 0、本工具\n"
                     "无法通信的波特率）不写入，并说明原因；只有读回不符时退出码为 6。\n")},
        {"set", CliText::tr("模块在重启后（restart）才使用新的通信参数。\n")},
        {"scan", CliText::tr("常用波特率先试；每个波特率在标准错误上输出一行进度。\n")},
        {"watch", CliText::tr("CSV 文件与趋势窗口的格式相同。无应答时留一个空行（计数）并继续。\n"
                              "--json 每次读数输出一行 JSON（JSON lines），最后一行为汇总。\n")},
        {"commission",
         CliText::tr(
             "用法: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] "
             "[--stop S]\n"
             "                   [--reference T [--tolerance D]] [--operator NAME] [--record FILE] [--db "
             "FILE]\n"
             "                   [--find-station N] [--find-baud B]\n"
             "调试一个模块（--serial - 时从标准输入逐行读序列号，逐个调试，直到输入结束）：\n"
             "  1. 查找：按常用波特率依次向站 0 读一次，得到模块的站地址和波特率（--find-station/--find-baud "
             "跳过查找）\n"
             "  2. 读取：通信参数、ID、偏移值、B值、温度、模块温度\n"
             "  3. 写入与目标不同的参数（--station --baud --parity --stop），重启模块，以新参数读回\n"
             "  4. 有 --reference 时按 calibrate 的规则校准偏移值，再读温度：各通道与参考温度之差\n"
             "     须在 --tolerance（默认 0.2 ℃）以内\n"
             "  5. 备份模块最终的参数（写入记录）\n"
             "每一步在标准错误上输出一行，最后输出结果行。每个模块的记录（无论通过、失败、无应答或中止）\n"
             "写入 SQLite 数据库（默认在用户数据目录，--db 指定其他文件），--record 另以 JSON lines 追加。\n"
             "退出码: 0 全部通过，9 有模块未通过。\n")},
        {"records",
         CliText::tr(
             "用法: krt6080e-cli records [--serial SN] [--id N] [--result pass|fail|aborted] [--since TIME]\n"
             "                   [--until TIME] [--limit N] [--offset N] [--json|--csv] [--db 文件|地址]\n"
             "       krt6080e-cli records show SN [--pdf FILE]\n"
             "       krt6080e-cli records sync\n"
             "列出调试记录（最新的在前，边读边输出）：默认列出最新的 50 条，并说明还有多少条；--json、--csv\n"
             "默认输出全部（每条记录的概要；步骤和数值见 records show）。--id 列出一个模块 ID 的记录。\n"
             "show 输出一个序列号的全部记录（每一步和数值）；--pdf 为每条记录写一页 A4 校准证书。\n"
             "sync 把等待的记录（服务器不可用时存入本机数据库或暂存文件的）写入 --db 的数据库。\n"
             "--db 为 SQLite 文件，或 PostgreSQL 服务器 "
             "postgresql://[用户@]主机[:端口]/数据库名[?sslmode=...]\n"
             "（默认为环境变量 KRT6080E_DB，其次为用户数据目录中的 records.sqlite）；密码不写在地址中，\n"
             "由 ~/.pgpass、PGPASSFILE、PGPASSWORD 或服务文件提供。commission 的 --db 相同。\n"
             "TIME 为 ISO 8601 日期或时间（如 2026-12-31 或 2026-12-31T08:00）。\n"
             "CSV 中电子表格会当作公式的文本（以 =、+、-、@、制表符或回车开头）前加 '。\n")},
    };
    const char* text = texts.value(command);
    return (text ? CliText::tr(text) : QString()) + more.value(command);
}
