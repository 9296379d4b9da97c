// The toolbar window, Ovelin's main window: a borderless strip that stays on
// top, with a row of buttons for the found list and one for the URL list, and
// the popup menu from which every other command starts. It holds the
// settings: they are loaded while it is created and saved when the Options
// dialog is confirmed and when it closes.
#ifndef OVELIN_APP_TOOLBAR_H_
#define OVELIN_APP_TOOLBAR_H_

#include <cstdint>
#include <string_view>

#include "app/browser_link.h"
#include "app/settings.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TBar1 : public ui::Form {
 public:
  // Where the URL row stands: over the cache row, or below the visible strip.
  static constexpr int kShownRowTop = 0;
  static constexpr int kHiddenRowTop = 30;
  // Where ClipImage stands while the robot does not blink it.
  static constexpr int kHiddenClipTop = 60;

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
  // URL list, each whether or not the other could be saved. What failed is
  // shown once, in one box that offers to retry it or to quit anyway; the
  // program stays open only while that box asks.
  void FormClose(CloseAction& action);

  // Asks the browser to show a URL or an existing local file.
  void ShowURL(std::string_view target);

  // A left click on the window or on Image1: the found window once a listing
  // found documents, the search dialog before.
  void FormClick();
  // The cache row's buttons: end any drag, then step through the found list,
  // or show the search dialog while there is none.
  void LeftBtnClick();
  void RightBtnClick();
  // The URL row: the previous URL, the next URL, the URL list window.
  void PURLBtnClick();
  void NURLBtnClick();
  void WWWImageClick();

  // The popup menu's commands.
  void SearchClick();
  void ClipMenuClick();
  // Rebuilds a file the user picks into the current RebuildOutput.
  void RebuildClick();
  // Rebuilds the current document into a file the user picks, which then
  // stays the output; refuses the document itself, whatever the letter case.
  void SaveClick();
  // Shows the export dialog (the found list or the whole cache, as a
  // mirror folder and/or a WARC file).
  void ExportClick();
  void GatherURLsClick();
  // Starts the robot, or stops it when the URL list window's timer runs.
  void StartCapClick();
  // Shows the other button row.
  void SwitchButtonsClick();
  void AboutClick();
  // Shows the help page beside the program file.
  void Help1Click();
  void QuitClick();
  // The menu opens: "Clipboard URL" is enabled only for a clipboard text
  // that holds an accepted URL before its first blank.
  void PopupMenu1Popup();

  // Stops the clipboard robot: the URL list window's timer stops, the robot
  // item reads "Start clipboard robot" again and the clipboard picture goes
  // out of sight. Run by the robot item and by the URL list window's close.
  void StopClipboardRobot();

  // Dragging the window by the left button on the window, Image1, WWWImage
  // or one of the four buttons. x and y are in the coordinates of the control
  // pressed, which moves with the window: the grabbed point stays under the
  // mouse.
  void FormMouseDown(ui::MouseButton button, int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(ui::MouseButton button, int x, int y);

  Settings& settings();

  ui::Button LeftBtn{*this, "LeftBtn", {1, 0, 27, 27}};
  ui::Image Image1{*this, "Image1", {30, 0, 27, 27}, "shapes"};
  ui::Button RightBtn{*this, "RightBtn", {59, 0, 27, 27}};
  ui::Button PURLBtn{*this, "PURLBtn", {1, kHiddenRowTop, 27, 27}};
  ui::Image WWWImage{*this, "WWWImage", {30, kHiddenRowTop, 27, 27}, "globe"};
  ui::Button NURLBtn{*this, "NURLBtn", {59, kHiddenRowTop, 27, 27}};
  ui::Image ClipImage{*this, "ClipImage", {32, kHiddenClipTop, 27, 27}, "clipboard"};

  ui::PopupMenu PopupMenu1{*this, "PopupMenu1"};
  ui::MenuItem Search{PopupMenu1, "Search", "&Search Cache..."};
  ui::MenuItem ClipMenu{PopupMenu1, "ClipMenu", "Clipboard URL"};
  ui::MenuItem Rebuild{PopupMenu1, "Rebuild", "&Open..."};
  ui::MenuItem Save{PopupMenu1, "Save", "Save &As..."};
  ui::MenuItem Export{PopupMenu1, "Export", "&Export..."};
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

  ui::FileDialogOptions OpenDialog1;
  ui::FileDialogOptions SaveDialog1;

  // The URL row stands over the cache row.
  bool UrlButtonsShown = false;
  // A drag is under way, grabbed at DragStartX, DragStartY of the control
  // pressed. One drag for the whole window.
  bool Dragging = false;
  std::int16_t DragStartX = 0;
  std::int16_t DragStartY = 0;

 private:
  // Moves the window so that the control's point x, y comes where the drag
  // grabbed it.
  void DragTo(int x, int y);

  OvelinApp& app_;
  BrowserLink browser_link_;
};

}  // namespace ovelin

#endif  // OVELIN_APP_TOOLBAR_H_
