#include "rebuild/image_links_window.h"

#include "app/ovelin_app.h"

namespace ovelin {

TProgress::TProgress(OvelinApp& app) : ui::Form(app.ui, "Progress", {0, 0, 501, 318}), app_(app) {
  SetCaption("Image Links");
}

void TProgress::FormCreate() {}

}  // namespace ovelin
