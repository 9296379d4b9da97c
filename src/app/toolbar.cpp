#include "app/toolbar.h"

#include <string>

#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "app/settings_loader.h"
#include "platform/status.h"
#include "urls/url_list_window.h"

namespace ovelin {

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
  int top_pos = 0;
  int left_pos = 0;
  LoadSettings(app_.profile, app_.platform.program_path.view(), &settings(), &top_pos, &left_pos);
  SetBounds({left_pos, top_pos, width(), height()});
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
