/*
 * Wraps QCommandLineParser. The constructor registers the four shared options, and commands add
 * theirs through addOptions(), which drops any option that shares a name with one already known.
 * parse() must run before the value getters report anything.
 */
#include "cli/command_line.h"

#include "cli/cli_output.h"

#include <algorithm>

CommandLine::CommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("显示用法")),
      m_ini(QStringLiteral("ini"), QStringLiteral("Account.Ini 的路径（默认为程序目录中的那一个，没有时为 ~/.config/orvane/Account.Ini）"), QStringLiteral("文件")),
      m_user(QStringLiteral("user"), QStringLiteral("登录帐号"), QStringLiteral("帐号")),
      m_password(QStringLiteral("password"), QStringLiteral("登录密码"), QStringLiteral("密码"))
{
    // Lets one dash introduce a long name, so -ini reads as --ini rather than as the letters i, n,
    // i.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    addOptions({m_help, m_ini, m_user, m_password});
}

void CommandLine::addOptions(const QList<QCommandLineOption>& options)
{
    for (const QCommandLineOption& option : options) {
        // The parser warns on standard error about a name it already has.
        const QStringList names = option.names();
        // One known name is enough to skip the whole option, so its other names are not registered
        // either.
        if (std::any_of(names.begin(), names.end(), [this](const QString& n) { return m_names.contains(n); }))
            continue;
        m_parser.addOption(option);
        for (const QString& n : names)
            m_names.insert(n);
    }
}

bool CommandLine::parse(const QStringList& arguments) { return m_parser.parse(arguments); }

bool CommandLine::requireUser() const
{
    // An empty value, as in --user "", is refused like a missing option.
    if (m_parser.isSet(m_user) && !user().isEmpty())
        return true;
    CliOutput::err(QStringLiteral("缺少 --user：登录帐号"));
    return false;
}
