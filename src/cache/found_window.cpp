#include "cache/found_window.h"

#include "app/ovelin_app.h"

namespace ovelin {

TFound::TFound(OvelinApp& app) : ui::Form(app.ui, "Found", {3, 94, 632, 383}), app_(app) {
  SetCaption("Search");
  border = Border::kSizeable;
  client_size = false;
  SetFont({"System", 13, false});
  FoundL.SetFont({"Courier New", 11, false});
  const ui::Font panel_font{"System", 12, true};
  for (ui::Panel* panel : {&NDocs, &NFiles, &KB}) {
    panel->bevel_inner = ui::Panel::BevelStyle::kLowered;
    panel->bevel_outer = ui::Panel::BevelStyle::kLowered;
    panel->SetFont(panel_font);
  }
  Refresh.SetPicture("refresh");
  StopBtn.SetPicture("stop");
  StopBtn.SetEnabled(false);
  NDocs.SetHint("Number of html documents");
  NFiles.SetHint("Number of files in directory");
  KB.SetHint("Cache or directory size");
  LoadURL.SetHint("Reload document from the network");
  WWWURL.SetReadOnly(true);
  WWWURL.SetHint("URL of selected document");
  View.SetHint("View file as cached");
  ViewImage.SetHint("View document's images");
  VDoc.SetHint("View reconstructed document");
  Rebuild.SetHint("Save reconstructed document and images");
}

void TFound::FormCreate() {}

// Until the stepping through the list is built, the buttons bring the list
// up, where the user can pick the document.
void TFound::NextDoc() { Show(); }

void TFound::PrevDoc() { Show(); }

}  // namespace ovelin
