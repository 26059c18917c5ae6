#pragma once

#include "cli/cli_command.h"

// mark-returned: "导入退信客户资料" of the main window. Marks as returned mail every customer named
// in column 2 of a list workbook (rows 2 on), in both scopes.
class MarkReturnedCommand final : public CliCommand {
public:
    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override { return {}; }
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;
};
