#include "cli/show_command.h"

#include "app/browser_link.h"
#include "cli/console_ui.h"

namespace ovelin::cli {

int ShowCommand(Context& context, std::span<const std::string> arguments) {
  if (context.dde == nullptr) {
    PrintError(context, "show: no link to the browser on this system");
    return kExitUsage;
  }
  ConsoleUi console(context);
  ui::Application app(console.services());
  app.SetTitle("Ovelin");
  BrowserLink link(*context.dde, context.fs, app);
  link.ShowURL(Input(context, arguments[0]), context.settings.NetscapeProgram);
  return console.failures > 0 ? 1 : kExitOk;
}

}  // namespace ovelin::cli
