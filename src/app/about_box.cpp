/*
 * Builds the About box's controls in code and wires their events. OK, Enter and Esc close the box,
 * and Update passes the home page to the toolbar's ShowURL. SetHomePage keeps Update's enabled
 * state and hint in step with whether a page is set.
 */
#include "app/about_box.h"

#include <initializer_list>

#include "app/ovelin_app.h"
#include "app/toolbar.h"

#ifndef OVELIN_HOME_PAGE
// With no page configured the string is empty, so SetHomePage leaves Update disabled with
// kNoHomePageHint.
#define OVELIN_HOME_PAGE ""
#endif

namespace ovelin {

const char kOvelinHomePage[] = OVELIN_HOME_PAGE;

TAboutBox::TAboutBox(OvelinApp& app) : ui::Form(app.ui, "AboutBox", {0, 0, 348, 213}), app_(app) {
  SetCaption("About");
  border = Border::kDialog;
  placement = Placement::kScreenCenter;

  Panel1.bevel_inner = ui::Panel::BevelStyle::kLowered;
  Panel1.bevel_outer = ui::Panel::BevelStyle::kRaised;
  ProgramIcon.SetParent(&Panel1);
  ProgramIcon.stretch = true;
  ProductName.SetParent(&Panel1);
  ProductName.SetFont({"", 20, true});

  OKButton.SetPicture("ok");
  OKButton.SetFont({"", 0, true});
  OKButton.SetRole(ui::Button::Role::kDefault);
  OKButton.SetModalResult(ui::kMrOk);
  // Runs after the buttons are set up, so Update reflects the build's page from the start; later
  // calls may replace it.
  SetHomePage(kOvelinHomePage);

  OnShow = [this] { FormShow(); };
  OKButton.OnClick = [this] { OKButtonClick(); };
  Update.OnClick = [this] { UpdateClick(); };
  for (ui::Control* control : std::initializer_list<ui::Control*>{this, &OKButton, &Update}) {
    control->OnKeyPress = [this](char& key) { FormKeyPress(key); };
  }
}

void TAboutBox::FormCreate() { SetFocus(&OKButton); }

void TAboutBox::FormShow() { SetFocus(&OKButton); }

void TAboutBox::OKButtonClick() { Close(); }

void TAboutBox::FormKeyPress(char& key) {
  if (key == '\r' || key == '\x1b') Close();
}

void TAboutBox::UpdateClick() {
  // This check repeats the disabled state, so a direct call made without a page does nothing.
  if (!home_page_.empty()) app_.Bar1->ShowURL(home_page_);
}

void TAboutBox::SetHomePage(std::string_view address) {
  home_page_ = address;
  Update.SetEnabled(!home_page_.empty());
  Update.SetHint(home_page_.empty() ? kNoHomePageHint : kUpdateHint);
}

}  // namespace ovelin
