#include "cli/query_customers_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "platform/data_set.h"

using CliOutput::err;
using CliOutput::out;

QueryCustomersCommand::QueryCustomersCommand()
    : m_scope(QStringLiteral("scope"), QStringLiteral("Y 内部客户，N 托管客户"), QStringLiteral("Y|N")),
      m_company(QStringLiteral("company"), QStringLiteral("公司名称包含"), QStringLiteral("文本")),
      m_linkman(QStringLiteral("linkman"), QStringLiteral("联系人包含"), QStringLiteral("文本")),
      m_dataType(QStringLiteral("data-type"), QStringLiteral("数据类型"), QStringLiteral("文本")),
      m_area(QStringLiteral("area"), QStringLiteral("行政区域"), QStringLiteral("文本")),
      m_level(QStringLiteral("level"), QStringLiteral("客户等级"), QStringLiteral("文本")),
      m_source(QStringLiteral("source"), QStringLiteral("客户来源"), QStringLiteral("文本")),
      m_reject(QStringLiteral("reject"), QStringLiteral("退信数据"), QStringLiteral("文本")),
      m_page(QStringLiteral("page"), QStringLiteral("页码，从 1 起"), QStringLiteral("N"), QStringLiteral("1")),
      m_showSql(QStringLiteral("show-sql"), QStringLiteral("同时显示查询语句、分页条件和查询说明"))
{
}

QString QueryCustomersCommand::name() const { return QStringLiteral("query-customers"); }

QStringList QueryCustomersCommand::synopsis() const
{
    return {QStringLiteral("query-customers --scope Y|N --user 帐号 [--password 密码]"),
            QStringLiteral("[--company 文本] [--linkman 文本] [--data-type 文本] [--area 文本] [--level 文本]"),
            QStringLiteral("[--source 文本] [--reject 是|否] [--page N] [--show-sql]")};
}

QList<QCommandLineOption> QueryCustomersCommand::options() const
{
    return {m_scope, m_company, m_linkman, m_dataType, m_area, m_level, m_source, m_reject, m_page, m_showSql};
}

ExitCode QueryCustomersCommand::run(const CommandLine& line)
{
    const QString flag = line.value(m_scope);
    if (flag != QLatin1String("Y") && flag != QLatin1String("N")) {
        err(line.isSet(m_scope) ? QStringLiteral("--scope 只能是 Y（内部客户）或 N（托管客户），不能是“%1”").arg(flag)
                                : QStringLiteral("缺少 --scope：Y（内部客户）或 N（托管客户）"));
        return ExitCode::Usage;
    }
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

    QuickQueryInput in;
    in.companyName = line.value(m_company);
    in.linkMan = line.value(m_linkman);
    in.dataType = line.value(m_dataType);
    in.area = line.value(m_area);
    in.level = line.value(m_level);
    in.source = line.value(m_source);
    in.reject = line.value(m_reject);
    const FilterTriple filter = CustomerQuery::build(flag, in);
    if (line.isSet(m_showSql)) {
        out(filter.querySql);
        out(filter.pagingFilter);
        out(filter.queryDescription);
    }

    DataSet rows(session.dataModule().connection());
    CustomerPager pager(rows);
    pager.run(filter);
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
        out(rows.asString(QStringLiteral("Code")) + QLatin1Char('\t') + rows.asString(QStringLiteral("Company_Name")));
    }
    return ExitCode::Ok;
}
