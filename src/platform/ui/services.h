// The services of the old platform that windows call besides their controls:
// message boxes and dialogs, the clipboard, sounds, the cursor and the message
// loop. Each is a small interface; platform/qt implements them for real and
// platform/fake for tests.
#ifndef OVELIN_PLATFORM_UI_SERVICES_H_
#define OVELIN_PLATFORM_UI_SERVICES_H_

#include <string_view>

#include "platform/text.h"

namespace ovelin::ui {

class Form;

// Results of modal forms and message boxes, with the old platform's values.
enum ModalResult : int {
  kMrNone = 0,
  kMrOk = 1,
  kMrCancel = 2,
  kMrAbort = 3,
  kMrRetry = 4,
  kMrIgnore = 5,
  kMrYes = 6,
  kMrNo = 7,
};

// kRetryQuit: "Retry" (kMrRetry) and "Quit anyway" (kMrIgnore); a box closed
// without a button answers kMrRetry, which loses nothing.
enum class MessageButtons { kOk, kOkCancel, kYesNo, kAbort, kRetryQuit };
enum class MessageIcon { kNone, kInformation, kWarning, kError, kQuestion };

struct FileDialogOptions {
  ShortString title;        // empty: the platform's own title
  ShortString filter;       // "HTML Files|*.htm|All Files|*.*"
  ShortString initial_dir;  // a DOS path; empty: the current directory
  ShortString file_name;    // proposed file name
  ShortString default_ext;  // without the dot; empty: a name is used as typed
  bool path_must_exist = false;
  bool file_must_exist = false;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal message box; text and caption are CP1252, '\r' breaks lines.
  // Returns the ModalResult of the button pressed.
  virtual int MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons,
                         MessageIcon icon) = 0;
  // Modal file dialogs; true and *path (a DOS path) when the user confirms.
  virtual bool OpenFile(const FileDialogOptions& options, ShortString* path) = 0;
  virtual bool SaveFile(const FileDialogOptions& options, ShortString* path) = 0;
  // The directory selection dialog, starting at start (empty: the current
  // directory); true and *directory (a DOS path) when the user confirms.
  virtual bool SelectDirectory(std::string_view start, ShortString* directory) = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual bool HasText() = 0;
  // The clipboard's text as CP1252; empty when it holds none.
  virtual std::string Text() = 0;
  // Replaces the whole clipboard with text.
  virtual void SetText(std::string_view text) = 0;
  // Empties the clipboard, all formats.
  virtual void Clear() = 0;
};

class Sounds {
 public:
  virtual ~Sounds() = default;
  virtual void Beep() = 0;      // the system's default beep
  virtual void Question() = 0;  // the sound of a question message box
};

enum class Cursor { kNormal, kHourglass };

class MessageLoop {
 public:
  virtual ~MessageLoop() = default;
  // Lets every pending window message run (repaints, clicks, keys, timers),
  // then returns.
  virtual void ProcessMessages() = 0;
  // False when ProcessMessages would return at once without letting anything
  // run (a loop that runs its passes at most so often): what is shown only
  // on the screen may then wait for the next pass.
  virtual bool PassDue() { return true; }
  // Runs form modally: returns when form.modal_result() is set or the form
  // was hidden. The form is already shown when this is called.
  virtual void RunModal(Form& form) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // Ends the application's message loop.
  virtual void Terminate() = 0;
};

// The services a window reaches, bundled.
struct Services {
  Dialogs& dialogs;
  Clipboard& clipboard;
  Sounds& sounds;
  MessageLoop& loop;
};

}  // namespace ovelin::ui

#endif  // OVELIN_PLATFORM_UI_SERVICES_H_
