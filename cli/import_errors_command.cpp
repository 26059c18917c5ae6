/*
 * Imports error-data rows from a workbook after login. WorkbookReader opens the file named after
 * the command, and AdjustLogExchange reads its rows into a DataSet opened on the log's initial
 * SQL, counting each row it adds.
 */
#include "cli/import_errors_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "errordata/adjust_log_exchange.h"
#include "errordata/adjust_log_rules.h"
#include "office/workbook_reader.h"
#include "platform/data_set.h"
#include "platform/db_error.h"

using CliOutput::err;
using CliOutput::out;

QString ImportErrorsCommand::name() const { return QStringLiteral("import-errors"); }

QStringList ImportErrorsCommand::synopsis() const
{
    return {QStringLiteral("import-errors --user 帐号 [--password 密码] 文件"),
            QStringLiteral("（xlsx、xls 或 csv；列：数据类型、客户编号、客户名称、错误内容，第 2 行起）")};
}

QStringList ImportErrorsCommand::arguments() const { return {QStringLiteral("文件")}; }

ExitCode ImportErrorsCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;

    auto reader = WorkbookReader::open(line.positionalArguments().value(1));
    DataSet target(session.dataModule().connection());
    // The condition 1>1 is never true, so the set opens with the log's columns but no rows, ready
    // to take the imported ones.
    target.setSql(AdjustLogRules::initialSql() + QStringLiteral(" where 1>1"));
    target.open();
    qint64 count = 0;
    try {
        AdjustLogExchange::read(*reader, target, count);
    } catch (const DbError& e) {
        // The rows before the failing one stay, and their count is told first, as in the window.
        out(AdjustLogExchange::countText(count));
        // Catching the error here, instead of letting main report it, lets the count line come out
        // before the message; the exit code is still Failed.
        err(e.message());
        return ExitCode::Failed;
    }
    out(AdjustLogExchange::countText(count));
    return ExitCode::Ok;
}
