// The toolbar window, Ovelin's main window. It holds the settings: they are
// loaded while it is created and saved when the Options dialog is confirmed
// and when it closes.
#ifndef OVELIN_APP_TOOLBAR_H_
#define OVELIN_APP_TOOLBAR_H_

#include "app/settings.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TBar1 : public ui::Form {
 public:
  explicit TBar1(OvelinApp& app);

  // Creation handler: size and hint, the settings, the initial state.
  void FormCreate();
  // Fills the settings and the window's position from Netscape's
  // configuration and then "OVELIN.INI".
  void LoadIniFile();
  // Writes the six keys of "OVELIN.INI"; raises "Unable to write to
  // OVELIN.INI" when it cannot.
  void SaveIniFile();
  // Shows the Options dialog modally and saves the settings on OK only.
  void OptionsClick();
  // The window closes, which ends the program: saves the settings, then the
  // URL list. An error keeps the window open.
  void FormClose(CloseAction& action);

  Settings& settings();

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_TOOLBAR_H_
