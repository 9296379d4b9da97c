// The launcher that stands where Netscape's program file would be. Ovelin's
// default NetscapeProgram, c:\netscape\netscape.exe, makes it start
// c:\netscape\netscape (the program path up to its first '.') when Netscape
// does not answer; a root that holds this script at drive_c/NETSCAPE/netscape
// (mode 0755) therefore starts the browser stand-in on demand. Whoever writes
// a root (the sample set-up, the first start) installs it with
// InstallBrowserLauncher, for the stand-in that FindBrowserStandin finds.
//
// Header only: the sample set-up links no Qt.
#ifndef OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_
#define OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace ovelin::standin {

// Where the launcher lives, relative to the root.
inline constexpr char kLauncherPath[] = "drive_c/NETSCAPE/netscape";
// The stand-in's program name, as built and as installed.
inline constexpr char kStandinProgram[] = "ovelin-browser-standin";

// Text single-quoted for the shell: no character in it means anything there.
inline std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The text of the launcher script for the stand-in binary at standin_binary
// (an absolute host path), started with arguments (the stand-in's own
// options, "--record FILE" for instance) before the ones Ovelin passes, which
// go on unchanged. Every word is single-quoted.
inline std::string BrowserStandinLauncher(std::string_view standin_binary,
                                          const std::vector<std::string>& arguments = {}) {
  std::string command = ShellQuoted(standin_binary);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  return "#!/bin/sh\n"
         "# Netscape for Ovelin: starts the browser stand-in, which answers Ovelin's\n"
         "# requests on the session bus and opens each URL in the desktop's browser.\n"
         "exec " +
         command + " \"$@\"\n";
}

// The stand-in beside a program of Ovelin's whose folder is program_dir: in
// the same folder (installed), or where the build tree puts it (the program
// built in tools/<name>/ or src/app/). An absolute path; nullopt when none of
// these holds an executable stand-in.
inline std::optional<std::string> FindBrowserStandin(const std::filesystem::path& program_dir) {
  namespace fs = std::filesystem;
  const fs::path candidates[] = {
      program_dir / kStandinProgram,
      program_dir / ".." / "browser-standin" / kStandinProgram,
      program_dir / ".." / ".." / "tools" / "browser-standin" / kStandinProgram,
  };
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    const fs::path found = fs::canonical(candidate, error);
    if (error || !fs::is_regular_file(found, error)) continue;
    const fs::perms perms = fs::status(found, error).permissions();
    if (!error && (perms & fs::perms::owner_exec) != fs::perms::none) return found.string();
  }
  return std::nullopt;
}

enum class LauncherResult { kWritten, kAlreadyThere, kFailed };

// Writes the launcher for standin_binary to the host file launcher_file
// (mode 0755), creating its folder. Whatever already stands at that name (a
// real program, or a launcher written with other arguments) is kept: the
// result is then kAlreadyThere. On kFailed, *error says why.
inline LauncherResult InstallBrowserLauncher(const std::filesystem::path& launcher_file,
                                             std::string_view standin_binary,
                                             const std::vector<std::string>& arguments,
                                             std::string* error) {
  namespace fs = std::filesystem;
  std::error_code code;
  if (fs::exists(fs::symlink_status(launcher_file, code))) return LauncherResult::kAlreadyThere;
  fs::create_directories(launcher_file.parent_path(), code);
  if (code) {
    *error = "cannot create " + launcher_file.parent_path().string() + ": " + code.message();
    return LauncherResult::kFailed;
  }
  {
    std::ofstream out(launcher_file, std::ios::binary | std::ios::trunc);
    out << BrowserStandinLauncher(standin_binary, arguments);
    out.close();
    if (!out) {
      *error = "cannot write " + launcher_file.string();
      return LauncherResult::kFailed;
    }
  }
  fs::permissions(launcher_file,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  code);
  if (code) {
    *error = "cannot make " + launcher_file.string() + " executable: " + code.message();
    return LauncherResult::kFailed;
  }
  return LauncherResult::kWritten;
}

}  // namespace ovelin::standin

#endif  // OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_
