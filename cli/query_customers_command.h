#pragma once

#include "cli/cli_command.h"
#include "cli/customer_conditions.h"

// query-customers: the customer window's quick query, or with --advanced the advanced query, for a
// logged-in user; prints the totals and one page of codes and company names, and with --save-query
// keeps the query in the history as "保存查询条件" does; --timing adds the milliseconds spent on the
// total, page 1 and the page asked for.
class QueryCustomersCommand final : public CliCommand {
public:
    QueryCustomersCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    ExitCode run(const CommandLine& line) override;

private:
    CustomerConditions m_conditions;
    const QCommandLineOption m_page;
    const QCommandLineOption m_showSql;
    const QCommandLineOption m_saveQuery;
    const QCommandLineOption m_timing;
};
