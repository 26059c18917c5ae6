/*
 * Implements the run-script command: once a user has been named, it reads the script file through
 * UpgradeScript, logs in with CliSession, runs the whole script on the session's connection and
 * prints the upgrade window's success or failure text. A read error ends the command with Failed
 * before any login. A failed login returns that login's own exit code.
 */
#include "cli/run_script_command.h"

#include "admin/upgrade_script.h"
#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "platform/db_error.h"

using CliOutput::err;
using CliOutput::out;

QString RunScriptCommand::name() const { return QStringLiteral("run-script"); }

QStringList RunScriptCommand::synopsis() const
{
    return {QStringLiteral("run-script --user 帐号 [--password 密码] 文件"),
            QStringLiteral("（文件为 UTF-8 或 GBK 编码的 SQL 脚本；每条语句最长执行 %1 秒）").arg(UpgradeScript::TimeoutSeconds)};
}

QStringList RunScriptCommand::arguments() const { return {QStringLiteral("文件")}; }

ExitCode RunScriptCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    // The file is read before connecting: a wrong path costs no login.
    QString script;
    try {
        // The file is the positional argument at index 1, after the command's own name. When no
        // file was given, value(1) yields an empty path, and readFile reports that as a DbError
        // like any other unreadable file.
        script = UpgradeScript::readFile(line.positionalArguments().value(1));
    } catch (const DbError& e) {
        err(e.message());
        return ExitCode::Failed;
    }

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    const UpgradeScript::Result result = UpgradeScript::run(session.dataModule().connection(), script);
    // A failed run prints the window's failure text and then the error itself through out(), as
    // the window's log would, and exits Failed.
    if (!result.ok) {
        out(UpgradeScript::failureText());
        out(result.error);
        return ExitCode::Failed;
    }
    out(UpgradeScript::successText());
    return ExitCode::Ok;
}
