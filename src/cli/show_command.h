// ovelin-cli show: asks the browser to show a URL or a local file, as every
// "view" command of the windows does.
#ifndef OVELIN_CLI_SHOW_COMMAND_H_
#define OVELIN_CLI_SHOW_COMMAND_H_

#include <span>
#include <string>

#include "cli/cli_commands.h"

namespace ovelin::cli {

// show TARGET: runs ShowURL with the settings' NetscapeProgram through
// context.dde, whose browser is the one of the tool's root. Exit 0 when the
// browser took the target; 1, with a message, when the target is neither a
// URL of a scheme the link accepts nor an existing file, when the browser
// could not be reached, or when it answered "Not processed".
int ShowCommand(Context& context, std::span<const std::string> arguments);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_SHOW_COMMAND_H_
