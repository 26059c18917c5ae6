#pragma once

#include "cli/cli_command.h"

// import-customers: the customer window's import for a logged-in user with the Import right: every
// row of a workbook laid out as the customer sheet goes into the scope, repeats skipped, and the
// counts are printed as the window shows them.
class ImportCustomersCommand final : public CliCommand {
public:
    ImportCustomersCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_scope;
};
