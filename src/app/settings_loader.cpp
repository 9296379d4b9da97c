#include "app/settings_loader.h"

#include <cstdint>
#include <limits>

namespace ovelin {

namespace {

constexpr int kDefaultTop = 45;
constexpr int kDefaultLeft = 544;

// The window position is a 16-bit screen coordinate; a stored number outside
// that range cannot be a position, so it counts as missing.
int ReadCoordinate(Profile& profile, const char* key, int default_value) {
  const std::int32_t value =
      profile.ReadInteger(kSettingsFile, kSettingsSection, key, default_value);
  if (value < std::numeric_limits<std::int16_t>::min() ||
      value > std::numeric_limits<std::int16_t>::max()) {
    return default_value;
  }
  return value;
}

// Everything up to and including the last '\' or ':'.
std::string_view DirectoryPart(std::string_view path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
}

}  // namespace

void LoadSettings(Profile& profile, std::string_view program_path, Settings* settings, int* top,
                  int* left) {
  Settings& s = *settings;
  s.CacheDir = "c:\\netscape\\cache";
  const ShortString netscape_ini =
      profile.ReadString("WIN.INI", "netscape", "ini", "c:\\netscape\\netscape.ini");

  // The program lies beside its configuration file: the first ".ini" (or,
  // failing that, ".INI") goes and ".exe" is appended. The search is
  // case-sensitive, as it always was.
  ShortString program = netscape_ini;
  std::size_t at = program.Pos(".ini");
  if (at == 0) at = program.Pos(".INI");
  if (at != 0) {
    program.Delete(at, 4);
    program += ".exe";
  } else {
    program = "c:\\netscape\\netscape.exe";
  }
  s.NetscapeProgram = LowerCase(program);

  for (const ShortString& line : profile.ReadSectionValues(netscape_ini, "Cache")) {
    if (line.view().starts_with("Cache Dir")) s.CacheDir = line.Copy(11, ShortString::kMaxLength);
  }

  // The output of a plain rebuild follows Netscape's own cache directory,
  // read before "OVELIN.INI" can override it.
  s.RebuildOutput = s.CacheDir + "\\" + "ovelin$$.htm";

  *top = ReadCoordinate(profile, "Top", kDefaultTop);
  *left = ReadCoordinate(profile, "Left", kDefaultLeft);
  s.CacheDir = profile.ReadString(kSettingsFile, kSettingsSection, "Cache_Dir", s.CacheDir);
  s.NetscapeProgram =
      profile.ReadString(kSettingsFile, kSettingsSection, "Netscape", s.NetscapeProgram);
  s.LinkLocalUrl = profile.ReadBool(kSettingsFile, kSettingsSection, "Link_Local_URL", false);
  s.ConvertRelativeLinks =
      profile.ReadBool(kSettingsFile, kSettingsSection, "Convert_relative_links", true);

  s.UrlListFile = ShortString(DirectoryPart(program_path)) + "OVELIN.URL";
}

}  // namespace ovelin
