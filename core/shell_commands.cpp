/*
 * Holds the one process-wide ShellCommands pointer, which setShellCommands swaps and shellCommands
 * reads.
 */
#include "core/shell_commands.h"

#include <utility>

namespace {
ShellCommands* g_commands = nullptr;
}

ShellCommands* setShellCommands(ShellCommands* commands) { return std::exchange(g_commands, commands); }
ShellCommands* shellCommands() { return g_commands; }
