#include "cli/mark_returned_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "errordata/returned_mail.h"
#include "office/workbook_reader.h"
#include "platform/db_error.h"

using CliOutput::err;
using CliOutput::out;

namespace {

void printCounts(const ReturnedMail::ListCounts& counts)
{
    out(QStringLiteral("共标记客户 %1 个（名单中 %2 行执行了标记，%3 行公司名称为空未处理）")
            .arg(counts.customers)
            .arg(counts.statements)
            .arg(counts.skipped));
}

} // namespace

QString MarkReturnedCommand::name() const { return QStringLiteral("mark-returned"); }

QStringList MarkReturnedCommand::synopsis() const
{
    return {QStringLiteral("mark-returned --user 帐号 [--password 密码] 名单文件"),
            QStringLiteral("（xlsx、xls 或 csv；第 2 行起第 2 列为公司名称）")};
}

QStringList MarkReturnedCommand::arguments() const { return {QStringLiteral("名单文件")}; }

ExitCode MarkReturnedCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;

    // A file that cannot be read ends the command before anything is marked, without the success line.
    auto reader = WorkbookReader::open(line.positionalArguments().value(1));
    ReturnedMail::ListCounts counts;
    try {
        ReturnedMail(session.dataModule().connection()).markFromList(*reader, counts);
    } catch (const DbError& e) {
        // As the window does: the message follows the loop also when a row failed, then the error.
        out(ReturnedMail::listDoneText());
        printCounts(counts);
        err(e.message());
        return ExitCode::Failed;
    }
    out(ReturnedMail::listDoneText());
    printCounts(counts);
    return ExitCode::Ok;
}
