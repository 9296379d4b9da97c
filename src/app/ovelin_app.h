// The application object: it owns the eight windows, created once in the
// start-up order, and the state they share. A window reaches another through
// this object (app.Found, app.Gather, ...), by the names the windows have
// always had.
#ifndef OVELIN_APP_OVELIN_APP_H_
#define OVELIN_APP_OVELIN_APP_H_

#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "cache/cache_index.h"
#include "cache/document_probes.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "platform/dosfs.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "platform/ui/controls.h"
#include "rebuild/rebuild_engine.h"

namespace ovelin {

class TBar1;
class TOptions;
class TSrch;
class TProgress;
class TFound;
class TGather;
class TAboutBox;
class TClipURL;
class TExport;

// What the host gives the program: its file system, the browser's DDE link,
// the clock and the window services.
struct Platform {
  DosFileSystem& fs;
  DdeClient& dde;
  const Clock& clock;
  ui::Services ui;
  // A path of fs naming the Windows directory (WIN.INI, OVELIN.INI).
  std::string windows_dir;
  // The program file's full DOS path.
  ShortString program_path = "C:\\OVELIN\\OVELIN.EXE";
};

class OvelinApp {
 public:
  explicit OvelinApp(const Platform& platform);
  ~OvelinApp();
  OvelinApp(const OvelinApp&) = delete;
  OvelinApp& operator=(const OvelinApp&) = delete;

  // Sets the application title and creates the eight windows, each exactly
  // once, in the start-up order. Each window's pointer is set before its own
  // creation handler runs. The toolbar becomes the main form; every window is
  // created hidden (showing the main form is the caller's Run step).
  void CreateWindows();

  // Shows the main window (the toolbar), the first step of running.
  void ShowMainWindow();

  // The windows in the order they were created: the eight, then the export
  // dialog.
  std::vector<ui::Form*> Windows() const;

  Platform platform;
  ui::Application ui;
  Profile profile;
  Settings settings;
  CacheIndex index;
  DocumentProbes probes;
  RebuildEngine rebuild{*this};

  std::unique_ptr<TBar1> Bar1;
  std::unique_ptr<TOptions> Options;
  std::unique_ptr<TSrch> Srch;
  std::unique_ptr<TProgress> Progress;
  std::unique_ptr<TFound> Found;
  std::unique_ptr<TGather> Gather;
  std::unique_ptr<TAboutBox> AboutBox;
  std::unique_ptr<TClipURL> ClipURL;
  // The export dialog, created after the eight.
  std::unique_ptr<TExport> Export;
};

}  // namespace ovelin

#endif  // OVELIN_APP_OVELIN_APP_H_
