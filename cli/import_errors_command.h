#pragma once

#include "cli/cli_command.h"

// import-errors: the error-data window's "导入". Adds rows 2 to N of a workbook in the error-data
// sheet layout to the log, not corrected and created now.
class ImportErrorsCommand final : public CliCommand {
public:
    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override { return {}; }
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;
};
