#pragma once

#include "cli/cli_command.h"

// query-customers: the customer window's quick query for a logged-in user; prints the totals and
// one page of codes and company names.
class QueryCustomersCommand final : public CliCommand {
public:
    QueryCustomersCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_scope;
    const QCommandLineOption m_company;
    const QCommandLineOption m_linkman;
    const QCommandLineOption m_dataType;
    const QCommandLineOption m_area;
    const QCommandLineOption m_level;
    const QCommandLineOption m_source;
    const QCommandLineOption m_reject;
    const QCommandLineOption m_page;
    const QCommandLineOption m_showSql;
};
