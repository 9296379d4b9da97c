#include "cache/search_dialog.h"

#include "app/ovelin_app.h"

namespace ovelin {

TSrch::TSrch(OvelinApp& app) : ui::Form(app.ui, "Srch", {0, 0, 428, 235}), app_(app) {
  SetCaption("Find documents with...");
}

void TSrch::FormCreate() {}

}  // namespace ovelin
