#include "platform/root.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace ovelin {
namespace {

std::string_view Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeDirectory() {
  if (const std::string_view home = Env("HOME"); !home.empty()) return std::string(home);
  // A service started without a login environment still has an account.
  if (const passwd* account = getpwuid(getuid());
      account != nullptr && account->pw_dir != nullptr) {
    return account->pw_dir;
  }
  return std::string();
}

}  // namespace

std::string DefaultRootPath() {
  if (const std::string_view root = Env("OVELIN_ROOT"); !root.empty()) {
    if (root.front() == '/') return WithoutTrailingSlashes(std::string(root));
    // Every path below the root must begin with '/' to be taken as a host path.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return std::string();
    return WithoutTrailingSlashes(std::string(cwd) + "/" + std::string(root));
  }
  // The base directory convention ignores a relative data home.
  if (const std::string_view data = Env("XDG_DATA_HOME"); !data.empty() && data.front() == '/') {
    return WithoutTrailingSlashes(std::string(data)) + "/ovelin";
  }
  const std::string home = HomeDirectory();
  if (home.empty()) return std::string();
  const std::string base = WithoutTrailingSlashes(home);
  return (base == "/" ? std::string() : base) + "/.local/share/ovelin";
}

}  // namespace ovelin
