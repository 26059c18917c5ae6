// orvane-cli: the window commands from the command line, one CliCommand each, picked by name.
#include "cli/cli_command.h"
#include "cli/cli_output.h"
#include "cli/command_line.h"
#include "cli/dictionary_command.h"
#include "cli/exit_code.h"
#include "cli/export_customers_command.h"
#include "cli/export_errors_command.h"
#include "cli/history_command.h"
#include "cli/import_customers_command.h"
#include "cli/import_errors_command.h"
#include "cli/mark_returned_command.h"
#include "cli/print_customers_command.h"
#include "cli/query_customers_command.h"
#include "cli/run_script_command.h"
#include "cli/scan_returned_command.h"
#include "cli/users_command.h"
#include "platform/db_error.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <vector>

namespace {

using CliOutput::err;
using CliOutput::out;
using Commands = std::vector<std::unique_ptr<CliCommand>>;

// This order is the order of the usage text, and find returns the first command whose name
// matches.
Commands allCommands()
{
    Commands commands;
    commands.push_back(std::make_unique<QueryCustomersCommand>());
    commands.push_back(std::make_unique<PrintCustomersCommand>());
    commands.push_back(std::make_unique<ExportCustomersCommand>());
    commands.push_back(std::make_unique<ImportCustomersCommand>());
    commands.push_back(std::make_unique<HistoryCommand>());
    commands.push_back(std::make_unique<MarkReturnedCommand>());
    commands.push_back(std::make_unique<ScanReturnedCommand>());
    commands.push_back(std::make_unique<ExportErrorsCommand>());
    commands.push_back(std::make_unique<ImportErrorsCommand>());
    commands.push_back(std::make_unique<UsersCommand>());
    commands.push_back(std::make_unique<RunScriptCommand>());
    commands.push_back(std::make_unique<DictionaryCommand>());
    return commands;
}

// The synopsis of every command, one under the other, or of the one command given; ends in a newline.
QString usage(const Commands& commands, const CliCommand* only = nullptr)
{
    const QString program = QStringLiteral("orvane-cli [--ini 文件] ");
    // Continuation lines start under the command line's first option.
    const QString indent(17, QLatin1Char(' '));
    QString text;
    for (const auto& command : commands) {
        if (only && command.get() != only)
            continue;
        const QStringList lines = command->synopsis();
        // The first command's first line starts with the 用法 label, and every later command starts
        // with six blanks in its place.
        text += (text.isEmpty() ? QStringLiteral("用法: ") : QStringLiteral("      ")) + program + lines.value(0)
                + QLatin1Char('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            text += indent + lines[i] + QLatin1Char('\n');
    }
    return text;
}

CliCommand* find(const Commands& commands, const QString& name)
{
    for (const auto& command : commands)
        if (command->name() == name)
            return command.get();
    return nullptr;
}

ExitCode usageError(const QString& reason, const QString& usageText)
{
    err(reason);
    err(usageText);
    return ExitCode::Usage;
}

ExitCode run(const QStringList& arguments)
{
    const Commands commands = allCommands();

    // The command's name can stand anywhere among the options, so the first reading knows them all.
    CommandLine any;
    for (const auto& command : commands)
        any.addOptions(command->options());
    // The command is not known yet, so a failed first reading shows the usage of every command.
    if (!any.parse(arguments))
        return usageError(QStringLiteral("参数错误：") + any.errorText(), usage(commands));
    const QStringList positional = any.positionalArguments();
    // The first positional argument is the command's name. An empty list or an unknown name leaves
    // command null, which is reported below after help has had its turn.
    CliCommand* command = positional.isEmpty() ? nullptr : find(commands, positional.first());
    if (command && !any.helpRequested()) {
        const qsizetype given = positional.size() - 1;
        const qsizetype wanted = command->arguments().size();
        // Example: export-errors with no file gives given 0 and wanted 1, so the message lists
        // 输出文件.xlsx as missing. With two files, given is 2, and unless the last argument repeats,
        // positional.mid(2) names the extra one.
        if (given < wanted || (given > wanted && !command->lastArgumentRepeats()))
            return usageError(given < wanted ? QStringLiteral("缺少参数：") + command->arguments().mid(given).join(QLatin1Char(' '))
                                             : QStringLiteral("多余的参数：") + positional.mid(1 + wanted).join(QLatin1Char(' ')),
                              usage(commands, command));
    }
    // Help prints the usage of the named command, or of all commands when none was found, and
    // returns Ok even when the command is unknown.
    if (any.helpRequested()) {
        out(usage(commands, command).trimmed());
        return ExitCode::Ok;
    }
    if (!command) {
        QStringList names;
        for (const auto& c : commands)
            names << c->name();
        // With no positional argument every command name is listed; otherwise the whole positional
        // list is echoed as the unknown command.
        return usageError(positional.isEmpty() ? QStringLiteral("缺少命令：") + names.join(QStringLiteral("、"))
                                               : QStringLiteral("未知的命令：") + positional.join(QLatin1Char(' ')),
                          usage(commands));
    }

    // The command's own reading refuses the options of the other commands.
    CommandLine line;
    line.addOptions(command->options());
    // This second reading parses the same arguments with only the chosen command's options, so an
    // option that belongs to another command now fails.
    if (!line.parse(arguments))
        return usageError(QStringLiteral("参数错误：") + line.errorText(), usage(commands, command));
    // A DbError that escapes the command is printed here and becomes the Failed exit code.
    try {
        return command->run(line);
    } catch (const DbError& e) {
        err(e.message());
        return ExitCode::Failed;
    }
}

// True when the command line names a command that draws pages.
bool paints(int argc, char** argv)
{
    const Commands commands = allCommands();
    // The scan runs on the raw argv before any Qt application exists, so it cannot use
    // CommandLine. Any argument equal to the name of a painting command counts.
    for (int i = 1; i < argc; ++i)
        if (const CliCommand* command = find(commands, QString::fromLocal8Bit(argv[i])); command && command->paints())
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Painting needs Qt Gui; the offscreen platform gives it fonts without a display. Every other
    // command runs on Qt Core alone.
    std::unique_ptr<QCoreApplication> app;
    // The platform variable is set before QGuiApplication is constructed, because the platform
    // plugin is chosen when that application starts.
    if (paints(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("orvane-cli"));
    // The ExitCode value becomes the process's exit status.
    return static_cast<int>(run(QCoreApplication::arguments()));
}
