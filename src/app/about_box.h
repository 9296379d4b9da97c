// The About box: the program's picture, name and version, and a way to the
// project's web page to look for a newer version.
#ifndef OVELIN_APP_ABOUT_BOX_H_
#define OVELIN_APP_ABOUT_BOX_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

// The project's web page, opened by "Update...".
inline constexpr char kOvelinHomePage[] = "http://ovelin.example.org/";

class TAboutBox : public ui::Form {
 public:
  explicit TAboutBox(OvelinApp& app);

  void FormCreate();
  // The box opens with the OK button focused.
  void FormShow();
  void OKButtonClick();
  // Enter and Esc close the box, on the box and on its buttons.
  void FormKeyPress(char& key);
  // Opens the project's web page in the browser.
  void UpdateClick();

  ui::Panel Panel1{*this, "Panel1", {8, 8, 332, 160}};
  ui::Image ProgramIcon{*this, "ProgramIcon", {24, 32, 96, 96}, "ovelin"};
  ui::Label ProductName{*this, "ProductName", {140, 64, 180, 32}, "Ovelin 0.89"};
  ui::Button OKButton{*this, "OKButton", {93, 178, 75, 27}, "OK"};
  ui::Button Update{*this, "Update", {180, 178, 75, 27}, "Update..."};

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_ABOUT_BOX_H_
