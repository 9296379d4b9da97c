// The URL list window: an ordered list of URLs to visit, each item a mark
// (blank: unvisited, bullet: visited) followed by the URL. The list is loaded
// from "OVELIN.URL" at start, written back at exit, and stepped through in
// the browser from this window or the toolbar's URL row. The window also owns
// the clipboard robot's timer.
#ifndef OVELIN_URLS_URL_LIST_WINDOW_H_
#define OVELIN_URLS_URL_LIST_WINDOW_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TGather : public ui::Form {
 public:
  explicit TGather(OvelinApp& app);

  // Creation handler: stops the robot and loads the list from
  // Settings.UrlListFile when that file exists. A file that exists but cannot
  // be read whole leaves the list empty and is reported once; it is then kept
  // under the name BackupListFile() gives when its name is next written.
  void FormCreate();

  // Retrieve URL: shows the selected item's URL (the first item when none is
  // selected), marks it visited and selects the next one, or none after the
  // last. Raises "List index out of bounds" on an empty list.
  void GWWWClick();
  // Steps back: selects, shows and marks the item before the selected one; at
  // the top (or without a selection) says "At beginning of list" and brings
  // the window to the front.
  void GPrev();
  void CheckURL2Click();
  void UncheckURL1Click();
  void Cut1Click();
  void Copy1Click();
  void Delete1Click();
  void Clear1Click();
  // Replaces the list by a chosen file, only when that file was read whole;
  // otherwise raises the reading error and the list stays as it was.
  void OpenFile1Click();
  void Save1Click();
  void SaveAs1Click();
  void CloseWindow1Click();
  // Any close of the window: stops the clipboard robot as the toolbar does.
  void FormClose(CloseAction& action);

  // Paste: inserts the clipboard's URL (cut at its first blank or CR),
  // marked unvisited, before the selected item (the first when none is
  // selected). Texts that are no accepted URL are ignored; no duplicate
  // test, no sound, the clipboard stays. The selection stays on its item.
  void Paste1Click();

  // One tick of the clipboard robot (TimerG). Blinks the toolbar's
  // clipboard picture; when the clipboard holds text, takes it with the
  // timer stopped: with "Automatically" checked a new accepted URL is
  // appended (accept sound) and anything else refused (refuse sound),
  // otherwise the clipboard URL dialog is shown. The clipboard is emptied
  // and the timer started again, also when the tick ends in an error (a
  // full list), which is then raised.
  void TimerClip();

  // Writes the whole list to path; raises "Cannot create file <path>" when it
  // cannot. The old file is replaced at once or not at all.
  void WriteListFile(const ShortString& path);

  // The list operations of the clipboard part.
  // True when url is listed, unvisited or visited: an item equal to
  // UnvisitedMark + url or VisitedMark + url without regard to ASCII case.
  bool IsUrlListed(std::string_view url) const;
  // Adds item at the end, or before index (0 <= index <= count); the
  // selection stays on its item. Raise UrlListFullMessage() when the list
  // holds kMaxUrlListItems already.
  void AppendItem(std::string_view item);
  void InsertItem(int index, std::string_view item);

  // Every item, top to bottom.
  std::vector<std::string> Items() const;
  // Where a list file that could not be read at start is kept: its name with
  // the extension ".BAK".
  static ShortString BackupListFile(const ShortString& path);

  ui::ListBox GatherL{*this, "GatherL", {0, 0, 534, 294}, false};
  ui::Timer TimerG{*this, "TimerG", 500};

  ui::MainMenu MainMenu1{*this, "MainMenu1"};
  ui::MenuItem File1{MainMenu1, "File1", "&File"};
  ui::MenuItem OpenFile1{File1, "OpenFile1", "&Open File..."};
  ui::MenuItem Save1{File1, "Save1", "&Save"};
  ui::MenuItem SaveAs1{File1, "SaveAs1", "Save &As..."};
  ui::MenuItem N1{File1, "N1", "-"};
  ui::MenuItem CloseWindow1{File1, "CloseWindow1", "Close &Window", "Ctrl+W"};
  ui::MenuItem Edit1{MainMenu1, "Edit1", "&Edit"};
  ui::MenuItem Cut1{Edit1, "Cut1", "Cut", "Ctrl+X"};
  ui::MenuItem Copy1{Edit1, "Copy1", "Copy", "Ctrl+C"};
  ui::MenuItem Delete1{Edit1, "Delete1", "Delete", "Del"};
  ui::MenuItem Paste1{Edit1, "Paste1", "Paste", "Ctrl+V"};
  ui::MenuItem N2{Edit1, "N2", "-"};
  ui::MenuItem Clear1{Edit1, "Clear1", "Clear List"};
  ui::MenuItem WWW1{MainMenu1, "WWW1", "&WWW"};
  ui::MenuItem RetrieveURL1{WWW1, "RetrieveURL1", "Retrieve URL"};
  ui::MenuItem CheckURL1{WWW1, "CheckURL1", "-"};
  ui::MenuItem CheckURL2{WWW1, "CheckURL2", "Check URL"};
  ui::MenuItem UncheckURL1{WWW1, "UncheckURL1", "Uncheck URL", "Ctrl+U"};

  ui::FileDialogOptions OpenDialog1;
  ui::FileDialogOptions SaveDialog1;

  // The file Save writes to: the list file loaded at start or last opened.
  ShortString CurrentListFile;
  // The clipboard robot's blink phase.
  int BlinkCount = 0;

 private:
  // Replaces the list by items and selects the first.
  void LoadItems(const std::vector<std::string>& items);
  // Shows the item at index in the browser and marks it visited; the mark
  // goes to whatever item stands at index once the browser has been told.
  void ShowAndMark(int index);
  // Puts mark in place of the selected item's first character.
  void MarkSelected(char mark);

  OvelinApp& app_;
  // A list file that could not be read at start; empty when none.
  ShortString unread_list_file_;
};

}  // namespace ovelin

#endif  // OVELIN_URLS_URL_LIST_WINDOW_H_
