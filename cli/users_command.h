#pragma once

#include "cli/cli_command.h"

// users: user management for the built-in administrator. Lists the users, or adds, changes or
// deletes one through the same rules as the user window (save checks, protection of "Admin").
class UsersCommand final : public CliCommand {
public:
    UsersCommand();

    QString name() const override;
    QStringList synopsis() const override;
    QList<QCommandLineOption> options() const override;
    ExitCode run(const CommandLine& line) override;

private:
    const QCommandLineOption m_add;
    const QCommandLineOption m_edit;
    const QCommandLineOption m_delete;
    const QCommandLineOption m_userName;
    const QCommandLineOption m_set;
    const QCommandLineOption m_grant;
    const QCommandLineOption m_revoke;
};
