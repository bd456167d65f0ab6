/*
 * Turns the arguments into one command run and its exit code. Parsing selects a table entry, whose
 * handler works through a Session and fills the Output. A CliFailure thrown on the way ends up in
 * the single catch, which reports it and returns its code.
 */
#include "cli/Commands.h"

#include "cli/CommandTable.h"

#include "cli/Interrupt.h"
#include "cli/Session.h"

using namespace cli;

int RunCli(const QStringList& args) {
    // Taken from the raw arguments first: when parsing throws, o is never assigned, yet the error
    // must still follow --json.
    bool json = args.contains(QStringLiteral("--json"));
    InstallInterruptHandlers();
    CliOptions o; // outlives the try: the output refers to it
    std::optional<Output> output;
    try {
        o = ParseCliOptions(args);
        json = o.json;
        if (o.version) {
            Print(CliVersion());
            return ExitDone;
        }
        if (o.help) {
            const QString command = o.words.value(0);
            const QString text = command.isEmpty() ? CliUsage() : CommandUsage(command);
            if (text.isEmpty()) Fail(ExitUsage, CliText::tr("未知命令: %1").arg(command));
            Print(text);
            return ExitDone;
        }
        // Empty until here, so the catch can tell an earlier failure, which needs its own JSON
        // document.
        Output& out = output.emplace(o);
        // Set before the handler runs, so a failed command's document names it too.
        out.json().insert("command", o.words.mid(0, o.command->words).join(u' '));
        Session session(o);
        o.command->run(session, out);
        out.finish();
        return ExitDone;
    } catch (const CliFailure& failure) {
        PrintError(failure.message);
        const QJsonObject error{{"exit_code", failure.code}, {"message", failure.message}};
        if (output) { // what the command had found, and why it ended, in its one document
            output->json().insert("error", error);
            output->finish();
        } else if (json)
            Print(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"error", error}}).toJson(QJsonDocument::Indented)));
        if (failure.code == ExitUsage && !failure.message.contains(QLatin1String("--help")))
            std::fputs(qPrintable(CliText::tr("（krt6080e-cli --help 显示用法）") + u'\n'), stderr);
        return failure.code;
    }
}
