// The window services on Qt: message boxes and file dialogs, the clipboard,
// sounds, the cursor and the message loop.
#ifndef OVELIN_PLATFORM_QT_QT_SERVICES_H_
#define OVELIN_PLATFORM_QT_QT_SERVICES_H_

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace ovelin::qt {

class Renderer;

// The file dialogs show the host's file system while the logic speaks DOS
// paths; these two turn one into the other. Host paths are bytes as the host
// file system takes them (UTF-8 on a usual system).
struct PathConverters {
  // The host path of a DOS path; nullopt when it names nothing on the host.
  std::function<std::optional<std::string>(std::string_view dos_path)> to_host;
  // The DOS path by which the logic reaches a host path. A chosen path
  // whose DOS path is longer than 255 characters is refused with a message,
  // never cut into another.
  std::function<std::string(std::string_view host_path)> to_dos;
};

// Converters that keep a path as it is, only changing its encoding between
// CP1252 and UTF-8 (a path beginning with '/' is a host path to the logic).
PathConverters PassThroughPaths();

// A filter as the logic writes it ("HTML Files|*.htm|All Files|*.*") in the
// form the Qt file dialog takes ({"HTML Files (*.htm)", "All Files (*)"}).
// Patterns separated by ';' become one list; "*.*", which means every file
// on the old platform, becomes "*".
QStringList ToQtNameFilters(std::string_view filter);

class Dialogs : public ui::Dialogs {
 public:
  explicit Dialogs(PathConverters paths = PassThroughPaths());

  int MessageBox(std::string_view text, std::string_view caption, ui::MessageButtons buttons,
                 ui::MessageIcon icon) override;
  bool OpenFile(const ui::FileDialogOptions& options, ShortString* path) override;
  bool SaveFile(const ui::FileDialogOptions& options, ShortString* path) override;
  bool SelectDirectory(std::string_view start, ShortString* directory) override;

 private:
  bool RunFileDialog(const ui::FileDialogOptions& options, bool save, ShortString* path);
  QString HostDirectory(std::string_view dos_path) const;

  PathConverters paths_;
};

// The system clipboard, text only. Where the desktop also has a primary
// selection, that is left alone: text merely selected was never copied.
class Clipboard : public ui::Clipboard {
 public:
  bool HasText() override;
  std::string Text() override;
  void SetText(std::string_view text) override;
  void Clear() override;
};

// How playing one event sound of the desktop's sound theme went.
enum class EventSoundResult {
  kPlayed,
  kNotInTheme,  // the theme has no sound of that name; another name may do
  kFailed,      // no sound service, or it refused: no name will do
};

// Plays the sound theme's event sound of the given name
// ("bell-window-system").
using EventSoundPlayer = std::function<EventSoundResult(const char* event_id)>;

// The freedesktop sound theme through libcanberra. The player holds one
// context for its life, connected on first use and again after a failure,
// so a sound service that starts later is found.
EventSoundPlayer CanberraPlayer();

// The accept sound is the theme's bell, the refuse sound its question
// dialog's sound. Where the theme has neither name, or no sound service
// runs, the plain beep of the window system sounds instead.
class Sounds : public ui::Sounds {
 public:
  Sounds();
  // For tests: the player and the beep to use.
  Sounds(EventSoundPlayer play, std::function<void()> beep);

  void Beep() override;
  void Question() override;

 private:
  // Plays the first of event_ids that the theme has, or beeps.
  void PlayFirstOf(std::initializer_list<const char*> event_ids);

  EventSoundPlayer play_;
  std::function<void()> beep_;
};

class MessageLoop : public ui::MessageLoop {
 public:
  // ProcessMessages lets the pending messages run at most once every
  // min_pass_interval_ms (0: on every call): the long operations call it
  // after every file, and a list view that grew by a line lays itself out
  // anew on each pass, which for a long list costs more than the file.
  explicit MessageLoop(int min_pass_interval_ms = 20);

  // The renderer that shows the forms run modally (none: the forms are run
  // without making their windows modal).
  void SetRenderer(Renderer* renderer) { renderer_ = renderer; }

  void ProcessMessages() override;
  bool PassDue() override;
  void RunModal(ui::Form& form) override;
  void SetCursor(ui::Cursor cursor) override;
  void Terminate() override;

  // Runs the application's loop until Terminate; returns at once when
  // Terminate has already run.
  int Run();
  // True once Terminate ran.
  bool terminated() const { return terminated_; }

 private:
  Renderer* renderer_ = nullptr;
  int min_pass_interval_ms_;
  QElapsedTimer since_pass_;
  bool hourglass_ = false;
  bool terminated_ = false;
  bool running_ = false;
};

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_QT_SERVICES_H_
