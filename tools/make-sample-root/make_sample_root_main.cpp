// ovelin-make-sample: writes an Ovelin root with a Netscape configuration, a
// generated Netscape cache and the launcher by which Ovelin starts the browser
// stand-in, for a first start, demonstrations and benchmarks.
//
//   ovelin-make-sample [--seed N] [--documents N] [--days N] [--index-size BYTES]
//                      [--standin PATH | --no-launcher] ROOT
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "cache/sample_cache.h"
#include "launcher.h"

namespace fs = std::filesystem;

namespace {

// Printed to stdout for --help and to stderr after a bad or missing argument.
constexpr char kUsage[] =
    "usage: ovelin-make-sample [--seed N] [--documents N] [--days N] [--index-size BYTES]\n"
    "                          [--standin PATH | --no-launcher] ROOT\n"
    "Writes ROOT/windows/WIN.INI, ROOT/drive_c/NETSCAPE/NETSCAPE.INI, a generated cache in\n"
    "ROOT/drive_c/NETSCAPE/CACHE and the launcher ROOT/drive_c/NETSCAPE/netscape, which starts\n"
    "the browser stand-in (by default the ovelin-browser-standin installed or built beside this\n"
    "program) when Ovelin asks for Netscape. ROOT must be missing or empty.\n";

// The whole text must be an unsigned decimal: "12x", "" and "-1" fail, and so does a number too
// large for size_t.
bool ParseNumber(std::string_view text, std::size_t* value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

ovelin::Status WriteHostFile(const fs::path& path, std::string_view bytes,
                             const ovelin::DosDateTime& time) {
  // A failed open leaves the stream failed, which the check after close catches.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    return ovelin::Status::Error(ovelin::Status::Code::kIoError, "cannot write " + path.string());
  // The file's time is its fetch time, in local time as the browser kept it.
  const auto when = static_cast<std::time_t>(ovelin::LocalSecondsSince1970(time));
  // Access and modification time are both set to the fetch time.
  const utimbuf times{when, when};
  if (utime(path.c_str(), &times) != 0) {
    return ovelin::Status::Error(
        ovelin::Status::Code::kIoError,
        "cannot set the time of " + path.string() + ": " + std::strerror(errno));
  }
  return ovelin::Status::Ok();
}

// The folder of this program's own file; empty when it cannot be told.
fs::path OwnFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

// Installs the launcher for the stand-in at standin, or for the one found
// beside this program. Without a stand-in the sample still works; only the
// browser cannot be reached, which the user is told.
void InstallLauncher(const fs::path& root, const std::string& standin) {
  std::optional<std::string> binary;
  if (!standin.empty()) {
    std::error_code error;
    // The given path is made absolute against the current folder and used as given, with no check
    // that it exists or can run.
    binary = fs::absolute(standin, error).string();
  } else if (const fs::path own = OwnFolder(); !own.empty()) {
    binary = ovelin::standin::FindBrowserStandin(own);
  }
  if (!binary) {
    std::fprintf(stderr,
                 "ovelin-make-sample: no %s found beside this program; Ovelin cannot show pages "
                 "in a browser until %s/%s starts one (see --standin)\n",
                 ovelin::standin::kStandinProgram, root.c_str(), ovelin::standin::kLauncherPath);
    return;
  }
  std::string why;
  // Only kFailed is reported, as a warning: the sample is still written and the program still ends
  // with status 0.
  if (ovelin::standin::InstallBrowserLauncher(root / ovelin::standin::kLauncherPath, *binary, {},
                                              &why) == ovelin::standin::LauncherResult::kFailed) {
    std::fprintf(stderr, "ovelin-make-sample: %s\n", why.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ovelin::SampleCacheOptions options;
  std::string root;
  std::string standin;
  bool launcher = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::size_t value = 0;
    // The next argument is parsed as a number for every option; "--seed abc" leaves has_value
    // false and ends as a bad argument, while --standin checks only that a value follows, since
    // its value is a path.
    const bool has_value = i + 1 < argc && ParseNumber(argv[i + 1], &value);
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--standin" && i + 1 < argc) {
      standin = argv[++i];
    } else if (arg == "--no-launcher") {
      launcher = false;
    } else if ((arg == "--seed" || arg == "--documents" || arg == "--days" ||
                arg == "--index-size") &&
               has_value) {
      ++i;
      // Values above 32 bits are cut to their low 32 bits.
      if (arg == "--seed") options.seed = static_cast<std::uint32_t>(value);
      if (arg == "--documents") options.documents = value;
      // Clamped to 1..3650: --days 0 gives 1, and --days 9999 gives 3650.
      if (arg == "--days")
        options.days =
            static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(value, 3650)));
      if (arg == "--index-size") options.index_size = value;
    } else if (!arg.starts_with("-") && root.empty()) {
      root = arg;
    } else {
      std::fprintf(stderr, "ovelin-make-sample: bad argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (root.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::error_code error;
  // A missing root or an empty folder is accepted; a file, or a folder that holds anything, is
  // refused.
  if (fs::exists(root, error) && !(fs::is_directory(root, error) && fs::is_empty(root, error))) {
    std::fprintf(stderr, "ovelin-make-sample: %s already holds files; give a new folder\n",
                 root.c_str());
    return 1;
  }
  const fs::path windows = fs::path(root) / "windows";
  const fs::path netscape = fs::path(root) / "drive_c" / "NETSCAPE";
  const fs::path cache = netscape / "CACHE";
  // create_directories returns false without an error when the folder already exists, so only a
  // set error code stops here.
  for (const fs::path& dir : {windows, cache, fs::path(root) / "dosdevices"}) {
    if (!fs::create_directories(dir, error) && error) {
      std::fprintf(stderr, "ovelin-make-sample: cannot create %s: %s\n", dir.c_str(),
                   error.message().c_str());
      return 1;
    }
  }

  const ovelin::SampleCache sample(options);
  std::string why;
  // Only a warning: the sample is written either way.
  if (!ovelin::HashFileLibraryAvailable(&why)) {
    std::fprintf(stderr,
                 "ovelin-make-sample: the Berkeley DB 1.85 library cannot be loaded (%s); fat.db "
                 "imitates its hash file (install libdb1-compat for the real format)\n",
                 why.c_str());
  }
  // Both INI files take the index's time as their file time.
  ovelin::DosDateTime written = sample.IndexTime();
  ovelin::Status status = WriteHostFile(windows / "WIN.INI", ovelin::SampleWinIni(), written);
  if (status.ok()) {
    status = WriteHostFile(netscape / "NETSCAPE.INI", ovelin::SampleNetscapeIni(), written);
  }
  // The chain stops at the first failure; files already written stay where they are.
  if (status.ok()) {
    status = sample.Write(
        [&](std::string_view name, std::string_view bytes, const ovelin::DosDateTime& time) {
          return WriteHostFile(cache / std::string(name), bytes, time);
        });
  }
  if (!status.ok()) {
    std::fprintf(stderr, "ovelin-make-sample: %s\n", status.message().c_str());
    return 1;
  }
  // The launcher comes last, so a failed cache write leaves no launcher behind.
  if (launcher) InstallLauncher(root, standin);
  std::printf("%s: %zu documents in %s\n", root.c_str(), sample.documents().size(), cache.c_str());
  return 0;
}
