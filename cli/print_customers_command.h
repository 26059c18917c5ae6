#pragma once

#include "cli/cli_command.h"

// print-customers: the customer window's print commands for a logged-in user with the Print right;
// prepares a template over one page of a quick query and writes the pages to a PDF file.
class PrintCustomersCommand final : public CliCommand {
public:
    PrintCustomersCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    QStringList arguments() const override;
    bool paints() const override { return true; }
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_template;
    const QCommandLineOption m_range;
    const QCommandLineOption m_scope;
    const QCommandLineOption m_company;
    const QCommandLineOption m_linkman;
    const QCommandLineOption m_dataType;
    const QCommandLineOption m_area;
    const QCommandLineOption m_level;
    const QCommandLineOption m_source;
    const QCommandLineOption m_reject;
    const QCommandLineOption m_page;
};
