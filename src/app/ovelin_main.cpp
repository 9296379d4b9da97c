// Ovelin's program file: wiring only. The host's pieces (file system under
// the root, the browser link on the session bus, Qt's window services) are
// handed to the application object, whose windows the renderer shows.
#include <QApplication>
#include <QDBusConnection>
#include <cstdio>

#include "app/help_page.h"
#include "app/ovelin_app.h"
#include "platform/clock.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/host_dosfs.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "platform/root.h"

int main(int argc, char** argv) {
  using namespace ovelin;  // NOLINT: wiring only

  QApplication qt_app(argc, argv);
  QApplication::setApplicationName("Ovelin");

  HostDosFileSystem fs(DefaultRootPath());
  if (const Status status = fs.CreateRootSkeleton(); !status.ok()) {
    std::fprintf(stderr, "ovelin: cannot prepare %s: %s\n", DefaultRootPath().c_str(),
                 status.message().c_str());
    return 1;
  }
  // Without its help page the program still works; Help then shows nothing.
  if (const Status status = InstallHelpPage(fs, HelpFileFor(kProgramPath)); !status.ok()) {
    std::fprintf(stderr, "ovelin: cannot install the help page: %s\n", status.message().c_str());
  }

  qt::PathConverters paths;
  paths.to_host = [&fs](std::string_view dos_path) { return fs.HostPath(dos_path); };
  paths.to_dos = [&fs](std::string_view host_path) {
    const auto dos = fs.DosPathFor(host_path);
    return dos ? dos->str() : std::string(host_path);
  };
  qt::Dialogs dialogs(paths);
  qt::Clipboard clipboard;
  qt::Sounds sounds;
  qt::MessageLoop loop;
  dbus::DbusDdeClient dde(fs, QDBusConnection::sessionBus());
  SystemClock clock;

  OvelinApp app(Platform{fs, dde, clock, ui::Services{dialogs, clipboard, sounds, loop},
                         fs.WindowsDirectory(), kProgramPath});
  app.CreateWindows();

  qt::RegisterAppPictures();
  QApplication::setWindowIcon(qt::PictureIcon("ovelin"));
  int result = 0;
  {
    // The renderer goes before the windows' models it observes.
    qt::Renderer renderer;
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    loop.SetRenderer(&renderer);
    app.ShowMainWindow();
    if (!loop.terminated()) result = QApplication::exec();
    loop.SetRenderer(nullptr);
  }
  return result;
}
