#pragma once

#include "cli/cli_command.h"
#include "cli/customer_conditions.h"

// export-customers: the customer window's export for a logged-in user with the Export right. Runs the
// quick query (or with --advanced the advanced query) and writes every matching customer into the
// customer sheet of a new workbook, then keeps the history row "导出" as the window's click does.
class ExportCustomersCommand final : public CliCommand {
public:
    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;

private:
    CustomerConditions m_conditions;
};
