/*
 * Runs the error-data export from the command line. It checks the options, logs in through
 * CliSession and opens a DataSet over the SQL that AdjustLogRules builds from the three filter
 * values. AdjustLogExchange then writes those rows through a WorkbookWriter to the file named
 * after the command. The --flag value is checked against the two texts AdjustLogRules knows before
 * any connection is made, and an empty result writes no file at all.
 */
#include "cli/export_errors_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "errordata/adjust_log_exchange.h"
#include "errordata/adjust_log_rules.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"

#include <QDir>

using CliOutput::err;
using CliOutput::out;

ExportErrorsCommand::ExportErrorsCommand()
    : m_name(QStringLiteral("name"), QStringLiteral("客户名称包含的文字（% 与 _ 作通配符）"), QStringLiteral("文字")),
      m_dataType(QStringLiteral("data-type"), QStringLiteral("数据类型"), QStringLiteral("类型")),
      m_flag(QStringLiteral("flag"), QStringLiteral("是否已更正：已更正 或 末更正"), QStringLiteral("状态"))
{
}

QString ExportErrorsCommand::name() const { return QStringLiteral("export-errors"); }

QStringList ExportErrorsCommand::synopsis() const
{
    return {QStringLiteral("export-errors --user 帐号 [--password 密码] [--name 文字] [--data-type 类型]"),
            QStringLiteral("[--flag 已更正|末更正] 输出文件.xlsx")};
}

QList<QCommandLineOption> ExportErrorsCommand::options() const { return {m_name, m_dataType, m_flag}; }

QStringList ExportErrorsCommand::arguments() const { return {QStringLiteral("输出文件.xlsx")}; }

ExitCode ExportErrorsCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    // Each value is empty when its option is not given, and an empty flag passes the check below.
    const AdjustLogRules::Filter filter{line.value(m_name), line.value(m_dataType), line.value(m_flag)};
    // The window's box takes any text and ignores what it does not know; a script's typo would
    // export everything unnoticed.
    if (!filter.adjustFlag.isEmpty() && filter.adjustFlag != AdjustLogRules::correctedText()
        && filter.adjustFlag != AdjustLogRules::notCorrectedText()) {
        err(QStringLiteral("--flag 只能是“%1”或“%2”，不能是“%3”")
                .arg(AdjustLogRules::correctedText(), AdjustLogRules::notCorrectedText(), filter.adjustFlag));
        return ExitCode::Usage;
    }
    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;

    DataSet rows(session.dataModule().connection());
    rows.setSql(AdjustLogRules::filterSql(filter));
    rows.open();
    // With no rows the command still ends with Ok, but the output file is never created.
    if (rows.isEmpty()) {
        out(QStringLiteral("没有要导出的数据，没有写文件"));
        return ExitCode::Ok;
    }
    // Index 0 of the positional arguments is the command's name, so index 1 is the output path.
    const QString path = line.positionalArguments().value(1);
    WorkbookWriter writer(path);
    const qint64 written = AdjustLogExchange::write(rows, writer);
    out(AdjustLogExchange::doneText());
    out(QStringLiteral("已导出 %1 条到 %2").arg(written).arg(QDir::toNativeSeparators(path)));
    return ExitCode::Ok;
}
