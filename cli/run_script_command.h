#pragma once

#include "cli/cli_command.h"

// run-script: the upgrade script window's "开始执行" on a file: the file read as the window reads it
// and run as one batch on the database, each statement with the window's time limit.
class RunScriptCommand final : public CliCommand {
public:
    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override { return {}; }
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;
};
