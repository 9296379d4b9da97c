// ovelin-cli show: asks the browser to show a URL or a local file, as every
// "view" command of the windows does.
#ifndef OVELIN_CLI_SHOW_COMMAND_H_
#define OVELIN_CLI_SHOW_COMMAND_H_

#include <span>
#include <string>

#include "cli/cli_commands.h"

namespace ovelin::cli {

// show TARGET: runs ShowURL with the settings' NetscapeProgram through
// context.dde. Exit 0 when the browser was reached (or the local file does
// not exist, which ShowURL passes over quietly), 1 when it could not be.
int ShowCommand(Context& context, std::span<const std::string> arguments);

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_SHOW_COMMAND_H_
