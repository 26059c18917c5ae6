#pragma once

// The exit status of orvane-cli, which scripts test.
enum class ExitCode {
    Ok = 0,
    Failed = 1,    // the database could not be reached or a statement failed
    Usage = 2,     // the command line is wrong, or asks for what does not exist
    Refused = 3,   // the login failed or the user lacks the right
};
