/*
 * Runs the show command: it checks that the browser link exists, then asks BrowserLink to show one
 * target through a console-backed application, and turns the result into an exit code.
 */
#include "cli/show_command.h"

#include "app/browser_link.h"
#include "cli/console_ui.h"

namespace ovelin::cli {

int ShowCommand(Context& context, std::span<const std::string> arguments) {
  if (context.dde == nullptr) {
    PrintError(context, "show: no link to the browser on this system");
    return kExitUsage;
  }
  // arguments[0] is read without a check, so the caller must pass at least one argument.
  const std::string target = Input(context, arguments[0]);
  ConsoleUi console(context);
  ui::Application app(console.services());
  app.SetTitle("Ovelin");
  BrowserLink link(*context.dde, context.fs, app);
  switch (link.ShowURL(target, context.settings.NetscapeProgram)) {
    case BrowserLink::Shown::kShown:
      // The browser took the target, but messages the console counted as failures during the call
      // still make the run fail.
      return console.failures > 0 ? kExitNo : kExitOk;
    case BrowserLink::Shown::kNoFile:
      PrintError(context, "show: " + target +
                              " is neither a URL (http://, file://, ftp://) nor an existing file");
      return kExitNo;
    case BrowserLink::Shown::kNotProcessed:
      PrintError(context, "show: the browser did not open " + target + " (Not processed)");
      return kExitNo;
    case BrowserLink::Shown::kTooLong:
    case BrowserLink::Shown::kNoLink:
      // These two outcomes fall through to kExitNo without printing anything here.
      break;  // the link has told why
  }
  return kExitNo;
}

}  // namespace ovelin::cli
