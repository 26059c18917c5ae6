/*
 * Renders one page of a quick customer query through a report template into a PDF file. run checks
 * every option before logging in, resolves the template, and checks the Print right, plus
 * Edit_OutData for entrusted customers. It then lets CustomerPager load the requested page into a
 * DataSet. ReportRenderer prepares the template over those rows and prints the pages the range
 * selects into a QPdfWriter on a QSaveFile, which is committed only when at least one page was
 * printed. Rejected input returns Usage, and write failures return Failed.
 */
#include "cli/print_customers_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/customer_pager.h"
#include "customer/customer_query.h"
#include "platform/data_set.h"
#include "platform/db_error.h"
#include "report/page_range.h"
#include "report/report_renderer.h"
#include "report/report_template.h"
#include "report/template_files.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

using CliOutput::err;
using CliOutput::out;

PrintCustomersCommand::PrintCustomersCommand()
    : m_template(QStringLiteral("template"), QStringLiteral("报表模板文件；只写文件名时在程序目录中找"), QStringLiteral("文件")),
      m_range(QStringLiteral("range"), QStringLiteral("只打印这些页，如 1-15"), QStringLiteral("页码")),
      m_scope(QStringLiteral("scope"), QStringLiteral("Y 内部客户，N 托管客户"), QStringLiteral("Y|N")),
      m_company(QStringLiteral("company"), QStringLiteral("公司名称包含"), QStringLiteral("文本")),
      m_linkman(QStringLiteral("linkman"), QStringLiteral("联系人包含"), QStringLiteral("文本")),
      m_dataType(QStringLiteral("data-type"), QStringLiteral("数据类型"), QStringLiteral("文本")),
      m_area(QStringLiteral("area"), QStringLiteral("行政区域"), QStringLiteral("文本")),
      m_level(QStringLiteral("level"), QStringLiteral("客户等级"), QStringLiteral("文本")),
      m_source(QStringLiteral("source"), QStringLiteral("客户来源"), QStringLiteral("文本")),
      m_reject(QStringLiteral("reject"), QStringLiteral("退信数据"), QStringLiteral("文本")),
      m_page(QStringLiteral("page"), QStringLiteral("页码，从 1 起"), QStringLiteral("N"), QStringLiteral("1"))
{
}

QString PrintCustomersCommand::name() const { return QStringLiteral("print-customers"); }

QStringList PrintCustomersCommand::synopsis() const
{
    return {QStringLiteral("print-customers --template 文件 --scope Y|N --user 帐号 [--password 密码]"),
            QStringLiteral("[--company 文本] [--linkman 文本] [--data-type 文本] [--area 文本] [--level 文本]"),
            QStringLiteral("[--source 文本] [--reject 是|否] [--page N] [--range 页码] 输出.pdf")};
}

QList<QCommandLineOption> PrintCustomersCommand::options() const
{
    return {m_template, m_range, m_scope, m_company, m_linkman, m_dataType, m_area, m_level, m_source, m_reject, m_page};
}

QStringList PrintCustomersCommand::arguments() const { return {QStringLiteral("输出.pdf")}; }

ExitCode PrintCustomersCommand::run(const CommandLine& line)
{
    // The scope is checked before the user, so a missing or wrong scope is reported even without
    // --user.
    const QString flag = line.value(m_scope);
    if (flag != QLatin1String("Y") && flag != QLatin1String("N")) {
        err(line.isSet(m_scope) ? QStringLiteral("--scope 只能是 Y（内部客户）或 N（托管客户），不能是“%1”").arg(flag)
                                : QStringLiteral("缺少 --scope：Y（内部客户）或 N（托管客户）"));
        return ExitCode::Usage;
    }
    if (!line.requireUser())
        return ExitCode::Usage;
    bool pageOk = false;
    // Values such as 0, -2 or 2x fail here; an absent --page reads as its default of 1.
    const int pageNo = line.value(m_page).toInt(&pageOk);
    if (!pageOk || pageNo < 1) {
        err(QStringLiteral("--page 必须是从 1 起的整数，不能是“%1”").arg(line.value(m_page)));
        return ExitCode::Usage;
    }
    PageRange range;
    // The range is parsed before login; the error text shows accepted forms such as 1-15 and
    // 1,3,5-7.
    if (!PageRange::parse(line.value(m_range), &range)) {
        err(QStringLiteral("--range 不是页码范围：“%1”（例如 1-15 或 1,3,5-7）").arg(line.value(m_range)));
        return ExitCode::Usage;
    }
    QString templatePath = line.value(m_template);
    if (templatePath.isEmpty()) {
        err(QStringLiteral("缺少 --template：报表模板文件，如 %1 或 %2").arg(TemplateFiles::envelopeName(), TemplateFiles::detailName()));
        return ExitCode::Usage;
    }
    // A bare file name means one of the templates that come with the program.
    if (!QFileInfo::exists(templatePath) && !templatePath.contains(QLatin1Char('/')))
        templatePath = TemplateFiles::locate(templatePath);
    // The window prints an empty report for a missing template; a script more likely mistyped the name.
    if (!QFileInfo::exists(templatePath)) {
        // The message names the path as it was given, not the located one.
        err(QStringLiteral("报表模板“%1”不存在").arg(QDir::toNativeSeparators(line.value(m_template))));
        return ExitCode::Usage;
    }
    QStringList positional = line.positionalArguments();
    // Removing the command's name leaves the output path first.
    positional.removeOne(name());
    const QString output = positional.value(0);

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    if (!session.requireRight(QStringLiteral("Print"), QStringLiteral("用户“%1”没有打印权限，不能打印客户资料")))
        return ExitCode::Refused;
    if (flag == QLatin1String("N")
        && !session.requireRight(QStringLiteral("Edit_OutData"),
                                 QStringLiteral("用户“%1”没有操作托管数据的权限，不能打印托管客户资料")))
        return ExitCode::Refused;

    const ReportTemplate report = ReportTemplate::loadFromFile(templatePath);

    QuickQueryInput in;
    in.companyName = line.value(m_company);
    in.linkMan = line.value(m_linkman);
    in.dataType = line.value(m_dataType);
    in.area = line.value(m_area);
    in.level = line.value(m_level);
    in.source = line.value(m_source);
    in.reject = line.value(m_reject);
    DataSet rows(session.dataModule().connection());
    CustomerPager pager(rows);
    // The filter built from the scope and the seven texts selects the customers, and pageCount
    // then tells how many pages the result spans.
    pager.run(CustomerQuery::build(flag, in));
    if (pageNo > pager.pageCount()) {
        err(QStringLiteral("第 %1 页不存在：共 %2 页").arg(pageNo).arg(pager.pageCount()));
        return ExitCode::Usage;
    }
    // A page other than the first is loaded into rows here, so the report is prepared over the
    // requested page.
    if (pageNo != 1)
        pager.loadPage(pageNo);

    // The report is prepared before the output file is opened, so a failure while preparing leaves
    // no file behind.
    const PreparedReport prepared = ReportRenderer::prepare(report, rows);
    // Written whole or not at all: a failed run leaves no half-written PDF behind.
    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly)) {
        err(QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(output), file.errorString()));
        return ExitCode::Failed;
    }
    int printed = 0;
    {
        // The writer lives in its own block so that it is destroyed, and done with the file,
        // before the file is committed or cancelled.
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Orvane"));
        pdf.setTitle(QFileInfo(templatePath).completeBaseName());
        printed = ReportRenderer::print(pdf, prepared, range);
    }
    // Example: a prepared report of 3 pages with --range 5-7 prints nothing, so the file is
    // cancelled and the run ends with Usage instead of leaving an empty PDF.
    if (printed == 0) {
        file.cancelWriting();
        err(QStringLiteral("报表共 %1 页，范围 %2 中没有可打印的页").arg(prepared.pages.size()).arg(range.text()));
        return ExitCode::Usage;
    }
    if (!file.commit()) {
        err(QStringLiteral("无法写入“%1”：%2").arg(QDir::toNativeSeparators(output), file.errorString()));
        return ExitCode::Failed;
    }
    // The customer count is that of the rows loaded for the page, not of the whole query.
    out(QStringLiteral("%1位客户，共 %2 页，已打印 %3 页到 %4")
            .arg(rows.recordCount())
            .arg(prepared.pages.size())
            .arg(printed)
            .arg(QDir::toNativeSeparators(output)));
    return ExitCode::Ok;
}
