#pragma once

#include "cli/cli_command.h"

// export-errors: the error-data window's filter and "导出". Writes the rows the filter lists to a
// new workbook in the error-data sheet layout.
class ExportErrorsCommand final : public CliCommand {
public:
    ExportErrorsCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_name;
    const QCommandLineOption m_dataType;
    const QCommandLineOption m_flag;
};
