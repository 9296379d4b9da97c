/*
 * Implements the scripted dialogs and the message loop. Each dialog call is recorded first and
 * then answered from the front of its queue. An empty queue falls back to a default: the first
 * button for message boxes, cancel for file and directory dialogs.
 */
#include "support/fake_ui.h"

namespace ovelin::testing {

namespace {

// Gives the answer of a message box when no scripted answer is left; kOkCancel yields kMrOk.
int FirstButton(ui::MessageButtons buttons) {
  switch (buttons) {
    case ui::MessageButtons::kOk:
    case ui::MessageButtons::kOkCancel:
      return ui::kMrOk;
    case ui::MessageButtons::kYesNo:
      return ui::kMrYes;
    case ui::MessageButtons::kAbort:
      return ui::kMrAbort;
    case ui::MessageButtons::kRetryQuit:
      return ui::kMrRetry;
  }
  // Reached only for a value outside the listed enumerators.
  return ui::kMrOk;
}

}  // namespace

int FakeDialogs::MessageBox(std::string_view text, std::string_view caption,
                            ui::MessageButtons buttons, ui::MessageIcon icon) {
  messages.push_back({std::string(text), std::string(caption), buttons, icon});
  // The hook runs before the queue is read, so it can push an answer that this same box then
  // returns.
  if (on_message) on_message(messages.back());
  if (message_answers.empty()) return FirstButton(buttons);
  const int answer = message_answers.front();
  message_answers.pop_front();
  return answer;
}

bool FakeDialogs::OpenFile(const ui::FileDialogOptions& options, ShortString* path) {
  // Logged even when the dialog is then cancelled; false marks an open dialog and true a save
  // dialog.
  file_dialogs.push_back({false, options});
  if (file_answers.empty()) return false;
  const auto answer = file_answers.front();
  file_answers.pop_front();
  // A nullopt entry is consumed and cancels, leaving *path untouched.
  if (!answer) return false;
  *path = *answer;
  return true;
}

bool FakeDialogs::SaveFile(const ui::FileDialogOptions& options, ShortString* path) {
  file_dialogs.push_back({true, options});
  if (file_answers.empty()) return false;
  const auto answer = file_answers.front();
  file_answers.pop_front();
  if (!answer) return false;
  *path = *answer;
  return true;
}

bool FakeDialogs::SelectDirectory(std::string_view start, ShortString* directory) {
  directory_starts.emplace_back(start);
  if (directory_answers.empty()) return false;
  const auto answer = directory_answers.front();
  directory_answers.pop_front();
  if (!answer) return false;
  *directory = *answer;
  return true;
}

std::vector<std::string> FakeDialogs::MessageTexts() const {
  std::vector<std::string> texts;
  texts.reserve(messages.size());
  for (const auto& message : messages) texts.push_back(message.text);
  return texts;
}

void FakeMessageLoop::ProcessMessages() {
  ++process_count;
  if (on_process_messages) on_process_messages();
}

void FakeMessageLoop::RunModal(ui::Form& form) {
  modal_forms.push_back(form.name());
  if (on_modal) on_modal(form);
  // Applies when on_modal is absent or sets no result, so every modal run ends with some result.
  if (form.modal_result() == ui::kMrNone) form.SetModalResult(ui::kMrCancel);
}

}  // namespace ovelin::testing
