/*
 * Opens the database for one command. login() builds a data module from the --ini path, installs
 * it process-wide while keeping the previous one, then checks the schema and the credentials.
 * requireRight() checks one right of the logged-in user, and the destructor reinstalls the earlier
 * module.
 */
#include "cli/cli_session.h"

#include "cli/cli_output.h"
#include "cli/command_line.h"
#include "core/data_module.h"
#include "db/schema_check.h"

CliSession::CliSession() = default;

CliSession::~CliSession()
{
    // m_module exists only once login() has run, and it stays installed even when login failed, so
    // this restores the earlier module in both cases.
    if (m_module)
        setDataModule(m_previous);
}

ExitCode CliSession::login(const CommandLine& line)
{
    m_module = std::make_unique<DataModule>(line.iniPath());
    m_previous = setDataModule(m_module.get());
    if (const QString problem = SchemaCheck::openFor(*m_module); !problem.isEmpty()) {
        CliOutput::err(problem);
        return ExitCode::Failed;
    }
    if (!m_module->CheckLogin(line.user(), line.password())) {
        CliOutput::err(QStringLiteral("登录失败：帐号“%1”不存在或密码输入不正确").arg(line.user()));
        return ExitCode::Refused;
    }
    return ExitCode::Ok;
}

bool CliSession::requireRight(const QString& right, const QString& refusal)
{
    // Dereferences m_module, so call this only after login() has returned Ok.
    if (m_module->userRight(right))
        return true;
    CliOutput::err(refusal.arg(m_module->CurrentUserCode));
    return false;
}
