/*
 * Builds the search form (directory, Since and Before date boxes, optional text) and hands over to
 * the found window on OK. The date boxes hold preset words, and ConvertBox swaps a word for a date
 * whenever ConvertDatePreset returns one. Since is converted when it changes and again on OK,
 * Before only on OK. FormShow keeps OKBtn's caption in step and runs on show, on each text edit
 * and after Since changes. OKBtnClick converts both boxes before it hides the form, so the listing
 * reads the converted texts.
 */
#include "cache/search_dialog.h"

#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "cache/date_presets.h"
#include "cache/found_window.h"

namespace ovelin {

namespace {

// When Since equals this text, ignoring case, OKBtn keeps the "List All Documents" caption.
constexpr char kCreationDate[] = "0000.00.00 00:00";

// When ConvertDatePreset returns nothing, the box keeps its text, so a typed date or an unknown
// word stays as it is. The words value decides which presets are converted by this call.
void ConvertBox(ui::ComboBox& box, PresetWords words, const DosDateTime& now) {
  if (std::optional<ShortString> date = ConvertDatePreset(box.text(), words, now)) {
    box.SetText(*date);
  }
}

}  // namespace

TSrch::TSrch(OvelinApp& app) : ui::Form(app.ui, "Srch", {0, 0, 428, 235}), app_(app) {
  SetCaption("Find documents with...");
  border = Border::kDialog;
  placement = Placement::kScreenCenter;
  SetFont({"MS Sans Serif", 11, true});
  Dir.SetHint("Directory to search");
  FDateC1.SetItems({"this morning", "yesterday", "this week", "last week", "a week ago",
                    "a month ago", "1996.01.01 00:00", "creation"});
  FDateC1.SetText("this morning");
  FDateC1.SetHint("yyyy.mm.dd hh.mm");
  TDate.SetItems({"Now", "Today", "1996.12.31 23:59"});
  TDate.SetText("Now");
  TDate.SetHint("yyyy.mm.dd hh:mm");
  STxt.SetHint("Leave blank to index all documents");
  OKBtn.SetPicture("ok");
  OKBtn.SetRole(ui::Button::Role::kDefault);
  OKBtn.SetHint("Build list of matching documents");
  OKBtn.SetTabStop(false);
  CancelBtn.SetPicture("cancel");
  CancelBtn.SetRole(ui::Button::Role::kCancel);
  SetFocus(&OKBtn);

  // FormShow is both the show handler and STxt's change handler, so the caption follows every edit
  // of the text.
  OnShow = [this] { FormShow(); };
  STxt.OnChange = [this] { FormShow(); };
  STxt.OnKeyPress = [this](char& key) { STxtKeyPress(key); };
  FDateC1.OnChange = [this] { FDateC1Change(); };
  DBrowse.OnClick = [this] { DBrowseClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
  CancelBtn.OnClick = [this] { CancelBtnClick(); };
}

void TSrch::FormCreate() {
  TDate.SetText("now");
  FDateC1.SetText("this morning");
  Dir.SetText(app_.Options->NSCache.text());
  STxt.SetHint("Documents containing this text string\ror leave blank to see all documents");
}

void TSrch::FormShow() {
  OKBtn.SetCaption("List All Documents");
  // Since "1996.01.01 00:00" with an empty text gives "List Recent Documents". With text "x", the
  // next line overrides it to "List Matching Documents".
  if (!EqualsIgnoreCase(FDateC1.text(), kCreationDate)) OKBtn.SetCaption("List Recent Documents");
  if (!STxt.text().empty()) OKBtn.SetCaption("List Matching Documents");
}

void TSrch::FDateC1Change() {
  ConvertBox(FDateC1, PresetWords::kSinceOnChange, app_.platform.clock.Now());
  FormShow();
}

void TSrch::DBrowseClick() {
  ShortString chosen;
  if (app_.ui.services().dialogs.SelectDirectory("", &chosen)) Dir.SetText(chosen);
}

void TSrch::STxtKeyPress(char& key) {
  if (key != '\r') return;
  // Spent here, so that the default button does not start a second listing.
  key = 0;
  OKBtnClick();
}

void TSrch::OKBtnClick() {
  const DosDateTime now = app_.platform.clock.Now();
  // Both boxes are converted against the same now, so a Since preset and a Before preset refer to
  // one moment. This happens before Hide and FillList.
  ConvertBox(FDateC1, PresetWords::kSinceOnOk, now);
  ConvertBox(TDate, PresetWords::kBefore, now);
  Hide();
  app_.Found->Show();
  app_.Found->FillList();
  // True only when the listing produced at least one entry.
  app_.settings.FoundListActive = app_.Found->FoundL.Count() > 0;
}

void TSrch::CancelBtnClick() { Close(); }

}  // namespace ovelin
