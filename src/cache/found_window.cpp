#include "cache/found_window.h"

#include "app/ovelin_app.h"

namespace ovelin {

TFound::TFound(OvelinApp& app) : ui::Form(app.ui, "Found", {3, 94, 632, 383}), app_(app) {
  SetCaption("Search");
}

void TFound::FormCreate() {}

}  // namespace ovelin
