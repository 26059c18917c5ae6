#pragma once

#include "cli/cli_command.h"

// history: the query history window for a user who may view the operation logs: prints every
// saved query and export, one per line, or deletes one of them by its id.
class HistoryCommand final : public CliCommand {
public:
    HistoryCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_delete;
};
