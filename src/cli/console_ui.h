// The window services of a command-line run: message boxes become lines on
// standard error; dialogs are cancelled, the clipboard is empty, sounds and
// the message loop do nothing.
#ifndef OVELIN_CLI_CONSOLE_UI_H_
#define OVELIN_CLI_CONSOLE_UI_H_

#include <string>
#include <string_view>

#include "cli/cli_commands.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "rebuild/block_rewriter.h"

namespace ovelin::cli {

class ConsoleUi : public ui::Dialogs,
                  public ui::Clipboard,
                  public ui::Sounds,
                  public ui::MessageLoop {
 public:
  explicit ConsoleUi(const Context& context) : context_(context) {}

  int MessageBox(std::string_view text, std::string_view, ui::MessageButtons buttons,
                 ui::MessageIcon) override {
    PrintError(context_, text);
    // The size warning lets the run go on; every other message of a run
    // tells of a failure.
    if (text != kBufferTooSmallMessage) ++failures;
    return buttons == ui::MessageButtons::kAbort ? ui::kMrAbort : ui::kMrOk;
  }
  bool OpenFile(const ui::FileDialogOptions&, ShortString*) override { return false; }
  bool SaveFile(const ui::FileDialogOptions&, ShortString*) override { return false; }
  bool SelectDirectory(std::string_view, ShortString*) override { return false; }
  bool HasText() override { return false; }
  std::string Text() override { return {}; }
  void SetText(std::string_view) override {}
  void Clear() override {}
  void Beep() override {}
  void Question() override {}
  void ProcessMessages() override {}
  void RunModal(ui::Form&) override {}
  void SetCursor(ui::Cursor) override {}
  void Terminate() override {}

  ui::Services services() { return ui::Services{*this, *this, *this, *this}; }
  int failures = 0;

 private:
  const Context& context_;
};

}  // namespace ovelin::cli

#endif  // OVELIN_CLI_CONSOLE_UI_H_
