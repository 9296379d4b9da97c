// Ovelin's program file: wiring only. The host's pieces (file system under
// the root, the browser link on the session bus, Qt's window services) are
// handed to the application object, whose windows the renderer shows.
#include <QApplication>
#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/help_page.h"
#include "app/left_over_files.h"
#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "launcher.h"
#include "platform/clock.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/dbus/single_instance.h"
#include "platform/host_dosfs.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "platform/root.h"

namespace {

constexpr char kWithoutDisplay[] =
    "without one, use ovelin-cli (ovelin-cli --help lists its commands)";

bool EnvSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// Whether the window system the program would use plainly has no display:
// the desktop's platforms (X11, Wayland) need DISPLAY or WAYLAND_DISPLAY; any
// other platform asked for by QT_QPA_PLATFORM (offscreen, vnc, ...) is left
// to Qt.
bool PlainlyNoDisplay() {
  const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM").section(':', 0, 0);
  if (platform.startsWith("xcb")) return !EnvSet("DISPLAY");
  if (platform.startsWith("wayland")) return !EnvSet("WAYLAND_DISPLAY");
  if (!platform.isEmpty()) return false;
  return !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY");
}

// Qt's messages while it opens the display. When it cannot, Qt ends the
// program with several lines about platform plugins; the user gets one line
// that says what is wrong and what works instead. Otherwise the held
// messages are passed on.
struct DisplayOpening {
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
      const QString display = EnvSet("WAYLAND_DISPLAY") ? qEnvironmentVariable("WAYLAND_DISPLAY")
                                                        : qEnvironmentVariable("DISPLAY");
      std::fprintf(stderr, "ovelin: cannot open the display '%s'; %s\n",
                   display.toLocal8Bit().constData(), kWithoutDisplay);
      std::fflush(stderr);
      std::_Exit(1);
    }
    held.push_back({type, QByteArray(context.category == nullptr ? "" : context.category), text});
  }
  static void PassOn() {
    for (const Held& message : held) {
      const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
      qt_message_output(message.type, context, message.text);
    }
    held.clear();
  }
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
  };
  static inline std::vector<Held> held;
};

// A root whose drive C: is its own drive_c folder gets the launcher of the
// browser stand-in when it has none, so that the default NetscapeProgram
// reaches the desktop's browser. A C: linked to another folder (an old disk)
// is never written to.
void InstallLauncherWhereMissing(ovelin::HostDosFileSystem& fs) {
  namespace fs_ns = std::filesystem;
  std::error_code error;
  const fs_ns::path root(fs.root());
  if (fs_ns::exists(fs_ns::symlink_status(root / "dosdevices" / "c:", error))) return;
  if (fs.FileExists("C:\\NETSCAPE\\NETSCAPE")) return;
  const std::optional<std::string> standin = ovelin::standin::FindBrowserStandin(
      QFile::encodeName(QApplication::applicationDirPath()).toStdString());
  if (!standin) return;
  const std::optional<std::string> folder = fs.HostPath("C:\\NETSCAPE");
  const fs_ns::path launcher =
      folder ? fs_ns::path(*folder) / "netscape" : root / ovelin::standin::kLauncherPath;
  std::string why;
  if (ovelin::standin::InstallBrowserLauncher(launcher, *standin, {}, &why) ==
      ovelin::standin::LauncherResult::kFailed) {
    std::fprintf(stderr, "ovelin: cannot install the browser launcher: %s\n", why.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ovelin;  // NOLINT: wiring only

  if (PlainlyNoDisplay()) {
    std::fprintf(stderr,
                 "ovelin: no display to show the toolbar on (DISPLAY and WAYLAND_DISPLAY are not "
                 "set); %s\n",
                 kWithoutDisplay);
    return 1;
  }
  const QtMessageHandler previous_handler = qInstallMessageHandler(DisplayOpening::Handler);
  QApplication qt_app(argc, argv);
  qInstallMessageHandler(previous_handler);
  DisplayOpening::PassOn();
  QApplication::setApplicationName("Ovelin");
  // The desktop finds the program's entry and icon by this name.
  QGuiApplication::setDesktopFileName("org.ovelin.Ovelin");

  dbus::SingleInstance instance(QDBusConnection::sessionBus());
  QString instance_error;
  switch (instance.Claim(&instance_error)) {
    case dbus::SingleInstance::ClaimResult::kActivated:
      std::fprintf(stderr, "ovelin: already running; its toolbar comes to the front\n");
      return 0;
    case dbus::SingleInstance::ClaimResult::kNoAnswer:
      std::fprintf(stderr, "ovelin: another Ovelin runs in this session but does not answer: %s\n",
                   instance_error.toLocal8Bit().constData());
      return 1;
    case dbus::SingleInstance::ClaimResult::kFirst:
    case dbus::SingleInstance::ClaimResult::kNoBus:
      break;
  }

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
  InstallLauncherWhereMissing(fs);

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
  dbus::DbusDdeClient dde(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
  SystemClock clock;

  OvelinApp app(Platform{fs, dde, clock, ui::Services{dialogs, clipboard, sounds, loop},
                         fs.WindowsDirectory(), kProgramPath});
  // Links planted in the cache that lead out of it name no file, for every
  // routine, whichever folder the settings name as the cache.
  fs.SetCacheFolder([&app] { return app.settings.CacheDir.str(); });
  app.CreateWindows();
  RemoveLeftOverFiles(fs, app.settings, fs.WindowsDirectory(), kProgramPath, clock.Now());

  qt::RegisterAppPictures();
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("org.ovelin.Ovelin"), qt::PictureIcon("ovelin")));
  int result = 0;
  {
    // The renderer goes before the windows' models it observes.
    qt::Renderer renderer;
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    loop.SetRenderer(&renderer);
    // A second start brings the toolbar forward, as a click on its entry in
    // the task list would.
    instance.on_activate = [&app] { app.Bar1->Show(); };
    app.ShowMainWindow();
    result = loop.Run();
    instance.on_activate = nullptr;
    loop.SetRenderer(nullptr);
  }
  fs.SetCacheFolder(nullptr);
  return result;
}
