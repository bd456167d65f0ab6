/*
 * Runs a command given by the user and takes the first number it prints as the reference
 * temperature. ReadReference gathers standard output in short waits, between which it checks for a
 * signal and the time limit, then tests the exit, the number and its range. Each of its own
 * failures goes through Refuse, so a returned value has passed all these checks.
 */
#include "cli/ReferenceCommand.h"

#include "cli/Session.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

namespace cli {
namespace {

// An instrument prints a line or two; more is kept to this much and dropped beyond.
constexpr qsizetype OutputLimit = 4096;

[[noreturn]] void Refuse(const QString& why) {
    Fail(ExitRefused, why);
}

// What the command printed, for the message: a line at most, control characters shown as '?'.
QString Shown(const QByteArray& output) {
    QString text = QString::fromUtf8(output.left(80)).trimmed();
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control) c = u'?';
    return text;
}

} // namespace

// The first number wins, whatever it belongs to: "T=23.5 C" gives 23.5 but "CH1 23.5" gives 1.
// Text such as 1e999 matches the pattern yet is not finite, and gives nullopt.
std::optional<double> FirstNumber(const QByteArray& text) {
    static const QRegularExpression number(
        QStringLiteral(R"([-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(QString::fromLatin1(text));
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const double value = match.captured().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

double ReadReference(const QString& command, int timeoutMs) {
    // Splits at spaces and honours quotes, but starts no shell, so pipes and variables are not
    // interpreted.
    const QStringList words = QProcess::splitCommand(command);
    QProcess process;
    // Its messages go where the user sees them; it reads nothing of ours (the serial numbers).
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(words.value(0), words.mid(1));
    if (!process.waitForStarted(timeoutMs))
        Refuse(CliText::tr("参考温度命令 \"%1\" 无法启动: %2").arg(command, process.errorString()));
    // A command that reads its input sees the end of it at once and does not wait for more.
    process.closeWriteChannel();
    // Counts from the started process; starting has its own wait of timeoutMs above.
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    const auto take = [&] {
        const QByteArray bytes = process.readAllStandardOutput();
        // Output beyond the limit is still read and then dropped, so it does not pile up in
        // QProcess.
        output += bytes.left(std::max<qsizetype>(0, OutputLimit - output.size()));
    };
    try {
        while (process.state() != QProcess::NotRunning) {
            CheckInterrupt();
            if (clock.elapsed() > timeoutMs) {
                process.kill();
                process.waitForFinished(1000);
                Refuse(CliText::tr("参考温度命令 \"%1\" 在 %2 秒内没有结束，已终止")
                           .arg(command, QString::number(timeoutMs / 1000.0)));
            }
            process.waitForReadyRead(20);
            take();
        }
    } catch (...) {
        // After a signal the child may still run and must be ended before the exception goes on;
        // after a timeout it has normally been killed already.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        throw;
    }
    // Picks up what arrived between the last read and the end of the process.
    take();
    if (process.exitStatus() != QProcess::NormalExit)
        Refuse(CliText::tr("参考温度命令 \"%1\" 异常结束（%2）").arg(command, process.errorString()));
    if (process.exitCode() != 0)
        Refuse(CliText::tr("参考温度命令 \"%1\" 失败，退出码 %2")
                   .arg(command, QString::number(process.exitCode())));
    const auto value = FirstNumber(output);
    if (!value) Refuse(CliText::tr("参考温度命令 \"%1\" 的输出中没有数: \"%2\"").arg(command, Shown(output)));
    // The value must fit a register word in hundredths: 25.37 is tested as 2537.
    if (!ToRegisterWord(*value * 100))
        Refuse(CliText::tr("参考温度命令 \"%1\" 给出的参考温度超出范围: %2")
                   .arg(command, QString::number(*value)));
    return *value;
}

} // namespace cli
