// The found window: the documents of the last cache listing, one found-list
// line each, with the commands that act on the selected document.
#ifndef OVELIN_CACHE_FOUND_WINDOW_H_
#define OVELIN_CACHE_FOUND_WINDOW_H_

#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TFound : public ui::Form {
 public:
  explicit TFound(OvelinApp& app);

  void FormCreate();

  // The toolbar's next and previous buttons: open the document after or
  // before the one last viewed.
  void NextDoc();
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

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_FOUND_WINDOW_H_
