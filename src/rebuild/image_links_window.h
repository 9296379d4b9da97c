// The image links window: a rebuild run's progress, and afterwards the images
// and cached pages the rebuilt document refers to.
#ifndef OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_
#define OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_

#include "platform/ui/controls.h"

namespace ovelin {

class OvelinApp;

class TProgress : public ui::Form {
 public:
  explicit TProgress(OvelinApp& app);

  void FormCreate();

  // View Image, and a double-click on the list: shows the cache file of the
  // selected line in Netscape.
  void ViewClick();
  // View Document, and Enter: shows the rebuilt document (when the caption
  // names one) and closes the window.
  void ViewDocClick();
  // Close, and Esc: asks a running rebuild to stop after its current block
  // and closes the window. Closing through the title bar only hides it.
  void CancelClick();
  // Esc and Enter anywhere in the window.
  void FormKeyPress(char& key);

  ui::ListBox List{*this, "List", {6, 6, 489, 241}, true};
  ui::Gauge Gauge1{*this, "Gauge1", {10, 254, 481, 21}};
  ui::Button View{*this, "View", {10, 284, 110, 27}, "View Image"};
  ui::Button ViewDoc{*this, "ViewDoc", {196, 284, 110, 27}, "View Document"};
  ui::Button Cancel{*this, "Cancel", {381, 284, 110, 27}, "Close"};

  // Set by Close (not by the title bar) during a run; the run ends after its
  // current block.
  bool StopRequested = false;

 private:
  OvelinApp& app_;
};

}  // namespace ovelin

#endif  // OVELIN_REBUILD_IMAGE_LINKS_WINDOW_H_
