#include "cache/found_window.h"

#include <string>

#include "app/ovelin_app.h"
#include "cache/cache_listing.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"

namespace ovelin {

namespace {

// The listing as the found window runs it: filters from the search dialog,
// lines into FoundL, totals into the panels, Stop from StopBtn.
class FoundListingView : public ListingView {
 public:
  FoundListingView(TFound& found, OvelinApp& app) : found_(found), app_(app) {}

  ListingFilter Filter() override {
    const TSrch& srch = *app_.Srch;
    return {srch.FDateC1.text(), srch.TDate.text(), srch.STxt.text(), srch.CaseSens.checked()};
  }
  void AddLine(const ShortString& line) override { found_.FoundL.Add(line); }
  int LineCount() override { return found_.FoundL.Count(); }
  void ShowFileTotals(const std::string& files, const std::string& size) override {
    found_.NFiles.SetCaption(files);
    found_.KB.SetCaption(size);
  }
  void ShowDocumentCount(const std::string& documents) override {
    found_.NDocs.SetCaption(documents);
  }
  void ProcessMessages() override { app_.ui.ProcessMessages(); }
  bool Stopped() override { return found_.Stopped; }

 private:
  TFound& found_;
  OvelinApp& app_;
};

}  // namespace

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

  FoundL.OnClick = [this] { FoundLClick(); };
  StopBtn.OnClick = [this] { StopBtnClick(); };
}

void TFound::FormCreate() {}

void TFound::FillList() {
  app_.ui.SetCursor(ui::Cursor::kHourglass);
  Stopped = false;
  WWWURL.SetText("");
  app_.Progress->Close();
  StopBtn.SetEnabled(true);
  ui::Button* const commands[] = {&Refresh, &View, &ViewImage, &VDoc, &Rebuild, &LoadURL};
  for (ui::Button* command : commands) command->SetEnabled(false);
  app_.settings.LastViewedIndex = -1;
  FoundL.Clear();

  ListingDir = ListingDirFor(app_.Srch->Dir.text());
  SetCaption(ListingDir);
  FoundListingView view(*this, app_);
  CacheListing listing(app_.platform.fs, app_.probes, view);
  if (listing.ListDirectory(ListingDir)) {
    FoundL.SetItemIndex(FoundL.Count() - 1);
    app_.ui.SetCursor(ui::Cursor::kNormal);
    FoundLClick();
  }

  app_.ui.SetCursor(ui::Cursor::kNormal);
  StopBtn.SetEnabled(false);
  for (ui::Button* command : commands) command->SetEnabled(true);
}

void TFound::AddListingLine(std::string_view path, const DirEntry& entry) {
  FoundListingView view(*this, app_);
  CacheListing(app_.platform.fs, app_.probes, view).AddListingLine(path, entry);
}

void TFound::FoundLClick() {
  const int index = FoundL.item_index();
  if (index < 0) return;
  const ShortString line = FoundL.Item(index);
  app_.Progress->SetCaption("[" + std::to_string(index + 1) + "/" + std::to_string(FoundL.Count()) +
                            "] " + line.Copy(kFoundMarkColumn, ShortString::kMaxLength).str());
  const std::string path = ListingDir.str() + "\\" + FoundLineFileName(line).str();
  WWWURL.SetText(app_.index.UrlForCacheFile(path));
}

void TFound::StopBtnClick() { Stopped = true; }

// Until the stepping through the list is built, the buttons bring the list
// up, where the user can pick the document.
void TFound::NextDoc() { Show(); }

void TFound::PrevDoc() { Show(); }

}  // namespace ovelin
