// Window services for runs without windows (the command-line tool,
// benchmarks): dialogs are cancelled, the clipboard is empty, sounds, the
// cursor and the message loop do nothing, and a message box answers its
// first button, except that nobody is there to retry: a retry box answers
// "Quit anyway". Derive to see the message boxes.
#ifndef OVELIN_PLATFORM_UI_SILENT_SERVICES_H_
#define OVELIN_PLATFORM_UI_SILENT_SERVICES_H_

#include <string>
#include <string_view>

#include "platform/ui/services.h"

namespace ovelin::ui {

class SilentServices : public Dialogs, public Clipboard, public Sounds, public MessageLoop {
 public:
  int MessageBox(std::string_view, std::string_view, MessageButtons buttons, MessageIcon) override {
    if (buttons == MessageButtons::kAbort) return kMrAbort;
    return buttons == MessageButtons::kRetryQuit ? kMrIgnore : kMrOk;
  }
  bool OpenFile(const FileDialogOptions&, ShortString*) override { return false; }
  bool SaveFile(const FileDialogOptions&, ShortString*) override { return false; }
  bool SelectDirectory(std::string_view, ShortString*) override { return false; }
  bool HasText() override { return false; }
  std::string Text() override { return {}; }
  void SetText(std::string_view) override {}
  void Clear() override {}
  void Beep() override {}
  void Question() override {}
  void ProcessMessages() override {}
  void RunModal(Form&) override {}
  void SetCursor(Cursor) override {}
  void Terminate() override {}

  Services services() { return Services{*this, *this, *this, *this}; }
};

}  // namespace ovelin::ui

#endif  // OVELIN_PLATFORM_UI_SILENT_SERVICES_H_
