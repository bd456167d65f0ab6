/*
 * Holds the table of commands that drives parsing, dispatch and help, along with the help texts.
 * An entry ties a name to its accepted options, its handler, its usage function, its summary line
 * and its defaults. The parser finds the entry through FindCommand, and the general help walks the
 * same table, so a new entry appears in both. Texts are translated when they are asked for, not
 * when the table is built. Numbers that also matter to the code, such as default sample counts and
 * rate lists, are mostly filled in from their constants so that the help follows them.
 */
#include "cli/CommandTable.h"

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/Session.h"
#include "codec/ModuleMap.h"
#include "serial/NetSerial.h"

namespace cli {
namespace {

// The options of every command that talks to one module on one line.
const QStringList Line = {"--port",    "--baud",         "--parity",  "--stop",           "--station",
                          "--timeout", "--byte-timeout", "--retries", "--connect-timeout"};

// Up to six significant digits without trailing zeros, always with a decimal point: 0.5 prints as
// 0.5 and 2.0 as 2.
QString Number(double value) {
    return QString::number(value);
}

// A function, like the other usage texts, and not a stored string: tr looks the text up on each
// call, so it comes out in the language installed by then.
QString PortsUsage() {
    return CliText::tr("用法: krt6080e-cli ports\n列出 COM "
                       "端口映射：每个编号的设备，能否打开，以及不能打开的原因。\n");
}

// The register addresses are plain text here, not taken from ModuleMap.h, so a change of the map
// has to be repeated by hand.
QString ReadUsage() {
    return CliText::tr(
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
        "  --raw                 输出寄存器原始值\n");
}

// Offsets travel as hundredths in a signed 16-bit register: -0.5 is sent as -50, and the limits
// are -327.68 and 327.67. A B value is written signed but read back unsigned, so -1 comes back as
// 65535. The CH=VALUE arguments reach the handler as words, because the parser splits at = only in
// arguments that start with two dashes.
QString WriteUsage() {
    return CliText::tr("用法: krt6080e-cli --port P write offset|bvalue CH=VALUE...\n"
                       "  offset  偏移值，℃，乘 100 后须在 -32768 到 32767 之间（如 1=-0.5 3=0.25）\n"
                       "  bvalue  传感器B值，-32768 到 32767（读回为 0 到 65535）\n"
                       "八个通道都给出时用一个请求（功能码 16）写入，否则逐个写入（功能码 06）。\n"
                       "写入后读回比较，除非 --no-verify。\n");
}

// The rates come from SettableRates, so the help offers no rate at which this tool could not open
// the line again.
QString SetUsage() {
    return CliText::tr("用法: krt6080e-cli --port P set station N | baud RATE | parity none|odd|even | stop "
                       "1|1.5|2\n"
                       "写模块的通信参数并读回比较，除非 --no-verify。\n"
                       "  station  1 到 247\n"
                       "  baud     %1（本工具能打开的速率）\n"
                       "模块在重启后（restart）才使用新的通信参数。\n")
        .arg(RatesText(SettableRates()));
}

QString RestartUsage() {
    return CliText::tr(
        "用法: krt6080e-cli --port P restart\n重启模块（写保护值到 0x0025），并比较模块的回显。\n");
}

// Nothing is filled in here: the 2-second window and the settings after a reset are fixed text.
QString ResetUsage() {
    return CliText::tr(
        "用法: krt6080e-cli --port P reset\n"
        "复位通信参数（写保护值到 0x0109）：上电后 2 秒内发送有效，模块恢复为 9600、8 位数据、无校验、\n"
        "1 位停止位、站地址 1。模块回显保护值时显示 \"复位成功\"。\n");
}

QString ScanUsage() {
    // Looks up its own entry for the default timeout, so the number in the help is the table's.
    // The pointer is used unchecked: the entry must keep the name "scan". This works because the
    // table stores only the function's address; calling it while the table is being built would
    // re-enter the table's own initialisation.
    const CommandSpec* scan = FindCommand(QStringLiteral("scan"));
    // LikelyRates is also an order of trying, so the default is printed in that order and not
    // ascending.
    return CliText::tr(
               "用法: krt6080e-cli scan [--ports LIST] [--bauds LIST] [--stations RANGE] [--first] "
               "[--all] [--timeout MS]\n"
               "先快速查找：每个端口、每个波特率（常用的先试）向站 0 读一次站地址，应答的模块逐个输出。\n"
               "再按站地址逐个查找（单播），只在以下情况：--all（线路上有多个模块时用），\n"
               "某个波特率上站 0 的应答是乱码（多个模块同时应答），或给出了 --stations。\n"
               "  --ports    COM 编号，如 1,3 或 1-4（默认：映射中的全部端口；或 --port 的一个端口）\n"
               "  --bauds    波特率列表（默认：%1）\n"
               "  --stations 站地址范围（默认 1-247）\n"
               "  --first    找到第一个模块即结束\n"
               "每次尝试等待 --timeout 毫秒（默认 %2）。在终端上显示进度（波特率、站地址、剩余时间），\n"
               "否则每个波特率在标准错误上输出一行进度。\n")
        .arg(RatesText(LikelyRates()))
        .arg(scan->timeoutMs);
}

// The first arg call fills %1 and the second fills %2 and %3, since arg replaces the lowest
// markers still left; a new marker in the text must keep to this order. The exit codes 8 and 6 are
// typed in and have to match ExitRefused and ExitVerify. The paragraph on --reference-from is
// appended because commission shows the same one.
QString CalibrateUsage() {
    return CliText::tr("用法: krt6080e-cli --port P calibrate --reference T|--reference-from COMMAND\n"
                       "                   [--channels LIST] [--samples N] [--tolerance X] [--interval S]\n"
                       "以 0.01 ℃ 读各通道 N 次（默认 %1 次，间隔 S 秒，默认 %2），取均值，"
                       "算出使读数等于参考温度 T 的偏移值，\n"
                       "写入并读回，再读温度，报告各通道校准后的误差。\n"
                       "有通道传感器故障，或某通道 N 次读数（与参考温度之差）的最大差超过容差 X（默认 %3 "
                       "℃）时拒绝，不写任何值（退出码 8）。\n"
                       "校准后误差超过容差时退出码为 6。\n")
               .arg(CalibrationDefaults::Samples)
               .arg(Number(CalibrationDefaults::Interval), Number(CalibrationDefaults::Tolerance)) +
           ReferenceFromUsage();
}

// Two separate texts for the translator, joined after translation: changing one leaves the
// translation of the other valid.
QString BackupUsage() {
    return CliText::tr("用法: krt6080e-cli --port P backup FILE\n"
                       "把模块的通信参数、偏移值、B值、硬件随机数和时间写入 JSON 文件（version 2）。\n") +
           CliText::tr("记录各参数的原始代码：模块的任何参数都能备份，备份文件都能恢复。\n");
}

// Exit codes 7 and 6 stand for ExitBadFile and ExitVerify; they are written as digits, so
// renumbering the enum means editing this text and its translations.
QString RestoreUsage() {
    return CliText::tr("用法: krt6080e-cli --port P restore FILE\n"
                       "先检查文件（格式、版本、取值范围），有误时不发送任何请求（"
                       "退出码 7）；然后只写与模块不同的值，\n"
                       "读回比较。文件不会被修改。通信参数最后写入。\n") +
           CliText::tr("只读普通文件（最大 64 KiB），拒绝重复的键。模块无法接受的值（如站地址 0、本工具\n"
                       "无法通信的波特率）不写入，并说明原因；只有读回不符时退出码为 6。\n");
}

// arg belongs to the first text only, because a member call binds tighter than +; a marker in the
// second would be printed as it stands. The default interval is watch's own constant, not the one
// for calibrate: the parser leaves interval empty when --interval is not given, so it imposes no
// default shared by both commands.
QString WatchUsage() {
    return CliText::tr(
               "用法: krt6080e-cli --port P watch [--interval S] [--count N] [--csv FILE] [--hundredths]\n"
               "每 S 秒（默认 %1）读一次八个通道的温度，输出一行；--csv 把每行写入文件，\n"
               "每行写后立即刷新。--count 读 N 次后结束。\n"
               "时间为本地时间，带与 UTC 的时差（ISO 8601，如 2026-03-01T08:00:00.000+08:00）。\n"
               "在终端上先输出一行表头。\n")
               .arg(Number(WatchIntervalDefault)) +
           CliText::tr("CSV 文件与趋势窗口的格式相同。无应答时留一个空行（计数）并继续。\n"
                       "--json 每次读数输出一行 JSON（JSON lines），最后一行为汇总。\n");
}

// Quotes the same defaults as calibrate. Of these, commission can change only the tolerance: its
// entry in the table has no --samples or --interval, so the parser refuses them. Digits 0 and 9 at
// the end are ExitDone and ExitUnitFailed.
QString CommissionUsage() {
    return CliText::tr(
               "用法: krt6080e-cli --port P commission --serial SN|- [--station N] [--baud B] [--parity P] "
               "[--stop S]\n"
               "                   [--reference T|--reference-from COMMAND [--tolerance D]] [--operator "
               "NAME]\n"
               "                   [--record FILE] [--db FILE] [--find-station N] [--find-baud B]\n"
               "调试一个模块（--serial - 时从标准输入逐行读序列号，逐个调试，直到输入结束；\n"
               "标准输入是终端时，提示扫描每个序列号，等模块应答后开始，结果出来后等模块取下再提示下一个）："
               "\n"
               "  1. 查找：按常用波特率依次向站 0 "
               "读一次，得到模块的站地址和波特率（--find-station/--find-baud "
               "跳过查找）\n"
               "  2. 读取：通信参数、ID、偏移值、B值、温度、模块温度；ID "
               "与上一个模块相同时为未更换模块，不通过\n"
               "  3. 写入与目标不同的参数（--station --baud --parity --stop），重启模块，以新参数读回\n"
               "  4. 有 --reference 或 --reference-from 时按 calibrate 的规则校准偏移值（读 %1 次，间隔 %2 "
               "秒），"
               "再读温度：\n"
               "     各通道与参考温度之差须在 --tolerance（默认 %3 ℃）以内\n"
               "  5. 备份模块最终的参数（写入记录）\n"
               "每一步在标准错误上输出一行，最后输出结果行。每个模块的记录（无论通过、失败、无应答或中止）\n"
               "写入 SQLite 数据库（默认在用户数据目录，--db 指定其他文件），--record 另以 JSON lines "
               "追加。\n"
               "序列号和 --operator 须为不含控制字符的 UTF-8 文字；操作员默认为系统的登录名。\n"
               "退出码: 0 全部通过，9 有模块未通过。\n")
               .arg(CalibrationDefaults::Samples)
               .arg(Number(CalibrationDefaults::Interval), Number(CalibrationDefaults::Tolerance)) +
           ReferenceFromUsage();
}

// Two options here are treated specially by the parser. --json is missing from the entry in the
// table because every command takes it, and --csv is a flag for this command although the list of
// options marks it as taking a value.
QString RecordsUsage() {
    return CliText::tr(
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
        "CSV 中电子表格会当作公式的文本（以 =、+、-、@、制表符或回车开头）前加 '。\n");
}

QString HelpUsage() {
    return CliText::tr(
        "用法: krt6080e-cli help [命令]\n显示程序的帮助，或一个命令的帮助（同 命令 --help）。\n");
}

// records' handler takes the options only: it opens no line.
void RunRecords(Session& s, Output& out) {
    Records(s.options(), out);
}

void RunHelp(Session& s, Output&) {
    const QStringList& words = s.options().words;
    // words[0] is "help" itself, so two words are the most that make sense: "help read" is fine,
    // "help read temps" is refused.
    if (words.size() > 2) Fail(ExitUsage, CliText::tr("help 只带一个命令名"));
    const QString text = words.size() == 1 ? CliUsage() : CommandUsage(words[1]);
    // Empty text is how CommandUsage reports an unknown name. The general help is never empty, so
    // words[1] is read here only when there is a second word.
    if (text.isEmpty()) Fail(ExitUsage, CliText::tr("未知命令: %1").arg(words[1]));
    Print(text);
}

} // namespace

// Kept in one place because calibrate and commission both append it, so the two cannot describe
// the option differently. The limit is held in milliseconds and shown in seconds.
QString ReferenceFromUsage() {
    return CliText::tr(
               "--reference-from COMMAND：每读一次都运行这个命令（按空格分开参数，双引号可括住含空格的参数，"
               "不经过 shell），\n"
               "取其标准输出中的第一个数作为参考温度（℃）。命令失败、%1 秒内没有结束或没有输出数时，\n"
               "校准结束，不写任何值（退出码 8）。\n")
        .arg(CalibrationDefaults::ReferenceTimeoutMs / 1000);
}

// Entries are filled by position, so a field added in the middle of CommandSpec shifts the values
// after it; fields left out at the end take their defaults. Options every command takes, such as
// --help, are not listed. The summaries are only marked for translation here and translated when
// printed. The order of the entries is their order in the general help. The first call must not
// come from another file's static initialisation, when Line may still be empty.
const QList<CommandSpec>& CommandTable() {
    static const QList<CommandSpec> table = {
        {"ports",
         {},
         &Ports,
         &PortsUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  ports                          列出 COM 端口映射，以及每个端口能否打开\n"),
         false},
        {"read",
         Line + QStringList{"--hundredths", "--high", "--raw"},
         &Read,
         &ReadUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  read temps [--hundredths]      读八个通道的温度（0.1 ℃，或 0.01 ℃）\n"
                           "  read ntc [--high]              读八个通道的 NTC 阻值（16 位，或 32 位）\n"
                           "  read offsets | bvalues         读偏移值 / 传感器B值\n"
                           "  read settings | id | module-temp  读通信参数 / 硬件随机数 / 模块温度\n"),
         true,
         2,
         300,
         2,
         {"offsets", "bvalues"}},
        {"write", Line + QStringList{"--no-verify"}, &Write, &WriteUsage,
         QT_TRANSLATE_NOOP("CliText", "  write offset CH=VALUE...       写偏移值（℃，两位小数）\n"
                                      "  write bvalue CH=VALUE...       写传感器B值\n"),
         true, 2},
        {"set", Line + QStringList{"--no-verify"}, &Set, &SetUsage,
         QT_TRANSLATE_NOOP("CliText", "  set station N | baud RATE | parity none|odd|even | stop 1|1.5|2\n"
                                      "                                 写模块的站地址和通信参数\n"),
         true, 2},
        {"restart", Line + QStringList{"--no-verify"}, &Restart, &RestartUsage,
         QT_TRANSLATE_NOOP("CliText", "  restart                        重启模块\n")},
        {"reset", Line + QStringList{"--no-verify"}, &Reset, &ResetUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  reset                          复位通信参数（上电后 2 秒内有效）\n")},
        {"scan",
         {"--port", "--parity", "--stop", "--timeout", "--byte-timeout", "--retries", "--connect-timeout",
          "--ports", "--bauds", "--stations", "--first", "--all"},
         &Scan,
         &ScanUsage,
         QT_TRANSLATE_NOOP("CliText", "  scan [--first] [--all]         按端口、波特率和站地址查找模块\n"),
         false,
         1,
         50,
         0},
        {"calibrate",
         Line + QStringList{"--no-verify", "--reference", "--reference-from", "--channels", "--samples",
                            "--tolerance", "--interval"},
         &Calibrate, &CalibrateUsage,
         QT_TRANSLATE_NOOP("CliText", "  calibrate --reference T        按参考温度校准各通道的偏移值\n")},
        {"backup",
         Line,
         &Backup,
         &BackupUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  backup FILE                    备份模块的参数、偏移值和B值（JSON 文件）\n"),
         true,
         1,
         300,
         2,
         {"*"}},
        {"restore", Line + QStringList{"--no-verify"}, &Restore, &RestoreUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  restore FILE                   从备份文件恢复模块的参数、偏移值和B值\n")},
        {"watch", Line + QStringList{"--hundredths", "--interval", "--count", "--csv"}, &Watch, &WatchUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  watch                          连续读温度，每次一行（或 CSV 一行）\n")},
        {"commission",
         Line + QStringList{"--reference", "--reference-from", "--tolerance", "--serial", "--find-station",
                            "--find-baud", "--operator", "--record", "--db"},
         &Commission, &CommissionUsage,
         QT_TRANSLATE_NOOP("CliText", "  commission --serial SN         "
                                      "调试一个模块：查找、读取、写入目标参数、校准、备份，并记录结果\n")},
        {"records",
         {"--csv", "--serial", "--db", "--result", "--since", "--until", "--limit", "--offset", "--id",
          "--pdf"},
         &RunRecords,
         &RecordsUsage,
         QT_TRANSLATE_NOOP("CliText", "  records [show SN]              列出调试记录 / 一个模块的全部记录\n"),
         false},
        {"help",
         {},
         &RunHelp,
         &HelpUsage,
         QT_TRANSLATE_NOOP("CliText",
                           "  help [命令]                    显示帮助，或一个命令的帮助（同 命令 --help）\n"),
         false},
    };
    return table;
}

// Exact and case-sensitive. The pointer leads into the static table, which is never changed, so
// CliOptions can hold it for the whole run. Unknown names give null, which the parser and
// CommandUsage check; lookups of fixed names do not.
const CommandSpec* FindCommand(const QString& name) {
    for (const CommandSpec& command : CommandTable())
        if (name == QLatin1String(command.name)) return &command;
    return nullptr;
}

QString CliUsage() {
    QString commands;
    for (const CommandSpec& command : CommandTable())
        commands += CliText::tr(command.summary);
    // read stands in for the ordinary commands when the general defaults are quoted, and scan is
    // quoted beside it because its own differ. Both names must stay in the table: neither pointer
    // is checked.
    const CommandSpec *line = FindCommand(QStringLiteral("read")),
                      *scan = FindCommand(QStringLiteral("scan"));
    // A fresh CliOptions supplies the baud rate and station, so the help shows the values the
    // parser really starts from.
    const CliOptions defaults;
    // The nine arg calls must follow the order of %1 to %9, and they apply only to the text that
    // holds those markers; the command list is joined on outside it, so a percent sign in a
    // summary would be left alone. The exit codes repeat the ExitCode enum by hand. 130 and 143
    // are ExitSignal, 128, plus the signal's number: 2 for Ctrl-C and 15 for SIGTERM.
    return CliText::tr("用法: krt6080e-cli [选项] 命令 [参数]\n"
                       "KRT6080E 八通道 NTC 温度变送器的命令行调试工具（Modbus RTU）。\n"
                       "\n"
                       "命令:\n") +
           commands +
           CliText::tr("  krt6080e-cli 命令 --help       显示命令的帮助\n"
                       "\n"
                       "选项:\n"
                       "  --port COMn|设备    端口（COM 编号按窗口程序的 COM 映射，或设备路径）\n"
                       "                      串口服务器：tcp://主机:端口（原始 TCP）或 rfc2217://主机:端口\n"
                       "  --baud RATE         波特率（默认 %1）: %2\n"
                       "  --parity P          校验: none（默认）、odd、even\n"
                       "  --stop S            停止位: 1（默认）或 2\n"
                       "  --station N         站地址 1 到 247（默认 %3）；0 只用于模块的读所有（read offsets "
                       "/ bvalues、backup）\n"
                       "  --timeout MS        等待应答的毫秒数（默认 %4，scan 默认 %5）\n"
                       "  --byte-timeout MS   应答中途静默多久算作应答不完整（默认 %6 毫秒）\n"
                       "  --retries N         无应答或应答有误时的重试次数（默认 %7，scan 默认 %8）\n"
                       "  --connect-timeout MS  连接串口服务器的毫秒数（默认 %9，或环境变量 "
                       "KRT6080E_CONNECT_TIMEOUT）\n"
                       "  --json              在标准输出上输出一个 JSON 文档\n"
                       "  --quiet             标准输出上不输出结果（只看退出码）\n"
                       "  --verbose           在标准错误上输出每一帧（十六进制）和时间（毫秒）\n"
                       "  --no-verify         写入后不读回比较\n"
                       "  --lang zh|en        输出的语言（默认按系统的语言）\n"
                       "  --help              显示帮助\n")
               .arg(defaults.line.baud)
               .arg(RatesText(LineRates()))
               .arg(defaults.station)
               .arg(line->timeoutMs)
               .arg(scan->timeoutMs)
               .arg(RtuTiming::DefaultByteTimeoutMs)
               .arg(line->retries)
               .arg(scan->retries)
               .arg(NetSerialDevice::ConnectTimeoutMs()) +
           CliText::tr("  --version           显示版本\n") +
           CliText::tr("\n"
                       "退出码:\n"
                       "  0 完成  2 用法错误  3 端口无法打开  4 无应答  5 异常应答  6 校验（读回比较）失败\n"
                       "  7 文件错误  8 拒绝执行（校准条件不满足）\n") +
           CliText::tr(
               "  9 有模块未通过调试（commission）  130 / 143 被 Ctrl-C / SIGTERM 中止（端口已关闭）\n");
}

// Unknown names give an empty string and no failure, so the caller chooses the message, as RunHelp
// does.
QString CommandUsage(const QString& name) {
    const CommandSpec* command = FindCommand(name);
    return command ? command->usage() : QString();
}

} // namespace cli
