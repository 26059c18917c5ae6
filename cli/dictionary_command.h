#pragma once

#include "cli/cli_command.h"

// dictionary: the dictionary editor for one of the seven pick-list tables: lists its entries, or
// adds, renames or deletes one through the editor's rules. Anyone who can log in may do so.
class DictionaryCommand final : public CliCommand {
public:
    DictionaryCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    QStringList arguments() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_add;
    const QCommandLineOption m_edit;
    const QCommandLineOption m_delete;
    const QCommandLineOption m_entryName;
};
