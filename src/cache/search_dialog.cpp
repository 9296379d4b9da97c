#include "cache/search_dialog.h"

#include "app/ovelin_app.h"

namespace ovelin {

TSrch::TSrch(OvelinApp& app) : ui::Form(app.ui, "Srch", {0, 0, 428, 235}), app_(app) {
  SetCaption("Find documents with...");
  border = Border::kDialog;
  placement = Placement::kScreenCenter;
  SetFont({"MS Sans Serif", 11, true});
  Dir.SetHint("Directory to search");
  FDateC1.SetItems({"this morning", "yesterday", "this week", "last week", "a week ago",
                    "a month ago", "1996.01.01 00:00", "creation"});
  FDateC1.SetText("this morning");
  FDateC1.SetHint("yyyy.mm.dd hh.mm");
  TDate.SetItems({"Now", "Today", "1996.12.31 23:59"});
  TDate.SetText("Now");
  TDate.SetHint("yyyy.mm.dd hh:mm");
  STxt.SetHint("Leave blank to index all documents");
  OKBtn.SetPicture("ok");
  OKBtn.SetRole(ui::Button::Role::kDefault);
  OKBtn.SetHint("Build list of matching documents");
  OKBtn.SetTabStop(false);
  CancelBtn.SetPicture("cancel");
  CancelBtn.SetRole(ui::Button::Role::kCancel);
}

void TSrch::FormCreate() {}

}  // namespace ovelin
