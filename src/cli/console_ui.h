// The window services of a command-line run: message boxes become lines on
// standard error; everything else is silent.
#ifndef OVELIN_CLI_CONSOLE_UI_H_
#define OVELIN_CLI_CONSOLE_UI_H_

#include <string>
#include <string_view>

#include "cli/cli_commands.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "platform/ui/silent_services.h"
#include "rebuild/block_rewriter.h"

namespace ovelin::cli {

class ConsoleUi : public ui::SilentServices {
 public:
  explicit ConsoleUi(const Context& context) : context_(context) {}

  int MessageBox(std::string_view text, std::string_view caption, ui::MessageButtons buttons,
                 ui::MessageIcon icon) override {
    PrintError(context_, text);
    // The size warning lets the run go on; every other message of a run
    // tells of a failure.
    if (text != kBufferTooSmallMessage) ++failures;
    return SilentServices::MessageBox(text, caption, buttons, icon);
  }

  int failures = 0;

 private:
  const Context& context_;
};

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_CONSOLE_UI_H_
