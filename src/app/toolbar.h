// The toolbar window, Ovelin's main window. It holds the settings: they are
// loaded while it is created and saved when the Options dialog is confirmed
// and when it closes.
#ifndef OVELIN_APP_TOOLBAR_H_
#define OVELIN_APP_TOOLBAR_H_

#include <string_view>

#include "app/browser_link.h"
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

  // Asks the browser to show a URL or an existing local file.
  void ShowURL(std::string_view target);

  // Stops the clipboard robot: the URL list window's timer stops, the robot
  // item reads "Start clipboard robot" again and the clipboard picture goes
  // out of sight. Run by the robot item and by the URL list window's close.
  void StopClipboardRobot();

  Settings& settings();

  ui::Button LeftBtn{*this, "LeftBtn", {1, 0, 27, 27}};
  ui::Image Image1{*this, "Image1", {30, 0, 27, 27}, "shapes"};
  ui::Button RightBtn{*this, "RightBtn", {59, 0, 27, 27}};
  ui::Button PURLBtn{*this, "PURLBtn", {1, 30, 27, 27}};
  ui::Image WWWImage{*this, "WWWImage", {30, 30, 27, 27}, "globe"};
  ui::Button NURLBtn{*this, "NURLBtn", {59, 30, 27, 27}};
  ui::Image ClipImage{*this, "ClipImage", {32, 60, 27, 27}, "clipboard"};

  ui::PopupMenu PopupMenu1{*this, "PopupMenu1"};
  ui::MenuItem Search{PopupMenu1, "Search", "&Search Cache..."};
  ui::MenuItem ClipMenu{PopupMenu1, "ClipMenu", "Clipboard URL"};
  ui::MenuItem Rebuild{PopupMenu1, "Rebuild", "&Open..."};
  ui::MenuItem Save{PopupMenu1, "Save", "Save &As..."};
  ui::MenuItem N1{PopupMenu1, "N1", "-"};
  ui::MenuItem GatherURLs{PopupMenu1, "GatherURLs", "Show &URL List"};
  ui::MenuItem StartCap{PopupMenu1, "StartCap", "Start &clipboard robot"};
  ui::MenuItem SwitchButtons{PopupMenu1, "SwitchButtons", "Switch &buttons to URL list"};
  ui::MenuItem N2{PopupMenu1, "N2", "-"};
  ui::MenuItem Options{PopupMenu1, "Options", "Setup/Options..."};
  ui::MenuItem About{PopupMenu1, "About", "About Ovelin  ..."};
  ui::MenuItem Help1{PopupMenu1, "Help1", "&Help"};
  ui::MenuItem N3{PopupMenu1, "N3", "-"};
  ui::MenuItem Quit{PopupMenu1, "Quit", "E&xit", "Ctrl+Q"};

 private:
  OvelinApp& app_;
  BrowserLink browser_link_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_TOOLBAR_H_
