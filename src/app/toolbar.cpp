/*
 * The toolbar's constructor and event handlers. The constructor sets the pictures, hints and
 * dialog options, and wires each click and mouse handler. FormCreate then loads the settings and
 * resets the shared state. Clicks are passed through app_ to the found list, search, URL list,
 * rebuild and export windows. The three drag handlers share Dragging and DragStartX/Y across the
 * window and six of its controls. Settings are written when Options is confirmed and again at
 * close, where failed saves can be retried.
 */
#include "app/toolbar.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>

#include "app/about_box.h"
#include "app/export_dialog.h"
#include "app/help_page.h"
#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "app/settings_loader.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/status.h"
#include "rebuild/image_links_window.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin {

namespace {

// Runs one of the saves at close; a failure adds its message, one a line,
// to *failures.
bool Saved(const std::function<void()>& save, std::string* failures) {
  // Only RaisedError is caught; any other exception leaves Saved and reaches the caller. The "\r"
  // after each message lets FormClose join several failures into one box.
  try {
    save();
    return true;
  } catch (const RaisedError& error) {
    *failures += error.message() + "\r";
    return false;
  }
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
  // Every control except the menu items and the popup menu itself gets PopupMenu1, so a right
  // click anywhere on the strip opens the same menu.
  for (ui::Control* control : controls()) {
    if (control->kind() != ui::ControlKind::kMenuItem &&
        control->kind() != ui::ControlKind::kPopupMenu) {
      control->SetPopupMenu(&PopupMenu1);
    }
  }
  SetPopupMenu(&PopupMenu1);

  OnClick = [this] { FormClick(); };
  Image1.OnClick = [this] { FormClick(); };
  LeftBtn.OnClick = [this] { LeftBtnClick(); };
  RightBtn.OnClick = [this] { RightBtnClick(); };
  PURLBtn.OnClick = [this] { PURLBtnClick(); };
  NURLBtn.OnClick = [this] { NURLBtnClick(); };
  WWWImage.OnClick = [this] { WWWImageClick(); };
  // ClipImage only blinks; it takes no part in dragging.
  for (ui::Control* control : std::initializer_list<ui::Control*>{
           this, &Image1, &WWWImage, &LeftBtn, &RightBtn, &PURLBtn, &NURLBtn}) {
    // The window and all six controls share one set of drag handlers. x and y therefore arrive in
    // the coordinates of whichever control was pressed.
    control->OnMouseDown = [this](ui::MouseButton button, int x, int y) {
      FormMouseDown(button, x, y);
    };
    control->OnMouseMove = [this](int x, int y) { FormMouseMove(x, y); };
    control->OnMouseUp = [this](ui::MouseButton button, int x, int y) {
      FormMouseUp(button, x, y);
    };
  }

  Search.SetHint("Search cache by contents or date");
  Rebuild.SetHint("Rebuild a saved file");
  Save.SetHint("Copy rebuild document");
  Save.SetEnabled(false);
  Quit.SetHint("Exit Ovelin");
  PopupMenu1.OnPopup = [this] { PopupMenu1Popup(); };
  Search.OnClick = [this] { SearchClick(); };
  ClipMenu.OnClick = [this] { ClipMenuClick(); };
  Rebuild.OnClick = [this] { RebuildClick(); };
  Save.OnClick = [this] { SaveClick(); };
  Export.SetHint("Export the cache as an offline mirror or a WARC file");
  Export.OnClick = [this] { ExportClick(); };
  GatherURLs.OnClick = [this] { GatherURLsClick(); };
  StartCap.OnClick = [this] { StartCapClick(); };
  SwitchButtons.OnClick = [this] { SwitchButtonsClick(); };
  Options.OnClick = [this] { OptionsClick(); };
  About.OnClick = [this] { AboutClick(); };
  Help1.OnClick = [this] { Help1Click(); };
  Quit.OnClick = [this] { QuitClick(); };

  OpenDialog1.title = "Open File to rebuild";
  OpenDialog1.filter = "HTML Files|*.htm|All Files|*.*";
  OpenDialog1.path_must_exist = true;
  OpenDialog1.file_must_exist = true;
  SaveDialog1.title = "Save rebuilt document";
  SaveDialog1.filter = "HTML Files|*.htm";
}

Settings& TBar1::settings() { return app_.settings; }

void TBar1::ShowURL(std::string_view target) {
  browser_link_.ShowURL(target, settings().NetscapeProgram);
}

void TBar1::FormCreate() {
  // The fixed 86 by 27 size just fits the three 27-wide controls at lefts 1, 30 and 59 (59 + 27 =
  // 86), so a row at top 30 or 60 lies out of sight.
  SetBounds({left(), top(), 86, 27});
  const std::string_view hint = "Left mouse for list\rRight mouse for menu";
  SetHint(hint);
  // The pictures show the window's hint; the buttons have their own.
  Image1.SetHint(hint);
  WWWImage.SetHint(hint);
  // The settings load before the state below is reset, and LoadIniFile moves the window to the
  // stored Top and Left.
  LoadIniFile();
  settings().FoundListActive = false;
  UrlButtonsShown = false;
  settings().LastViewedIndex = -1;
  Dragging = false;
}

void TBar1::LoadIniFile() {
  int top_pos = 0;
  int left_pos = 0;
  // Only left and top change here; the width and height set in FormCreate stay as they are.
  LoadSettings(app_.profile, app_.platform.program_path.view(), &settings(), &top_pos, &left_pos);
  SetBounds({left_pos, top_pos, width(), height()});
}

void TBar1::SaveIniFile() {
  const Settings& s = settings();
  Profile& profile = app_.profile;
  // Only these six keys are written; RebuildOutput and UrlListFile are not. The first failed write
  // throws, so keys before it are already written and those after it are not.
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
  // Any result other than OK skips the save. A failed write raises RaisedError out of this
  // handler.
  if (app_.Options->ShowModal() == ui::kMrOk) SaveIniFile();
}

void TBar1::FormClose(CloseAction& /*action*/) {
  // A settings file that cannot be written (a full Windows directory) must
  // not cost the URL list, which lies elsewhere and is the user's work.
  bool settings_saved = false;
  bool list_saved = false;
  // A retry repeats only the saves that failed before. For example, if the settings fail and the
  // list saves, the box shows one line and Retry runs SaveIniFile alone. Any answer other than
  // Retry returns and lets the window close.
  for (;;) {
    std::string failures;
    if (!settings_saved) settings_saved = Saved([this] { SaveIniFile(); }, &failures);
    if (!list_saved) {
      list_saved = Saved([this] { app_.Gather->WriteListFile(settings().UrlListFile); }, &failures);
    }
    if (failures.empty()) return;
    if (app_.ui.MessageBox(failures + "\rRetry, or quit anyway without saving?",
                           ui::MessageButtons::kRetryQuit,
                           ui::MessageIcon::kError) != ui::kMrRetry) {
      return;
    }
  }
}

void TBar1::StopClipboardRobot() {
  // StartCapClick tests this timer. Moving ClipImage to top 60 takes it below the 27-pixel strip.
  app_.Gather->TimerG.SetEnabled(false);
  StartCap.SetCaption("Start clipboard robot");
  ClipImage.SetTop(kHiddenClipTop);
}

// ---- Clicks on the strip ------------------------------------------------------

void TBar1::FormClick() {
  // FoundListActive is false from FormCreate until another window sets it.
  if (settings().FoundListActive) {
    app_.Found->Show();
  } else {
    app_.Srch->Show();
  }
}

void TBar1::LeftBtnClick() {
  // Pressing the button has already started a drag through the shared mouse handlers; the click
  // clears it.
  Dragging = false;
  if (settings().FoundListActive) {
    app_.Found->PrevDoc();
  } else {
    app_.Srch->Show();
  }
}

void TBar1::RightBtnClick() {
  Dragging = false;
  if (settings().FoundListActive) {
    app_.Found->NextDoc();
  } else {
    app_.Srch->Show();
  }
}

void TBar1::PURLBtnClick() { app_.Gather->GPrev(); }

void TBar1::NURLBtnClick() { app_.Gather->GWWWClick(); }

void TBar1::WWWImageClick() { app_.Gather->Show(); }

// ---- The popup menu -----------------------------------------------------------

void TBar1::SearchClick() { app_.Srch->Show(); }

void TBar1::ClipMenuClick() { app_.ClipURL->Show(); }

void TBar1::RebuildClick() {
  ShortString path;
  // A cancelled dialog returns with nothing changed.
  if (!app_.ui.services().dialogs.OpenFile(OpenDialog1, &path)) return;
  // The dialog offers the last file again next time, as it always did.
  OpenDialog1.file_name = path;
  // SaveClick compares its chosen path against CurrentDocument, so it must be set before the
  // rebuild runs.
  settings().CurrentDocument = path;
  app_.Progress->SetCaption(path);
  app_.rebuild.RebuildDocument();
}

void TBar1::SaveClick() {
  ShortString path;
  if (!app_.ui.services().dialogs.SaveFile(SaveDialog1, &path)) return;
  SaveDialog1.file_name = path;
  // The output is truncated before the document is read: writing over the
  // document would destroy it.
  if (EqualsIgnoreCase(path, settings().CurrentDocument)) {
    app_.ui.ShowMessage("You cannot save a file over itself!\rPlease choose another filename.");
    return;
  }
  // The chosen path stays as RebuildOutput, so later rebuilds from Open also write there.
  settings().RebuildOutput = path;
  app_.rebuild.RebuildDocument();
}

void TBar1::ExportClick() { app_.Export->Show(); }

void TBar1::GatherURLsClick() { app_.Gather->Show(); }

void TBar1::StartCapClick() {
  // The timer decides, not the caption: the URL list window's close stops
  // the robot behind this item's back.
  ui::Timer& robot = app_.Gather->TimerG;
  if (robot.enabled()) {
    StopClipboardRobot();
  } else {
    robot.SetEnabled(true);
    StartCap.SetCaption("Stop clipboard robot");
  }
}

void TBar1::SwitchButtonsClick() {
  UrlButtonsShown = !UrlButtonsShown;
  // The URL row sits at the same lefts as the cache row. At top 0 it covers the cache row; at top
  // 30 it falls below the strip.
  const int top = UrlButtonsShown ? kShownRowTop : kHiddenRowTop;
  for (ui::Control* control : std::initializer_list<ui::Control*>{&WWWImage, &NURLBtn, &PURLBtn}) {
    control->SetTop(top);
  }
  SwitchButtons.SetCaption(UrlButtonsShown ? "Switch buttons to Cache list"
                                           : "Switch buttons to URL list");
}

void TBar1::AboutClick() { app_.AboutBox->Show(); }

void TBar1::Help1Click() { ShowURL(HelpFileFor(app_.platform.program_path)); }

void TBar1::QuitClick() { Close(); }

void TBar1::PopupMenu1Popup() {
  ClipMenu.SetEnabled(false);
  ui::Clipboard& clipboard = app_.ui.services().clipboard;
  // Without clipboard text the item stays disabled. Otherwise it is enabled only when the cut text
  // is an accepted URL.
  if (!clipboard.HasText()) return;
  const ShortString text(clipboard.Text());
  ClipMenu.SetEnabled(IsAcceptedUrl(CutUrlText(text)));
}

// ---- Dragging -----------------------------------------------------------------

void TBar1::FormMouseDown(ui::MouseButton button, int x, int y) {
  if (button != ui::MouseButton::kLeft) return;
  // Only the left button starts a drag. The grab point is kept in the pressed control's
  // coordinates.
  DragStartX = static_cast<std::int16_t>(x);
  DragStartY = static_cast<std::int16_t>(y);
  Dragging = true;
}

void TBar1::FormMouseMove(int x, int y) {
  if (Dragging) DragTo(x, y);
}

void TBar1::FormMouseUp(ui::MouseButton /*button*/, int x, int y) {
  // The release position is applied before the drag ends, so the window finishes under the mouse.
  if (Dragging) DragTo(x, y);
  Dragging = false;
}

void TBar1::DragTo(int x, int y) {
  // Example: grabbed at x 10, the mouse reaches x 14 in the control's coordinates, so left grows
  // by 4 and the grabbed point is back under the mouse.
  SetBounds({left() + x - DragStartX, top() + y - DragStartY, width(), height()});
}

}  // namespace ovelin
