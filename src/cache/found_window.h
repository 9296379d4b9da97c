// The found window: the documents of the last cache listing, one found-list
// line each, with the commands that act on the selected document.
#ifndef OVELIN_CACHE_FOUND_WINDOW_H_
#define OVELIN_CACHE_FOUND_WINDOW_H_

#include <string_view>

#include "platform/dosfs.h"
#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

// The caption of the image links window for an untitled document ends in
// "?" (the listing's title), like any other: the window then still tells the
// line's place in the list, and WWWURL shows which document it is.
class TFound : public ui::Form {
 public:
  explicit TFound(OvelinApp& app);

  void FormCreate();

  // Lists the search dialog's directory into FoundL: the found-list lines of
  // its documents that pass the dialog's filters, oldest first, with the
  // panels counting up, messages running after every entry and line, and
  // StopBtn ending it early. Afterwards the newest line is selected and its
  // URL shown.
  void FillList();
  // Adds at most one line for the file at path, reading the search dialog's
  // filters as they stand now.
  void AddListingLine(std::string_view path, const DirEntry& entry);
  // Shows the selected line's caption in the image links window and its URL
  // in WWWURL; nothing when no line is selected.
  void FoundLClick();
  // View Document (also a double-click, Enter, d, NextDoc and PrevDoc):
  // stops a running listing, marks the selected line visited, rebuilds its
  // document into "OVELIN$$.htm" ("OVELIN$$.txt" for a .txt document) in
  // ListingDir, has Netscape show it, and closes the window.
  void VDocClick();
  // View File: has Netscape show the selected cache file as it is, unmarked,
  // and closes the window.
  void FoundViewClick();
  // Copy...: marks the selected line, makes its document the current one and
  // asks where to save it rebuilt; confirmed, the document is rebuilt there
  // with its cached images beside it and the window closes. Cancelled, the
  // mark and the current document stay.
  void RebuildClick();
  // WWW: has Netscape load WWWURL from the network, and closes the window.
  void LoadURLClick();
  // View Images: brings up the image links window.
  void ViewImageClick();
  // Close, and Esc: stops a running listing and closes the window.
  void CancelClick();
  // The Stop picture: the running listing ends after its current entry.
  void StopBtnClick();
  // Lists the directory again; no line counts as viewed afterwards.
  void RefreshClick();
  // Keys in the list and the command buttons: Esc closes, v/V views the
  // file, Enter/d/D views the document, c/C copies it. The key goes on to
  // the control unchanged.
  void FormKeyPress(char& key);

  // The toolbar's next arrow: opens the line after the one last viewed (or
  // the selected line, or the first), then selects the line after it.
  // After the last line the selection is cleared, so the next step starts
  // again at the first line.
  void NextDoc();
  // The toolbar's previous arrow: opens the line before the selected one;
  // with the first line or none selected it brings up the window instead.
  void PrevDoc();

  ui::ListBox FoundL{*this, "FoundL", {11, 10, 606, 243}, true};
  ui::Button Refresh{*this, "Refresh", {12, 256, 25, 25}};
  ui::Panel NDocs{*this, "NDocs", {56, 258, 160, 21}};
  ui::Panel NFiles{*this, "NFiles", {230, 258, 160, 21}};
  ui::Panel KB{*this, "KB", {404, 258, 160, 21}};
  ui::Button StopBtn{*this, "StopBtn", {590, 256, 25, 25}};
  ui::Button LoadURL{*this, "LoadURL", {6, 286, 65, 23}, "WWW"};
  ui::Edit WWWURL{*this, "WWWURL", {80, 286, 521, 27}};
  ui::Button View{*this, "View", {8, 321, 89, 27}, "&View File"};
  ui::Button ViewImage{*this, "ViewImage", {118, 321, 107, 27}, "View &Images"};
  ui::Button VDoc{*this, "VDoc", {242, 321, 135, 27}, "View &Document"};
  ui::Button Rebuild{*this, "Rebuild", {390, 321, 109, 27}, "&Copy..."};
  ui::Button Cancel{*this, "Cancel", {520, 321, 89, 27}, "Close"};

  // The directory last listed, lower case, without a trailing backslash.
  ShortString ListingDir;
  // The listing's stop request.
  bool Stopped = false;

  // Copy...'s dialog, with the platform's default settings; each Copy...
  // proposes the current rebuild output.
  ui::FileDialogOptions SaveDialog1;

 private:
  // ListingDir, "\" and the line's file name.
  ShortString DocumentPath(const ShortString& line) const;
  // Puts the visited mark into the selected line (delete, add, select again);
  // returns the line's index.
  int MarkSelectedVisited();

  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_FOUND_WINDOW_H_
