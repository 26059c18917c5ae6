/*
 * Lists one page of customers from the quick or advanced conditions that CustomerConditions reads,
 * for a user with the Query right. After the checks and login, the conditions yield a FilterTriple
 * of query SQL, paging filter and description. CustomerPager runs it over a DataSet and loads the
 * requested page, whose code and company name are printed one per line after the total labels.
 * --save-query then records the query in the history, and --timing prints the pager's
 * measurements.
 */
#include "cli/query_customers_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "customer/query_history.h"
#include "platform/data_set.h"

using CliOutput::err;
using CliOutput::out;

QueryCustomersCommand::QueryCustomersCommand()
    : m_page(QStringLiteral("page"), QStringLiteral("页码，从 1 起"), QStringLiteral("N"), QStringLiteral("1")),
      m_showSql(QStringLiteral("show-sql"), QStringLiteral("同时显示查询语句、分页条件和查询说明")),
      m_saveQuery(QStringLiteral("save-query"), QStringLiteral("查询后把查询条件存入查询历史（同“保存查询条件”）")),
      m_timing(QStringLiteral("timing"), QStringLiteral("最后显示本程序在总数、第 1 页和所要的页上各用的毫秒数"))
{
}

QString QueryCustomersCommand::name() const { return QStringLiteral("query-customers"); }

QStringList QueryCustomersCommand::synopsis() const
{
    // The command and login options go in front of the conditions' first synopsis line, and the
    // paging and output options become a last line.
    QStringList lines = CustomerConditions::synopsis();
    lines[0] = QStringLiteral("query-customers --user 帐号 [--password 密码] ") + lines[0];
    lines << QStringLiteral("[--page N] [--show-sql] [--save-query] [--timing]");
    return lines;
}

QList<QCommandLineOption> QueryCustomersCommand::options() const
{
    return m_conditions.options() + QList<QCommandLineOption>{m_page, m_showSql, m_saveQuery, m_timing};
}

ExitCode QueryCustomersCommand::run(const CommandLine& line)
{
    // The conditions are read and checked first, because their scope is known only after this
    // call.
    if (const ExitCode code = m_conditions.read(line); code != ExitCode::Ok)
        return code;
    const QString flag = m_conditions.scope();
    if (!line.requireUser())
        return ExitCode::Usage;
    bool pageOk = false;
    const int pageNo = line.value(m_page).toInt(&pageOk);
    if (!pageOk || pageNo < 1) {
        err(QStringLiteral("--page 必须是从 1 起的整数，不能是“%1”").arg(line.value(m_page)));
        return ExitCode::Usage;
    }

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    if (!session.requireRight(QStringLiteral("Query"), QStringLiteral("用户“%1”没有数据查询权限，不能查询客户资料")))
        return ExitCode::Refused;
    // The main menu offers entrusted customers only to users who may work on them.
    if (flag == QLatin1String("N")
        && !session.requireRight(QStringLiteral("Edit_OutData"),
                                 QStringLiteral("用户“%1”没有操作托管数据的权限，不能查询托管客户资料")))
        return ExitCode::Refused;

    // The filter depends on the connection's engine, so it can only be built after login.
    const FilterTriple filter = m_conditions.filter(session.dataModule().connection().engine());
    if (line.isSet(m_showSql)) {
        out(filter.querySql);
        out(filter.pagingFilter);
        out(filter.queryDescription);
    }

    DataSet rows(session.dataModule().connection());
    CustomerPager pager(rows);
    pager.run(filter);
    // For a page beyond the end the totals are still printed, so the error can be read against the
    // page count.
    if (pageNo > pager.pageCount()) {
        out(pager.totalLabel());
        out(pager.totalPageLabel());
        err(QStringLiteral("第 %1 页不存在：共 %2 页").arg(pageNo).arg(pager.pageCount()));
        return ExitCode::Usage;
    }
    if (pageNo != 1)
        pager.loadPage(pageNo);
    out(pager.totalLabel());
    out(pager.totalPageLabel());
    out(pager.currentPageLabel());
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.setRecNo(i);
        // Each row is printed as Code, a tab, then Company_Name, read after setRecNo makes record
        // i the current one.
        out(rows.asString(QStringLiteral("Code")) + QLatin1Char('\t') + rows.asString(QStringLiteral("Company_Name")));
    }
    if (line.isSet(m_saveQuery)) {
        // The history entry is written after the rows are listed, using the pager that ran the
        // query.
        QueryHistory::WriteActionLog(session.dataModule(), pager, QueryHistory::queryAction());
        out(QStringLiteral("成功保存上一次的查询条件"));
    }
    if (line.isSet(m_timing)) {
        const CustomerPager::Timing& t = pager.timing();
        // Each time is shown with one decimal, so 12.34 prints as 12.3.
        const auto ms = [](double v) { return QString::number(v, 'f', 1); };
        out(QStringLiteral("total_ms ") + ms(t.totalMs));
        out(QStringLiteral("page1_ms ") + ms(t.page1Ms));
        out(QStringLiteral("page_ms ") + ms(t.pageMs));
    }
    return ExitCode::Ok;
}
