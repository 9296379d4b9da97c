#include "app/about_box.h"

#include "app/ovelin_app.h"

namespace ovelin {

TAboutBox::TAboutBox(OvelinApp& app) : ui::Form(app.ui, "AboutBox", {0, 0, 348, 213}), app_(app) {
  SetCaption("About");
}

void TAboutBox::FormCreate() {}

}  // namespace ovelin
