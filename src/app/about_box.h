// The About box: the program's picture, name and version, and a way to the
// project's web page to look for a newer version.
#ifndef OVELIN_APP_ABOUT_BOX_H_
#define OVELIN_APP_ABOUT_BOX_H_

#include <string>
#include <string_view>

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

// The project's web page as the build was configured with it (the CMake
// setting OVELIN_HOME_PAGE); empty when the build has none.
extern const char kOvelinHomePage[];

// The hints of "Update...", with and without a page to open.
inline constexpr char kUpdateHint[] = "Check WWW for new version";
inline constexpr char kNoHomePageHint[] = "This build has no home page";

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

  // The page "Update..." opens; while it is empty the button is disabled and
  // its hint says that there is none. Starts as kOvelinHomePage.
  void SetHomePage(std::string_view address);
  const std::string& home_page() const { return home_page_; }

  ui::Panel Panel1{*this, "Panel1", {8, 8, 332, 160}};
  ui::Image ProgramIcon{*this, "ProgramIcon", {24, 32, 96, 96}, "ovelin"};
  ui::Label ProductName{*this, "ProductName", {140, 64, 180, 32}, "Ovelin 0.89"};
  ui::Button OKButton{*this, "OKButton", {93, 178, 75, 27}, "OK"};
  ui::Button Update{*this, "Update", {180, 178, 75, 27}, "Update..."};

 private:
  OvelinApp& app_;
  std::string home_page_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_ABOUT_BOX_H_
