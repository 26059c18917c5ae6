#pragma once

#include "cli/exit_code.h"

#include <QString>
#include <memory>

class CommandLine;
class DataModule;

// A command's way into the database: the data module read from --ini, installed as the process's
// data module while the session lasts (the rules reach it through DM_Init()), and the login of
// --user with --password.
class CliSession {
public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Connects and checks the login; Ok, or the exit status after the reason was written.
    ExitCode login(const CommandLine& line);
    // True when the logged-in user holds the right (a Pub_User column). Otherwise writes refusal,
    // whose %1 becomes the user's code, and returns false.
    bool requireRight(const QString& right, const QString& refusal);

    DataModule& dataModule() { return *m_module; }

private:
    std::unique_ptr<DataModule> m_module;
    DataModule* m_previous = nullptr;
};
