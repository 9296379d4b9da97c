// ovelin-browser-standin: Netscape's DDE service for Ovelin. Wiring only.
//
//   ovelin-browser-standin [--record FILE] [--exit-after N] [--service NAME]
//                          [--root DIR] [ignored arguments...]
//
// --record FILE   append each request to FILE (see RecordLine) instead of
//                 opening anything
// --exit-after N  quit after N requests
// --service NAME  offer NAME instead of "Netscape"
// --root DIR      Ovelin's root (default: OVELIN_ROOT, else the usual one);
//                 the service is offered for this root alone (Ovelin of
//                 another root never reaches it), DOS-style file URLs are
//                 resolved in it, and its windows/OVELIN.INI may name the
//                 browser (see standin.h)
// Other arguments (Ovelin may pass a topic name) are ignored. A second copy
// for the same root finds the service taken and ends at once with status 0. SIGTERM, SIGINT
// and SIGHUP end it cleanly, and so does the end of the session bus.
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/settings_loader.h"
#include "platform/host_dosfs.h"
#include "platform/profile.h"
#include "platform/root.h"
#include "platform/text.h"
#include "standin.h"

namespace {

constexpr int kBusWatchMs = 2000;

int signal_fds[2] = {-1, -1};

void OnSignal(int) {
  const char byte = 1;
  // Nothing else is safe in a signal handler; the event loop reads the byte.
  [[maybe_unused]] const ssize_t written = write(signal_fds[1], &byte, 1);
}

bool CatchTerminationSignals() {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_fds) != 0) return false;
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &action, nullptr);
  return true;
}

int Usage(const char* message) {
  std::fprintf(stderr, "ovelin-browser-standin: %s\n", message);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ovelin::standin::Options options;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--record" && has_value) {
      options.record_file = argv[++i];
    } else if (arg == "--exit-after" && has_value) {
      options.exit_after = std::atoi(argv[++i]);
    } else if (arg == "--service" && has_value) {
      options.service = ovelin::Utf8ToCp1252(argv[++i]);
    } else if (arg == "--root" && has_value) {
      root = argv[++i];
    } else if (arg.starts_with("--")) {
      return Usage("unknown option or missing value");
    }
  }
  if (root.empty()) root = ovelin::DefaultRootPath();
  if (root.empty()) return Usage("no root folder: set OVELIN_ROOT or HOME");
  options.root = root;
  ovelin::HostDosFileSystem fs(root);
  options.resolve = [&fs](std::string_view dos_path) -> std::optional<std::string> {
    const std::optional<std::string> host = fs.HostPath(dos_path);
    if (!host) return std::nullopt;
    // The browser gets the file's real path: it would fold ".." as text.
    const QString canonical =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(*host))).canonicalFilePath();
    if (canonical.isEmpty()) return std::nullopt;
    return QFile::encodeName(canonical).toStdString();
  };
  if (const char* browser = std::getenv("BROWSER")) options.browser_env = browser;
  ovelin::Profile profile(fs, fs.WindowsDirectory());
  // A file URL into the cache is held to the cache's bounds as Ovelin holds
  // them: a link planted there that leads out of it opens nothing.
  ovelin::Settings settings;
  int top = 0;
  int left = 0;
  ovelin::LoadSettings(profile, ovelin::kProgramPath, &settings, &top, &left);
  fs.SetCacheFolder([cache = settings.CacheDir.str()] { return cache; });
  options.configured =
      ovelin::Cp1252ToUtf8(profile.ReadString("OVELIN.INI", "Browser", "Command", ""));

  if (!CatchTerminationSignals()) return Usage("cannot watch for signals");
  QSocketNotifier signal_notifier(signal_fds[0], QSocketNotifier::Read);
  QObject::connect(&signal_notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

  QDBusConnection bus = QDBusConnection::sessionBus();
  // Without its bus the stand-in can never be reached again: it leaves with
  // the session instead of lingering.
  QTimer bus_watch;
  QObject::connect(&bus_watch, &QTimer::timeout, &app, [&] {
    if (!bus.isConnected()) app.quit();
  });
  bus_watch.start(kBusWatchMs);

  ovelin::standin::BrowserStandin standin(std::move(options), bus);
  QObject::connect(&standin, &ovelin::standin::BrowserStandin::Finished, &app,
                   &QCoreApplication::quit);
  QString error;
  switch (standin.Start(&error)) {
    case ovelin::dbus::DdeServer::StartResult::kStarted:
      break;
    case ovelin::dbus::DdeServer::StartResult::kNameTaken:
      std::fprintf(stderr, "ovelin-browser-standin: already running\n");
      return 0;
    case ovelin::dbus::DdeServer::StartResult::kFailed:
      std::fprintf(stderr, "ovelin-browser-standin: %s\n", error.toLocal8Bit().constData());
      return 1;
  }
  return app.exec();
}
