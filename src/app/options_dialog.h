// The Options dialog: the cache directory, the Netscape program and the two
// rebuild options. It always opens with the current settings.
#ifndef OVELIN_APP_OPTIONS_DIALOG_H_
#define OVELIN_APP_OPTIONS_DIALOG_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TOptions : public ui::Form {
 public:
  explicit TOptions(OvelinApp& app);

  // Copy the settings into the controls.
  void FormCreate();
  void FormShow();
  // Copies the controls back into the settings; the button then closes the
  // dialog with the result OK.
  void OKBtnClick();

  ui::Notebook OptionsBk{*this, "OptionsBk", {0, 0, 427, 224}, {"Options", "Directories"}};
  ui::CheckBox LocalURL{*this, "LocalURL", {24, 24, 380, 17},
                        "Link to cached html document if available"};
  ui::Label Note{*this, "Label3", {44, 44, 360, 14}, "This option slows the rebuild process."};
  ui::CheckBox FixLinks{*this, "FixLinks", {24, 76, 380, 17},
                        "Convert relative links to absolute URLs"};
  ui::Label Label1{*this, "Label1", {24, 20, 200, 16}, "Netscape Cache Directory:"};
  ui::Edit NSCache{*this, "NSCache", {24, 38, 369, 24}};
  ui::Label Label2{*this, "Label2", {24, 80, 200, 16}, "Netscape Program:"};
  ui::Edit NSProgram{*this, "NSProgram", {24, 98, 369, 24}};
  ui::Button OKBtn{*this, "OKBtn", {246, 190, 80, 27}, "OK"};
  ui::Button CancelBtn{*this, "CancelBtn", {336, 190, 80, 27}, "Cancel"};

 private:
  void CopySettingsIn();

  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_OPTIONS_DIALOG_H_
