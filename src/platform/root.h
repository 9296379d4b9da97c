// Where Ovelin's small Windows installation lives on the host. The root folder
// is laid out like a Wine prefix: windows/ (the Windows directory), drive_c/
// (drive C:) and dosdevices/, whose links "d:", "e:", ... map drive letters to
// host folders. HostDosFileSystem (platform/host_dosfs.h) works inside it.
#ifndef OVELIN_PLATFORM_ROOT_H_
#define OVELIN_PLATFORM_ROOT_H_

#include <string>

namespace ovelin {

// The program's own full path, as the old platform reported it. The URL list
// file and the help page sit beside it.
inline constexpr char kProgramPath[] = "C:\\OVELIN\\OVELIN.EXE";

// The root folder, an absolute host path without a trailing '/':
// $OVELIN_ROOT when set and not empty (made absolute against the current
// directory), else $XDG_DATA_HOME/ovelin when that is an absolute path, else
// $HOME/.local/share/ovelin (the password database's home directory when
// $HOME is unset). Empty only when no home directory can be found at all.
// This is the one place that reads the environment.
std::string DefaultRootPath();

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_ROOT_H_
