// ovelin-cli rebuild: one run of the rebuild engine from the command line.
#ifndef OVELIN_CLI_REBUILD_COMMAND_H_
#define OVELIN_CLI_REBUILD_COMMAND_H_

#include <span>
#include <string>

#include "cli/cli_commands.h"

namespace ovelin::cli {

// rebuild DOC -o OUT [--url URL] [--link-local] [--no-convert-links]
// Rebuilds DOC into OUT as the program's Open... and Copy... do, with the
// settings of "OVELIN.INI" unless an option overrides one (--url stands for
// the document URL the found window would show), but without showing the
// result. Prints the image links lines in the window's order; the messages
// the program would show go to standard error. kExitNo when the run failed.
int RebuildCommand(Context& context, std::span<const std::string> arguments);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_REBUILD_COMMAND_H_
