// Where the settings come from at start: Netscape's configuration, which
// WIN.INI points at, and then Ovelin's own "OVELIN.INI". The toolbar loads
// them this way, and ovelin-cli finds the cache the same way.
#ifndef OVELIN_APP_SETTINGS_LOADER_H_
#define OVELIN_APP_SETTINGS_LOADER_H_

#include <string_view>

#include "app/settings.h"
#include "platform/profile.h"

namespace ovelin {

// The file and section that hold Ovelin's own settings.
inline constexpr char kSettingsFile[] = "OVELIN.INI";
inline constexpr char kSettingsSection[] = "Ovelin";

// Fills the stored settings (CacheDir, NetscapeProgram, RebuildOutput,
// LinkLocalUrl, ConvertRelativeLinks, UrlListFile) and the toolbar's stored
// position from profile; program_path is the DOS path of Ovelin's program,
// beside which the URL list lies. Missing files and keys give the defaults;
// nothing fails.
void LoadSettings(Profile& profile, std::string_view program_path, Settings* settings, int* top,
                  int* left);

}  // namespace ovelin

#endif  // OVELIN_APP_SETTINGS_LOADER_H_
