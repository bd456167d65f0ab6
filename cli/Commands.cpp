#include "cli/Commands.h"

#include "cli/Session.h"

using namespace cli;

int RunCli(const QStringList& args) {
    bool json = args.contains(QStringLiteral("--json"));
    try {
        const CliOptions o = ParseCliOptions(args);
        json = o.json;
        if (o.help) {
            const QString command = o.words.value(0);
            const QString text = command.isEmpty() ? CliUsage() : CommandUsage(command);
            if (text.isEmpty()) Fail(ExitUsage, CliText::tr("未知命令: %1").arg(command));
            Print(text);
            return ExitDone;
        }
        Output out(o);
        const QString command = o.words.front();
        out.json().insert(
            "command",
            (o.words.mid(0, command == "read" || command == "write" || command == "set" ? 2 : 1)).join(u' '));
        Session session(o);
        if (command == "ports")
            Ports(out);
        else if (command == "read")
            Read(session, out);
        else if (command == "write")
            Write(session, out);
        else if (command == "set")
            Set(session, out);
        else if (command == "restart" || command == "reset")
            Guarded(session, out, command == "reset");
        else if (command == "scan")
            Scan(o, out);
        else if (command == "calibrate")
            Calibrate(session, out);
        else if (command == "backup")
            Backup(session, out);
        else if (command == "restore")
            Restore(session, out);
        else if (command == "watch")
            Watch(session, out);
        out.finish();
        return ExitDone;
    } catch (const CliFailure& failure) {
        PrintError(failure.message);
        if (json)
            Print(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"error", QJsonObject{{"exit_code", failure.code},
                                                                {"message", failure.message}}}})
                    .toJson(QJsonDocument::Indented)));
        if (failure.code == ExitUsage && !failure.message.contains(QLatin1String("--help")))
            std::fputs(qPrintable(CliText::tr("（krt6080e-cli --help 显示用法）") + u'\n'), stderr);
        return failure.code;
    }
}
