/*
 * Words a PortProblem, or what a PortScan could not use, as translated text for the user.
 * ProblemSummary, Reason and Advice each switch on the kind: device kinds have their own case,
 * network kinds fall to the default branch and go on to NetReason or NetAdvice, and Failed breaks
 * out to the general sentence after the switch. ProblemMessage and LostMessage set Reason and
 * Advice into one frame. The two scan functions collect pieces in a list and join them, so no
 * pieces means an empty string.
 */
#include "serial/ProblemText.h"

#include "serial/NetAddress.h"
#include "serial/PortText.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {
// Why a network port does not open or went away.
QString NetReason(const PortProblem& p) {
    switch (p.kind) {
    case PortProblem::BadAddress:
        return p.detail;
    case PortProblem::HostNotFound:
        return PortText::tr("找不到该主机");
    case PortProblem::Refused:
        return PortText::tr("服务器拒绝连接");
    case PortProblem::ConnectTimeout:
        return PortText::tr("%1 毫秒内未能连上服务器").arg(p.timeoutMs);
    case PortProblem::Dropped:
        return p.serverText.isEmpty() ? PortText::tr("服务器关闭了连接")
                                      : PortText::tr("服务器回复“%1”后关闭了连接").arg(p.serverText);
    case PortProblem::NotRfc2217:
        return PortText::tr("服务器不支持 RFC 2217（Telnet 串口控制）");
    case PortProblem::SettingRefused:
        // Both values go in through one arg call, which fills the place markers in a single pass:
        // a %1 inside the server's answer stays as written.
        return p.detail.isEmpty() ? PortText::tr("服务器未确认%1").arg(p.setting)
                                  : PortText::tr("服务器不接受%1（回应 %2）").arg(p.setting, p.detail);
    default:
        return p.detail;
    }
}

QString NetAdvice(const PortProblem& p) {
    switch (p.kind) {
    case PortProblem::BadAddress:
        return PortText::tr(
            "网络端口请写成 tcp://主机:端口 或 rfc2217://主机:端口，IPv6 地址写在方括号中（如 "
            "tcp://[2001:db8::20]:4001）。");
    case PortProblem::HostNotFound:
        return PortText::tr(
            "请检查主机名是否写对、本机能否解析它（DNS）；也可以直接写串口服务器的 IP 地址。");
    case PortProblem::Refused:
        return PortText::tr(
            "该地址上没有服务在监听：请检查串口服务器是否在运行，以及该 TCP 端口是否已在服务器上配置"
            "（ser2net 配置中的 accepter）；有的串口服务器在另一个客户端占用该端口时也拒绝连接。");
    case PortProblem::ConnectTimeout:
        return PortText::tr("请检查网络连接、服务器地址和防火墙；网络较慢时可加大连接超时（krt6080e-cli 的 "
                            "--connect-timeout，或环境变量 KRT6080E_CONNECT_TIMEOUT，单位毫秒）。");
    case PortProblem::Dropped:
        return PortText::tr(
            "另一个客户端可能正占用该端口（ser2net 默认只允许一个客户端）：请先关闭它。否则请检查串口"
            "服务器是否仍在运行，以及它的串口设备是否还在。");
    case PortProblem::NotRfc2217: {
        QString raw = p.device;
        raw.replace(QStringLiteral("rfc2217://"), QStringLiteral("tcp://"), Qt::CaseInsensitive);
        return PortText::tr("请检查服务器上该端口是否配置为 telnet(rfc2217)；原始 TCP 端口请用 %1 打开。")
            .arg(raw);
    }
    case PortProblem::SettingRefused:
        return PortText::tr("请检查串口服务器和它的串口是否支持该设置，或选择其他值。");
    // Advice sends only network kinds here and each has a case above; a new kind added without one
    // would get a message that ends in an empty advice line.
    default:
        return {};
    }
}
} // namespace

QString ProblemSummary(const PortProblem& p) {
    switch (p.kind) {
    case PortProblem::Missing:
        return PortText::tr("%1：设备不存在").arg(p.device);
    case PortProblem::Permission:
        return PortText::tr("%1：没有读写权限（属主 %2，属组 %3）").arg(p.device, p.owner, p.group);
    case PortProblem::Busy:
        if (!p.lockFile.isEmpty()) return PortText::tr("%1：被锁文件 %2 挡住").arg(p.device, p.lockFile);
        return p.holder.isEmpty() ? PortText::tr("%1：正被其他程序占用").arg(p.device)
                                  : PortText::tr("%1：正被 %2 占用").arg(p.device, p.holder);
    case PortProblem::Exclusive:
        return PortText::tr("%1：处于独占模式").arg(p.device);
    case PortProblem::UnsupportedRate:
        return PortText::tr("%1：不支持 %2 波特率").arg(p.device).arg(p.rate);
    // Failed needs its own case: in the default branch NetReason would return the bare detail and
    // the words for a failed open would be lost.
    case PortProblem::Failed:
        break;
    default:
        return PortText::tr("%1：%2").arg(p.device, NetReason(p));
    }
    return PortText::tr("%1：无法打开（%2）").arg(p.device, p.detail);
}

namespace {
QString Advice(const PortProblem& p) {
    switch (p.kind) {
    case PortProblem::Missing:
        return PortText::tr("请检查适配器是否已插好；拔插后在“通迅口”列表中重新选择。");
    case PortProblem::Permission:
        // usermod would change nothing here: a login session keeps the groups it started with, so
        // a new login is needed.
        if (p.groupMayReadWrite && p.joinedNotActive)
            return PortText::tr(
                       "该设备属于 %1 组。用户 %2 已加入该组，但本次登录尚未生效：请注销并重新登录后再打开。")
                .arg(p.group, p.user);
        // The -a keeps the user's other groups; -G alone would replace them.
        if (p.groupMayReadWrite)
            return PortText::tr(
                       "该设备属于 %1 组。请把用户加入该组：\nsudo usermod -aG %1 %2\n然后注销并重新登录。")
                .arg(p.group, p.user);
        // From here on joining the device's group would not help, so the udev rule hands the
        // device to dialout. A user already in dialout is spared the usermod step that the last
        // text adds.
        if (p.inDialout)
            return PortText::tr(
                       "该设备属于 %1 用户和 %2 组，组成员也不能读写。用户 %3 已在 dialout "
                       "组中：请让管理员用 "
                       "udev 规则把它交给 dialout 组并设为组可读写（GROUP=\"dialout\", MODE=\"0660\"），"
                       "再拔插一次适配器。")
                .arg(p.owner, p.group, p.user);
        return PortText::tr(
                   "该设备属于 %1 用户和 %2 组，组成员也不能读写。请让管理员用 udev 规则把它交给 dialout "
                   "组并设为组可读写（GROUP=\"dialout\", MODE=\"0660\"），再执行：\n"
                   "sudo usermod -aG dialout %3\n然后注销并重新登录。")
            .arg(p.owner, p.group, p.user);
    case PortProblem::Busy:
        // holder carries the process number after the name, as in “ModemManager (进程 812)”, hence
        // the prefix test. It precedes the general holder text, which would ask the user to close
        // a background service by hand.
        if (p.holder.startsWith(QLatin1String("ModemManager")))
            return PortText::tr("ModemManager 会探测新插入的串口设备。请等它探测完再打开，或执行：\n"
                                "sudo systemctl stop ModemManager");
        if (!p.holder.isEmpty()) return PortText::tr("请先关闭 %1，再打开串口。").arg(p.holder);
        if (!p.lockFile.isEmpty())
            return PortText::tr("锁文件是某个程序留下的（它可能以 sudo 运行后被强行结束），不会自己消失。"
                                "确认没有程序在用串口（fuser -v %1）后删除它：\nsudo rm %2")
                .arg(p.device, p.lockFile);
        return PortText::tr("请先关闭使用它的程序（另一个调试软件或终端程序），再打开串口。"
                            "执行 fuser -v %1 可查看是哪个程序。")
            .arg(p.device);
    case PortProblem::Exclusive:
        return PortText::tr(
            "请先关闭以独占方式打开它的程序。如果没有这样的程序（它可能已被强行结束，独占状态留了下来）："
            "伪终端请重新启动提供它的程序（模拟器、socat 等），真实串口请拔插一次适配器。");
    case PortProblem::UnsupportedRate:
        return PortText::tr("请选择其他波特率。");
    case PortProblem::Failed:
        break;
    default:
        return NetAdvice(p);
    }
    return PortText::tr("请检查连接线和适配器，拔插一次后再试。");
}

QString Reason(const PortProblem& p) {
    switch (p.kind) {
    case PortProblem::Missing:
        return PortText::tr("设备不存在");
    case PortProblem::Permission:
        return PortText::tr("没有读写权限");
    case PortProblem::Busy:
        if (!p.lockFile.isEmpty())
            return PortText::tr("串口被锁文件 %1（属主 %2）挡住，而没有找到使用串口的程序")
                .arg(p.lockFile, p.owner);
        return p.holder.isEmpty() ? PortText::tr("串口正被其他程序占用")
                                  : PortText::tr("串口正被 %1 占用").arg(p.holder);
    case PortProblem::Exclusive:
        return PortText::tr("串口处于独占模式，不能再打开，且没有找到以独占方式打开它的程序");
    case PortProblem::UnsupportedRate:
        return PortText::tr("不支持 %1 波特率").arg(p.rate);
    case PortProblem::Failed:
        break;
    default:
        return NetReason(p);
    }
    return PortText::tr("设备报告错误：%1").arg(p.detail);
}
} // namespace

QString ProblemMessage(const QString& portName, const PortProblem& p) {
    return PortText::tr("无法打开串口 %1（%2）：%3。\n%4").arg(portName, p.device, Reason(p), Advice(p));
}

// Shares Reason and Advice with a failed open, so a change to their wording must suit both.
QString LostMessage(const QString& portName, const PortProblem& p) {
    return PortText::tr("串口 %1（%2）的连接已断开：%3。\n%4").arg(portName, p.device, Reason(p), Advice(p));
}

QString NothingUsableFound(const PortScan& scan) {
    QStringList found;
    // Walks the map in rising COM number. Network names are passed over because no device node
    // stands for them, and a device that exists adds nothing.
    for (auto it = scan.ports.cbegin(); it != scan.ports.cend(); ++it)
        if (!IsNetPortName(it.value()) && !QFileInfo::exists(it.value()))
            found << PortText::tr("COM%1 所指的 %2 不存在").arg(it.key()).arg(it.value());
    if (!scan.phantoms.isEmpty()) {
        // The range names just the ends and the count shows the true number: ttyS1, ttyS2 and
        // ttyS5 give “ttyS1 至 ttyS5（3 个）”. first and last need the non-empty check above.
        const QString range = scan.phantoms.size() == 1
                                  ? scan.phantoms.first()
                                  : PortText::tr("%1 至 %2").arg(scan.phantoms.first(), scan.phantoms.last());
        found << PortText::tr("%1（%2 个）后面没有串口硬件").arg(range).arg(scan.phantoms.size());
    }
    return found.join(PortText::tr("；"));
}

QString PortsFileMessage(const PortScan& scan) {
    // A screenful at most: the first lines are named, the rest counted.
    constexpr int ShownLines = 20;
    constexpr int ShownChars = 80;
    // A port file may hold up to MaxPortsFileBytes in a single line, so the length is bounded as
    // well as the number of lines. A text of 100 characters comes out as its first 80 and the
    // ellipsis.
    const auto cut = [](const QString& text) {
        return text.size() > ShownChars ? text.left(ShownChars) + QStringLiteral("…") : text;
    };
    QStringList lines;
    if (!scan.portsFileFailure.isEmpty())
        lines << PortText::tr("端口文件 %1 %2，未读取：其中指定的 COM 编号本次不生效。")
                     .arg(scan.portsFile, scan.portsFileFailure);
    if (!scan.portsFileProblems.isEmpty()) {
        lines
            << PortText::tr("端口文件 %1 中以下几行无法读取，已忽略，其余各行照常使用：").arg(scan.portsFile);
        // first(n) requires n to be no larger than the list, hence the min. The line number is
        // filled in before the file's own text, so a %2 written in that text is not taken for a
        // place marker.
        for (const PortsFileProblem& problem :
             scan.portsFileProblems.first(std::min<qsizetype>(ShownLines, scan.portsFileProblems.size())))
            lines
                << PortText::tr("第 %1 行“%2”：%3").arg(problem.line).arg(cut(problem.text), problem.problem);
        // With 25 bad lines, 20 are shown and this one says 5.
        if (scan.portsFileProblems.size() > ShownLines)
            lines << PortText::tr("另有 %1 行无法读取，未列出。")
                         .arg(scan.portsFileProblems.size() - ShownLines);
    }
    if (!scan.portListRejects.isEmpty()) {
        QStringList pieces;
        for (const QString& piece :
             scan.portListRejects.first(std::min<qsizetype>(ShownLines, scan.portListRejects.size())))
            pieces << QStringLiteral("“%1”").arg(cut(piece));
        QString text = PortText::tr("环境变量 KRT6080E_PORTS 中以下几项不是“编号=设备路径”的形式，已忽略：%1")
                           .arg(pieces.join(QStringLiteral("、")));
        // The count is filled into its own string before it is appended, so a %1 inside a shown
        // piece stays as typed.
        if (scan.portListRejects.size() > ShownLines)
            text += PortText::tr("，另有 %1 项未列出").arg(scan.portListRejects.size() - ShownLines);
        lines << text;
    }
    return lines.join(u'\n');
}
