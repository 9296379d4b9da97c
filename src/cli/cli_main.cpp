// ovelin-cli: the core routines for scripts and batch work. Wiring only: the
// commands live in cli_commands.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDBusConnection>

#include "app/settings_loader.h"
#include "cli/cli_commands.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/host_dosfs.h"
#include "platform/profile.h"
#include "platform/root.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  using namespace ovelin;
  using namespace ovelin::cli;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  GlobalOptions options;
  std::string error;
  if (!ParseGlobalOptions(arguments, &options, &error)) {
    std::fprintf(stderr, "ovelin-cli: %s\n%s", error.c_str(), Usage().c_str());
    return kExitUsage;
  }
  if (options.help || options.command.front() == "help") {
    std::fputs(Usage().c_str(), stdout);
    return kExitOk;
  }

  std::error_code absolute_error;
  const std::string root = options.root
                               ? std::filesystem::absolute(*options.root, absolute_error).string()
                               : DefaultRootPath();
  if (root.empty() || absolute_error) {
    std::fputs("ovelin-cli: no Ovelin root: give --root DIR\n", stderr);
    return kExitUsage;
  }
  HostDosFileSystem fs(root);
  Context context{fs, {}, options.raw};
  context.windows_dir = fs.WindowsDirectory();
  Profile profile(fs, fs.WindowsDirectory());
  int top = 0;
  int left = 0;
  LoadSettings(profile, kProgramPath, &context.settings, &top, &left);
  if (options.cache_dir) {
    const std::string cache_dir[] = {*options.cache_dir};
    if (const std::optional<std::string> refused = TooLongArgument(context, cache_dir)) {
      std::fprintf(stderr, "ovelin-cli: --cache-dir: %s\n", refused->c_str());
      return kExitUsage;
    }
    context.settings.CacheDir = CacheDirArgument(Input(context, *options.cache_dir));
  }

  // Links planted in the cache that lead out of it name no file.
  fs.SetCacheFolder([&context] { return context.settings.CacheDir.str(); });

  // Only the commands that show something talk to the browser, over the
  // session bus.
  if (options.command.front() == "show") {
    QCoreApplication qt_app(argc, argv);
    // The browser stand-in of this root, started for it when none runs.
    dbus::DbusDdeClient dde(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
    context.dde = &dde;
    return RunCommand(context, options.command);
  }
  return RunCommand(context, options.command);
}
