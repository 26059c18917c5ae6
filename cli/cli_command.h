#pragma once

#include "cli/exit_code.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

class CommandLine;

// One command of orvane-cli, the twin of a window's command. main() picks it by name, parses the
// command line with the common options and the command's own, and runs it.
class CliCommand {
public:
    virtual ~CliCommand() = default;

    // The name that selects the command: "query-customers".
    virtual QString name() const = 0;
    // The usage after "orvane-cli [--ini 文件] ": the first line starts with the name, further lines
    // continue it.
    virtual QStringList synopsis() const = 0;
    // The command's own options; --ini, --user, --password and --help come with CommandLine.
    virtual QList<QCommandLineOption> options() const = 0;
    // The names of the arguments that follow the command's name, for the usage; none by default.
    virtual QStringList arguments() const { return {}; }
    // True when the last argument may be given more than once (at least once).
    virtual bool lastArgumentRepeats() const { return false; }
    // True when the command draws pages (fonts, painter): the program then starts Qt Gui on the
    // offscreen platform, which needs no display.
    virtual bool paints() const { return false; }
    // A DbError that leaves run() is written to standard error and ends the program with Failed.
    virtual ExitCode run(const CommandLine& line) = 0;
};
