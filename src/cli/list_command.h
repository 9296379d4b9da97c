// ovelin-cli list: the cache listing of the search dialog, for scripts. Prints
// the found-list lines oldest first on standard output and the panel texts on
// standard error.
#ifndef OVELIN_CLI_LIST_COMMAND_H_
#define OVELIN_CLI_LIST_COMMAND_H_

#include <span>
#include <string>

#include "cli/cli_commands.h"
#include "platform/clock.h"

namespace ovelin::cli {

// list [--dir DIR] [--since S] [--before B] [--text T] [--case]. DIR defaults
// to the cache directory, S to "creation" and B to "now"; S and B take the
// search dialog's presets, with today from clock. Exit status 0 when at least
// one line was listed, kExitNo when none, kExitUsage for bad arguments.
int ListCommand(Context& context, std::span<const std::string> arguments, const Clock& clock);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_LIST_COMMAND_H_
