#include "app/toolbar.h"

#include <cstdint>
#include <limits>
#include <string>

#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "platform/status.h"
#include "urls/url_list_window.h"

namespace ovelin {

namespace {

constexpr char kSettingsFile[] = "OVELIN.INI";
constexpr char kSettingsSection[] = "Ovelin";
constexpr int kDefaultTop = 45;
constexpr int kDefaultLeft = 544;

// The window position is a 16-bit screen coordinate; a stored number outside
// that range cannot be a position, so it counts as missing.
int ReadCoordinate(Profile& profile, const char* key, int default_value) {
  const std::int32_t value = profile.ReadInteger(kSettingsFile, kSettingsSection, key, default_value);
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

TBar1::TBar1(OvelinApp& app)
    : ui::Form(app.ui, "Bar1", {0, 0, 86, 27}),
      app_(app),
      browser_link_(app.platform.dde, app.platform.fs, app.ui) {
  border = Border::kNone;
  always_on_top = true;
  show_hint = true;
  OnClose = [this](CloseAction& action) { FormClose(action); };

  LeftBtn.SetPicture("arrow-left-blue");
  LeftBtn.SetHint("Previous");
  RightBtn.SetPicture("arrow-right-blue");
  RightBtn.SetHint("Next");
  PURLBtn.SetPicture("arrow-left-red");
  PURLBtn.SetHint("Previous");
  NURLBtn.SetPicture("arrow-right-red");
  NURLBtn.SetHint("Next");
  ClipImage.center = true;
  for (ui::Control* control : controls()) {
    if (control->kind() != ui::ControlKind::kMenuItem && control->kind() != ui::ControlKind::kPopupMenu) {
      control->SetPopupMenu(&PopupMenu1);
    }
  }
  SetPopupMenu(&PopupMenu1);

  Search.SetHint("Search cache by contents or date");
  Rebuild.SetHint("Rebuild a saved file");
  Save.SetHint("Copy rebuild document");
  Save.SetEnabled(false);
  Quit.SetHint("Exit Ovelin");
  Options.OnClick = [this] { OptionsClick(); };
  Quit.OnClick = [this] { Close(); };
}

Settings& TBar1::settings() { return app_.settings; }

void TBar1::ShowURL(std::string_view target) {
  browser_link_.ShowURL(target, settings().NetscapeProgram);
}

void TBar1::FormCreate() {
  SetBounds({left(), top(), 86, 27});
  SetHint("Left mouse for list\rRight mouse for menu");
  LoadIniFile();
  settings().FoundListActive = false;
  settings().LastViewedIndex = -1;
}

void TBar1::LoadIniFile() {
  Settings& s = settings();
  Profile& profile = app_.profile;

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

  const int top_pos = ReadCoordinate(profile, "Top", kDefaultTop);
  const int left_pos = ReadCoordinate(profile, "Left", kDefaultLeft);
  SetBounds({left_pos, top_pos, width(), height()});
  s.CacheDir = profile.ReadString(kSettingsFile, kSettingsSection, "Cache_Dir", s.CacheDir);
  s.NetscapeProgram =
      profile.ReadString(kSettingsFile, kSettingsSection, "Netscape", s.NetscapeProgram);
  s.LinkLocalUrl = profile.ReadBool(kSettingsFile, kSettingsSection, "Link_Local_URL", false);
  s.ConvertRelativeLinks =
      profile.ReadBool(kSettingsFile, kSettingsSection, "Convert_relative_links", true);

  s.UrlListFile = ShortString(DirectoryPart(app_.platform.program_path)) + "OVELIN.URL";
}

void TBar1::SaveIniFile() {
  const Settings& s = settings();
  Profile& profile = app_.profile;
  const std::pair<const char*, std::string> keys[] = {
      {"Cache_Dir", s.CacheDir.str()},
      {"Netscape", s.NetscapeProgram.str()},
      {"Link_Local_URL", s.LinkLocalUrl ? "1" : "0"},
      {"Convert_relative_links", s.ConvertRelativeLinks ? "1" : "0"},
      {"Top", std::to_string(top())},
      {"Left", std::to_string(left())},
  };
  for (const auto& [key, value] : keys) {
    if (!profile.WriteString(kSettingsFile, kSettingsSection, key, value).ok()) {
      throw RaisedError(std::string("Unable to write to ") + kSettingsFile);
    }
  }
}

void TBar1::OptionsClick() {
  if (app_.Options->ShowModal() == ui::kMrOk) SaveIniFile();
}

void TBar1::StopClipboardRobot() {
  app_.Gather->TimerG.SetEnabled(false);
  StartCap.SetCaption("Start clipboard robot");
  ClipImage.SetTop(60);
}

void TBar1::FormClose(CloseAction& /*action*/) {
  SaveIniFile();
  app_.Gather->WriteListFile(settings().UrlListFile);
}

}  // namespace ovelin
