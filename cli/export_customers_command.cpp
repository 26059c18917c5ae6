/*
 * Exports the customers that match the query conditions to an .xlsx workbook. run() validates the
 * conditions, the user and the target before connecting, then logs in, checks the export right
 * and, for entrusted customers, the right to work on them. CustomerPager runs the filter, and its
 * total carries the SQL that CustomerExport writes through a WorkbookWriter. The workbook is
 * written under a temporary name and renamed over the target, and the query history records the
 * export.
 */
#include "cli/export_customers_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/customer_export.h"
#include "customer/customer_pager.h"
#include "customer/query_history.h"
#include "office/workbook_writer.h"
#include "platform/data_set.h"
#include "platform/db_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using CliOutput::err;
using CliOutput::out;

QString ExportCustomersCommand::name() const { return QStringLiteral("export-customers"); }

QStringList ExportCustomersCommand::synopsis() const
{
    QStringList lines = CustomerConditions::synopsis();
    // Puts the command and login options in front of the first line of the shared conditions'
    // usage.
    lines[0] = QStringLiteral("export-customers --user 帐号 [--password 密码] ") + lines[0];
    lines << QStringLiteral("输出.xlsx");
    return lines;
}

QList<QCommandLineOption> ExportCustomersCommand::options() const { return m_conditions.options(); }

QStringList ExportCustomersCommand::arguments() const { return {QStringLiteral("输出.xlsx")}; }

ExitCode ExportCustomersCommand::run(const CommandLine& line)
{
    if (const ExitCode code = m_conditions.read(line); code != ExitCode::Ok)
        return code;
    if (!line.requireUser())
        return ExitCode::Usage;
    QStringList positional = line.positionalArguments();
    // Drops the command's name from the arguments so that index 0 is the output path.
    positional.removeOne(name());
    const QString output = positional.value(0);
    const QFileInfo target(output);
    if (target.isDir()) {
        err(QStringLiteral("“%1”是文件夹，请给出要写入的 .xlsx 文件").arg(QDir::toNativeSeparators(output)));
        return ExitCode::Usage;
    }
    // Refused before login, so a wrong folder never opens a connection.
    if (!target.absoluteDir().exists()) {
        err(QStringLiteral("文件夹“%1”不存在").arg(QDir::toNativeSeparators(target.absolutePath())));
        return ExitCode::Usage;
    }

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    if (!session.requireRight(QStringLiteral("Export"), QStringLiteral("用户“%1”没有导出权限，不能导出客户资料")))
        return ExitCode::Refused;
    // The main menu offers entrusted customers only to users who may work on them.
    if (m_conditions.scope() == QLatin1String("N")
        && !session.requireRight(QStringLiteral("Edit_OutData"),
                                 QStringLiteral("用户“%1”没有操作托管数据的权限，不能导出托管客户资料")))
        return ExitCode::Refused;

    DataModule& dm = session.dataModule();
    DataSet page(dm.connection());
    CustomerPager pager(page);
    // The filter is built for the connected engine, which matters only for the advanced form.
    pager.run(m_conditions.filter(dm.connection().engine()));
    const QueryTotal& last = pager.total();
    out(pager.totalLabel());

    // As in the window: no rows, no workbook; the history row is written all the same.
    if (last.recordCount == 0) {
        out(QStringLiteral("没有要导出的数据，未写文件"));
        QueryHistory::WriteActionLog(dm, pager, QueryHistory::exportAction());
        return ExitCode::Ok;
    }
    // Above CustomerExport::maxRows(), the run ends with Failed and writes no file.
    if (last.recordCount > CustomerExport::maxRows()) {
        err(CustomerExport::tooManyRowsText(last.recordCount));
        return ExitCode::Failed;
    }

    // Written beside the target under another name and put in its place only when complete, so a
    // failed run leaves an earlier file of that name as it was.
    const QString finalPath = target.absoluteFilePath();
    // For example, out.xlsx written by process 4242 goes to out.xlsx.4242.part first, so two runs
    // on the same target write different part files.
    const QString partPath = finalPath + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    qint64 written = 0;
    {
        // The block ends the writer's lifetime before the part file is removed or renamed.
        WorkbookWriter writer(partPath);
        written = CustomerExport(dm.connection()).write(last.querySql, writer);
    }
    // The old file is removed first; if that fails, the part file is discarded and the target
    // stays as it was.
    if (QFileInfo::exists(finalPath) && !QFile::remove(finalPath)) {
        QFile::remove(partPath);
        err(QStringLiteral("无法替换“%1”").arg(QDir::toNativeSeparators(finalPath)));
        return ExitCode::Failed;
    }
    if (!QFile::rename(partPath, finalPath)) {
        QFile::remove(partPath);
        err(QStringLiteral("无法写入“%1”").arg(QDir::toNativeSeparators(finalPath)));
        return ExitCode::Failed;
    }
    out(QStringLiteral("已导出 %1 条").arg(written));
    out(CustomerExport::doneText());
    out(QStringLiteral("文件保存在：") + QDir::toNativeSeparators(finalPath));
    // Logged only after a successful rename, as in the empty case above.
    QueryHistory::WriteActionLog(dm, pager, QueryHistory::exportAction());
    return ExitCode::Ok;
}
