#include "cli/import_customers_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/customer_import.h"
#include "office/workbook_reader.h"
#include "platform/db_error.h"

using CliOutput::err;
using CliOutput::out;

namespace {

// The window's counts message, its carriage return made a line break for the terminal.
void printCounts(const CustomerImport::Counts& counts)
{
    for (const QString& part : CustomerImport::countsText(counts).split(QLatin1Char('\r')))
        out(part);
}

} // namespace

ImportCustomersCommand::ImportCustomersCommand()
    : m_scope(QStringLiteral("scope"), QStringLiteral("Y 内部客户，N 托管客户"), QStringLiteral("Y|N"))
{
}

QString ImportCustomersCommand::name() const { return QStringLiteral("import-customers"); }

QStringList ImportCustomersCommand::synopsis() const
{
    return {QStringLiteral("import-customers --user 帐号 [--password 密码] --scope Y|N 文件"),
            QStringLiteral("（文件：.xlsx、.xls 或 .csv，第一张工作表的第 2 行起，各列同导出的客户资料表）")};
}

QList<QCommandLineOption> ImportCustomersCommand::options() const { return {m_scope}; }

QStringList ImportCustomersCommand::arguments() const { return {QStringLiteral("文件")}; }

ExitCode ImportCustomersCommand::run(const CommandLine& line)
{
    const QString scope = line.value(m_scope);
    if (scope != QLatin1String("Y") && scope != QLatin1String("N")) {
        err(line.isSet(m_scope) ? QStringLiteral("--scope 只能是 Y（内部客户）或 N（托管客户），不能是“%1”").arg(scope)
                                : QStringLiteral("缺少 --scope：Y（内部客户）或 N（托管客户）"));
        return ExitCode::Usage;
    }
    if (!line.requireUser())
        return ExitCode::Usage;
    QStringList positional = line.positionalArguments();
    positional.removeOne(name());
    const QString path = positional.value(0);

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    if (!session.requireRight(QStringLiteral("Import"), QStringLiteral("用户“%1”没有导入权限，不能导入客户资料")))
        return ExitCode::Refused;
    // The window imports only into the scope it shows, and entrusted customers only to users who may work on them.
    if (scope == QLatin1String("N")
        && !session.requireRight(QStringLiteral("Edit_OutData"),
                                 QStringLiteral("用户“%1”没有操作托管数据的权限，不能导入托管客户资料")))
        return ExitCode::Refused;

    // A file that cannot be read ends the command before any row, without counts (as in the window).
    const std::unique_ptr<WorkbookReader> reader = WorkbookReader::open(path);
    CustomerImport::Counts counts;
    bool stoppedAtEmptyType = false;
    try {
        stoppedAtEmptyType = CustomerImport(session.dataModule()).run(*reader, scope, counts);
    } catch (const DbError&) {
        // The counts reached, then the error (main writes it): the rows counted stay stored.
        printCounts(counts);
        throw;
    }
    if (stoppedAtEmptyType)
        out(CustomerImport::emptyDataTypeText());
    printCounts(counts);
    return ExitCode::Ok;
}
