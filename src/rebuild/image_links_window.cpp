#include "rebuild/image_links_window.h"

#include "app/ovelin_app.h"

namespace ovelin {

TProgress::TProgress(OvelinApp& app)
    : ui::Form(app.ui, "Progress", {0, 0, 501, 318}), app_(app) {
  SetCaption("Image Links");
  border = Border::kSingle;
  SetFont({"System", 11, false});
  List.SetFont({"Courier New", 11, false});
  List.SetTabOrder(0);
  Gauge1.fore_color = "blue";
  Gauge1.back_color = "red";
  Gauge1.SetShowText(false);
  View.SetHint("View selected image file");
  View.SetTabOrder(1);
  Cancel.SetTabOrder(2);
  ViewDoc.SetHint("Show rebuilt document");
  ViewDoc.SetTabOrder(3);
}

void TProgress::FormCreate() {}

}  // namespace ovelin
