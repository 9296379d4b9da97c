#include "urls/clip_url_dialog.h"

#include "app/ovelin_app.h"

namespace ovelin {

TClipURL::TClipURL(OvelinApp& app) : ui::Form(app.ui, "ClipURL", {71, 107, 517, 89}), app_(app) {
  SetCaption("Clipboard contents:");
}

void TClipURL::FormCreate() {}

}  // namespace ovelin
