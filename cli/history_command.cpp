/*
 * Lists or deletes query-history entries for a logged-in user who holds the Action_Log right. The
 * --delete id is checked before logging in, so a malformed id fails with a usage error without
 * touching the database. After login, QueryHistory either removes that one entry or yields all
 * entries, which are printed one per line as tab-separated fields.
 */
#include "cli/history_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "customer/query_history.h"

using CliOutput::err;
using CliOutput::out;

namespace {

// A field of a tab-separated line: tabs and line breaks in it become blanks.
QString field(QString text)
{
    // Replacing these characters keeps each entry on one output line, with its six columns in
    // place for scripts that split on tabs.
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

} // namespace

HistoryCommand::HistoryCommand()
    : m_delete(QStringLiteral("delete"), QStringLiteral("删除这一条查询历史"), QStringLiteral("编号"))
{
}

QString HistoryCommand::name() const { return QStringLiteral("history"); }

QStringList HistoryCommand::synopsis() const
{
    return {QStringLiteral("history --user 帐号 [--password 密码] [--delete 编号]"),
            QStringLiteral("（每行：编号、用户编号、操作类型、操作时间、记录数、过滤条件，以制表符分隔）")};
}

QList<QCommandLineOption> HistoryCommand::options() const { return {m_delete}; }

ExitCode HistoryCommand::run(const CommandLine& line)
{
    if (!line.requireUser())
        return ExitCode::Usage;
    qint64 id = 0;
    if (line.isSet(m_delete)) {
        bool ok = false;
        id = line.value(m_delete).toLongLong(&ok);
        // Zero and negative numbers are refused as well as non-numbers, so from here on id is at
        // least 1.
        if (!ok || id < 1) {
            err(QStringLiteral("--delete 必须是查询历史的编号（正整数），不能是“%1”").arg(line.value(m_delete)));
            return ExitCode::Usage;
        }
    }

    CliSession session;
    if (const ExitCode code = session.login(line); code != ExitCode::Ok)
        return code;
    if (!session.requireRight(QStringLiteral("Action_Log"), QStringLiteral("用户“%1”没有查看操作日志的权限")))
        return ExitCode::Refused;

    QueryHistory history(session.dataModule().connection());
    if (line.isSet(m_delete)) {
        // A false return is reported as there being no entry with that id, and it ends with a
        // usage error.
        if (!history.remove(id)) {
            err(QStringLiteral("没有编号为 %1 的查询历史").arg(id));
            return ExitCode::Usage;
        }
        out(QStringLiteral("已删除编号为 %1 的查询历史").arg(id));
        return ExitCode::Ok;
    }
    for (const QueryHistory::Entry& e : history.entries())
        out(QStringList{QString::number(e.id), field(e.userCode), field(e.action), e.dateTime,
                        QString::number(e.recordCount), field(e.description)}
                .join(QLatin1Char('\t')));
    return ExitCode::Ok;
}
