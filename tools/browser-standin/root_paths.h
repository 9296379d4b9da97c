// Where the stand-in finds Ovelin's root and the files that DOS paths name in
// it: the same rules as Ovelin's own.
#ifndef OVELIN_TOOLS_BROWSER_STANDIN_ROOT_PATHS_H_
#define OVELIN_TOOLS_BROWSER_STANDIN_ROOT_PATHS_H_

#include <optional>
#include <string>
#include <string_view>

namespace ovelin::standin {

// OVELIN_ROOT when set, else $XDG_DATA_HOME/ovelin (~/.local/share/ovelin).
std::string RootPath();

// The existing host path that dos_path ("C:/A B/X.HTM", "/home/x.htm") names
// in the root; nullopt when it does not resolve.
std::optional<std::string> ResolveInRoot(const std::string& root, std::string_view dos_path);

// The text of the root's windows/OVELIN.INI; empty when there is none.
std::string ReadOvelinIni(const std::string& root);

}  // namespace ovelin::standin

#endif  // OVELIN_TOOLS_BROWSER_STANDIN_ROOT_PATHS_H_
