// The search dialog: the directory to list, the retrieval-date range and an
// optional text, read again by the listing for every file.
#ifndef OVELIN_CACHE_SEARCH_DIALOG_H_
#define OVELIN_CACHE_SEARCH_DIALOG_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TSrch : public ui::Form {
 public:
  explicit TSrch(OvelinApp& app);

  // Sets the date boxes to "this morning" and "now", the directory to the
  // cache directory of the Options dialog, and the text field's hint.
  void FormCreate();
  // Applies the caption rule to OKBtn: "List All Documents", "List Recent
  // Documents" when Since is not "0000.00.00 00:00", "List Matching
  // Documents" when a text is given; the last that applies wins. Also the
  // change handler of STxt.
  void FormShow();
  // Converts the Since presets that need no OK, then applies the caption
  // rule.
  void FDateC1Change();
  // Lets the user pick the directory with the platform's dialog.
  void DBrowseClick();
  // Enter runs OKBtnClick once; the key is then spent.
  void STxtKeyPress(char& key);
  // Converts the presets of both boxes, hides the dialog, shows the found
  // window, runs the listing, and sets FoundListActive from its result.
  void OKBtnClick();
  // Hides the dialog; nothing else changes.
  void CancelBtnClick();

  ui::Bevel Bevel2{*this, "Bevel2", {8, 4, 413, 61}};
  ui::Label Label2{*this, "Label2", {14, 15, 60, 16}, "Directory:"};
  ui::Edit Dir{*this, "Dir", {80, 13, 329, 20}, "c:\\netscape\\cache"};
  ui::Button DBrowse{*this, "DBrowse", {80, 38, 89, 21}, "Browse..."};
  ui::Bevel Bevel3{*this, "Bevel3", {8, 70, 413, 49}};
  ui::Label Label5{*this, "Label5", {151, 75, 130, 16}, "Originally retrieved:"};
  ui::Label Label3{*this, "Label3", {20, 98, 44, 16}, "Since:"};
  ui::ComboBox FDateC1{*this, "FDateC1", {68, 94, 145, 21}};
  ui::Label Label4{*this, "Label4", {224, 98, 44, 16}, "Before:"};
  ui::ComboBox TDate{*this, "TDate", {272, 94, 145, 21}};
  ui::Bevel Bevel1{*this, "Bevel1", {8, 126, 413, 61}};
  ui::Label Label1{*this, "Label1", {18, 135, 40, 16}, "Text:"};
  ui::Edit STxt{*this, "STxt", {72, 131, 329, 20}};
  ui::CheckBox CaseSens{*this, "CaseSens", {72, 155, 171, 17}, "Case Sensitive"};
  ui::Button OKBtn{*this, "OKBtn", {62, 196, 233, 27}, "List Matching Documents"};
  ui::Button CancelBtn{*this, "CancelBtn", {333, 198, 77, 23}, "Cancel"};

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_SEARCH_DIALOG_H_
