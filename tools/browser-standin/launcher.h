// The launcher that stands where Netscape's program file would be. Ovelin's
// default NetscapeProgram, c:\netscape\netscape.exe, makes it start
// c:\netscape\netscape (the program path up to its first '.') when Netscape
// does not answer; a root that holds this script at drive_c/NETSCAPE/netscape
// (mode 0755) therefore starts the browser stand-in on demand. Whoever writes
// a root (the sample set-up, the first start) installs it with
// BrowserStandinLauncher(path of the ovelin-browser-standin binary).
#ifndef OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_
#define OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_

#include <string>
#include <string_view>

namespace ovelin::standin {

// Where the launcher lives, relative to the root.
inline constexpr char kLauncherPath[] = "drive_c/NETSCAPE/netscape";

// The text of the launcher script for the stand-in binary at standin_binary
// (an absolute host path). The path is single-quoted, so no character in it
// means anything to the shell; the arguments Ovelin passes go on unchanged.
inline std::string BrowserStandinLauncher(std::string_view standin_binary) {
  std::string quoted = "'";
  for (char c : standin_binary) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  return "#!/bin/sh\n"
         "# Netscape for Ovelin: starts the browser stand-in, which answers Ovelin's\n"
         "# requests on the session bus and opens each URL in the desktop's browser.\n"
         "exec " +
         quoted + " \"$@\"\n";
}

}  // namespace ovelin::standin

#endif  // OVELIN_TOOLS_BROWSER_STANDIN_LAUNCHER_H_
