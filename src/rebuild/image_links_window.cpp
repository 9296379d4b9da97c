#include "rebuild/image_links_window.h"

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "rebuild/cache_file_copy.h"

namespace ovelin {

namespace {

constexpr char kEnter = 13;
constexpr char kEscape = 27;

}  // namespace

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

  List.OnDblClick = [this] { ViewClick(); };
  View.OnClick = [this] { ViewClick(); };
  ViewDoc.OnClick = [this] { ViewDocClick(); };
  Cancel.OnClick = [this] { CancelClick(); };
  OnKeyPress = [this](char& key) { FormKeyPress(key); };
  List.OnKeyPress = [this](char& key) { FormKeyPress(key); };
  // Enter on a focused button presses that button, as buttons do; only Esc
  // is the window's.
  for (ui::Button* button : {&View, &ViewDoc, &Cancel}) {
    button->OnKeyPress = [this](char& key) {
      if (key != kEnter) FormKeyPress(key);
    };
  }
}

void TProgress::FormCreate() {}

void TProgress::ViewClick() {
  const int selected = List.item_index();
  if (selected < 0) {
    app_.ui.ShowMessage("Please select an image first");
    return;
  }
  // Columns 1 to 45 hold the value; the cache file name follows, then its
  // status after a blank.
  ShortString name = List.Item(selected);
  name.Delete(1, 45);
  // A name that a page or the index made lead out of the cache directory
  // (M0\..\..\X) names no cache file: like a missing one, it shows nothing,
  // and the browser is never sent to the file it points at.
  if (!IsBareFileName(name.view().substr(0, name.view().find(' ')))) return;
  ShortString path = app_.settings.CacheDir + "\\" + name;
  if (const std::size_t blank = path.Pos(" "); blank != 0) path.Truncate(blank - 1);
  app_.Bar1->ShowURL(path);
}

void TProgress::ViewDocClick() {
  if (!caption().empty()) app_.Bar1->ShowURL(app_.settings.RebuildOutput);
  Close();
}

void TProgress::CancelClick() {
  StopRequested = true;
  Close();
}

void TProgress::FormKeyPress(char& key) {
  if (key == kEscape) {
    key = 0;
    CancelClick();
  } else if (key == kEnter) {
    key = 0;
    ViewDocClick();
  }
}

}  // namespace ovelin
