// The cache listing as the user meets it: the search dialog's OK, the found
// window rendered (offscreen will do) and filled, timed until the window has
// settled. The listing script runs it beside ovelin-cli list.
//
//   ovelin-listing-window-bench ROOT DIR [TEXT]
//
// ROOT is an Ovelin root, DIR the DOS directory to list ("C:\NETSCAPE\CACHE"),
// TEXT the search text (none: titles only). Prints the seconds from OK to the
// settled window, and the number of lines.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <string_view>

#include "app/ovelin_app.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/clock.h"
#include "platform/host_dosfs.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"

namespace {

// No browser: the listing never talks to it.
class NoBrowser : public ovelin::DdeClient {
 public:
  bool Connect(std::string_view, std::string_view) override { return false; }
  bool Request(std::string_view, int) override { return false; }
  void Disconnect() override {}
  int StartProgram(std::string_view) override { return 0; }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace ovelin;  // NOLINT: wiring only
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ROOT DIR [TEXT]\n", argv[0]);
    return 2;
  }
  QApplication qt_app(argc, argv);
  HostDosFileSystem fs(argv[1]);
  qt::Dialogs dialogs;
  qt::Clipboard clipboard;
  qt::Sounds sounds;
  qt::MessageLoop loop;
  NoBrowser dde;
  SystemClock clock;
  OvelinApp app(Platform{fs, dde, clock, ui::Services{dialogs, clipboard, sounds, loop},
                         fs.WindowsDirectory()});
  app.CreateWindows();
  qt::RegisterAppPictures();
  double seconds = 0;
  int lines = 0;
  {
    qt::Renderer renderer;
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    loop.SetRenderer(&renderer);
    app.Srch->Dir.SetText(argv[2]);
    app.Srch->FDateC1.SetText("creation");
    app.Srch->TDate.SetText("now");
    app.Srch->STxt.SetText(argc > 3 ? argv[3] : "");
    app.Srch->Show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    app.Srch->OKBtn.Click();
    // Settled: the list laid out and painted with its last line selected.
    QApplication::processEvents();
    seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    lines = app.Found->FoundL.Count();
    loop.SetRenderer(nullptr);
  }
  std::printf("%.3f %d\n", seconds, lines);
  return 0;
}
