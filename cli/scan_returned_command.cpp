/*
 * Implements scan-returned: after login, each customer code given after the command is handled as
 * one scan through ReturnedMail. A found customer gets its found line printed, is marked and then
 * gets the marked line. Empty or unknown codes are reported on err() and skipped instead of ending
 * the loop, so every code is tried. The exit code is Failed when at least one code was empty or
 * not found.
 */
#include "cli/scan_returned_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "errordata/returned_mail.h"

using CliOutput::err;
using CliOutput::out;

QString ScanReturnedCommand::name() const { return QStringLiteral("scan-returned"); }

QStringList ScanReturnedCommand::synopsis() const
{
    return {QStringLiteral("scan-returned --user 帐号 [--password 密码] 客户编号..."),
            QStringLiteral("（每个编号如扫描一次；有编号查不到时，试完全部编号后以状态 1 结束）")};
}

QStringList ScanReturnedCommand::arguments() const { return {QStringLiteral("客户编号...")}; }

ExitCode ScanReturnedCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;

    ReturnedMail mail(session.dataModule().connection());
    bool allFound = true;
    // mid(1) drops the command name, leaving only the codes in the order given. A code given twice
    // is looked up and marked twice.
    for (const QString& code : line.positionalArguments().mid(1)) {
        if (code.isEmpty()) {
            err(ReturnedMail::emptyInputText());
            allFound = false;
            continue;
        }
        const std::optional<ReturnedMail::Found> found = mail.lookup(code);
        if (!found) {
            err(ReturnedMail::notFoundText() + QStringLiteral("：") + code);
            allFound = false;
            continue;
        }
        out(ReturnedMail::foundLine(*found));
        // The customer is marked only after its found line has been printed, so the log shows
        // which customer a following marked line belongs to.
        mail.mark(*found);
        out(ReturnedMail::markedLine());
    }
    return allFound ? ExitCode::Ok : ExitCode::Failed;
}
