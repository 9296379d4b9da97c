/*
 * Builds the Options form and places its controls on the notebook's two pages. It moves values
 * between the shared Settings and the controls. The settings are copied in when the form is
 * created and again on every show, so text left in the fields after Cancel is replaced the next
 * time the form opens. Only the OK button's click handler writes the controls back into the
 * settings.
 */
#include "app/options_dialog.h"

#include "app/ovelin_app.h"

namespace ovelin {

TOptions::TOptions(OvelinApp& app) : ui::Form(app.ui, "Options", {0, 0, 427, 224}), app_(app) {
  SetCaption("Options");
  border = Border::kDialog;
  placement = Placement::kScreenCenter;

  // Page 0 holds the two rebuild options and their note; page 1 holds the two path fields and
  // their labels. The casts give the braced list a single element type.
  for (ui::Control* page_one : {static_cast<ui::Control*>(&LocalURL), static_cast<ui::Control*>(&Note),
                                static_cast<ui::Control*>(&FixLinks)}) {
    page_one->SetParent(&OptionsBk, 0);
  }
  for (ui::Control* page_two : {static_cast<ui::Control*>(&Label1), static_cast<ui::Control*>(&NSCache),
                                static_cast<ui::Control*>(&Label2), static_cast<ui::Control*>(&NSProgram)}) {
    page_two->SetParent(&OptionsBk, 1);
  }
  LocalURL.SetHint("Unchecked: links point to original pages on the WWW");
  Note.SetFont({"MS Sans Serif", 10, false});
  FixLinks.SetHint("Unchecked: relative links in documents will not function");
  NSCache.SetHint("Leave blank for automatic access");
  NSProgram.SetHint("Location of Netscape 2.0 EXE");

  OKBtn.SetRole(ui::Button::Role::kDefault);
  OKBtn.SetModalResult(ui::kMrOk);
  // This handler stores the values, and the modal result set above is what closes the form with
  // OK.
  OKBtn.OnClick = [this] { OKBtnClick(); };
  CancelBtn.SetRole(ui::Button::Role::kCancel);
  CancelBtn.SetModalResult(ui::kMrCancel);

  // Reloading on each show discards edits abandoned with Cancel.
  OnShow = [this] { FormShow(); };
}

void TOptions::CopySettingsIn() {
  const Settings& s = app_.settings;
  NSCache.SetText(s.CacheDir);
  NSProgram.SetText(s.NetscapeProgram);
  LocalURL.SetChecked(s.LinkLocalUrl);
  FixLinks.SetChecked(s.ConvertRelativeLinks);
}

void TOptions::FormCreate() { CopySettingsIn(); }

void TOptions::FormShow() { CopySettingsIn(); }

void TOptions::OKBtnClick() {
  Settings& s = app_.settings;
  // The edit text is stored exactly as typed; no trailing backslash is removed here.
  s.CacheDir = NSCache.text();
  s.NetscapeProgram = NSProgram.text();
  s.LinkLocalUrl = LocalURL.checked();
  s.ConvertRelativeLinks = FixLinks.checked();
}

}  // namespace ovelin
