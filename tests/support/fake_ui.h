// Fakes of the window services for tests: scripted dialog answers with a log
// of every message box, an in-memory clipboard, recorded sounds and cursor
// changes, and a hook inside "let pending messages run".
#ifndef OVELIN_TESTS_SUPPORT_FAKE_UI_H_
#define OVELIN_TESTS_SUPPORT_FAKE_UI_H_

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace ovelin::testing {

struct ShownMessage {
  std::string text;
  std::string caption;
  ui::MessageButtons buttons;
  ui::MessageIcon icon;
};

struct ShownFileDialog {
  bool save = false;
  ui::FileDialogOptions options;
};

class FakeDialogs : public ui::Dialogs {
 public:
  int MessageBox(std::string_view text, std::string_view caption, ui::MessageButtons buttons,
                 ui::MessageIcon icon) override;
  bool OpenFile(const ui::FileDialogOptions& options, ShortString* path) override;
  bool SaveFile(const ui::FileDialogOptions& options, ShortString* path) override;
  bool SelectDirectory(std::string_view start, ShortString* directory) override;

  // Answers, taken in order; a file or directory dialog with no answer left
  // is cancelled, a message box with none answers its first button.
  std::deque<std::optional<std::string>> file_answers;  // nullopt: cancel
  std::deque<std::optional<std::string>> directory_answers;
  std::deque<int> message_answers;
  // Runs when a message box is shown, before it is answered (the user
  // acting while the box asks, e.g. freeing room on a disk).
  std::function<void(const ShownMessage& message)> on_message;

  std::vector<ShownMessage> messages;
  std::vector<ShownFileDialog> file_dialogs;
  std::vector<std::string> directory_starts;

  // The texts of the message boxes shown, in order.
  std::vector<std::string> MessageTexts() const;
};

class FakeClipboard : public ui::Clipboard {
 public:
  bool HasText() override { return text.has_value(); }
  std::string Text() override { return text.value_or(""); }
  void SetText(std::string_view value) override {
    text = std::string(value);
    ++writes;
  }
  void Clear() override {
    text.reset();
    picture_only = false;
    ++clears;
  }

  std::optional<std::string> text;  // nullopt: no text (empty, or a picture only)
  bool picture_only = false;
  int writes = 0;
  int clears = 0;
};

class FakeSounds : public ui::Sounds {
 public:
  void Beep() override { played.push_back("beep"); }
  void Question() override { played.push_back("question"); }
  std::vector<std::string> played;
};

class FakeMessageLoop : public ui::MessageLoop {
 public:
  void ProcessMessages() override;
  void RunModal(ui::Form& form) override;
  void SetCursor(ui::Cursor cursor) override { cursors.push_back(cursor); }
  void Terminate() override { terminated = true; }

  // Runs inside every ProcessMessages, so a test can act in the middle of a
  // long operation (press Stop, close a window, ...).
  std::function<void()> on_process_messages;
  // Runs when a form is shown modally; it should act as the user and set the
  // form's modal result (for example by clicking OK). Without one, the modal
  // form closes with kMrCancel.
  std::function<void(ui::Form& form)> on_modal;

  int process_count = 0;
  std::vector<ui::Cursor> cursors;
  std::vector<std::string> modal_forms;
  bool terminated = false;
};

// Every fake together, with an Application over them.
class FakeUi {
 public:
  FakeUi() : app(services()) { app.SetTitle("Ovelin"); }
  FakeUi(const FakeUi&) = delete;
  FakeUi& operator=(const FakeUi&) = delete;

  ui::Services services() { return ui::Services{dialogs, clipboard, sounds, loop}; }

  FakeDialogs dialogs;
  FakeClipboard clipboard;
  FakeSounds sounds;
  FakeMessageLoop loop;
  ui::Application app;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_FAKE_UI_H_
