#include "cache/found_window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"

namespace ovelin {

namespace {

constexpr char kEnter = 13;
constexpr char kEscape = 27;
// The save dialog takes a file name of at most this many characters.
constexpr std::size_t kDialogFileNameMax = 79;

// "[3/17] " and the line from its mark column on: the line's place in the
// list and its title, as the image links window shows it.
std::string StepCaption(int index, int count, const ShortString& line) {
  return "[" + std::to_string(index + 1) + "/" + std::to_string(count) + "] " +
         line.Copy(kFoundMarkColumn, ShortString::kMaxLength).str();
}

// The path's extension, from its last dot after the last '\' or ':'; empty
// when there is none.
std::string_view Extension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::size_t separator = path.find_last_of("\\:");
  if (separator != std::string_view::npos && separator > dot) return {};
  return path.substr(dot);
}

// The listing as the found window runs it: filters from the search dialog,
// lines into FoundL, totals into the panels, Stop from StopBtn. The panels
// change for every entry but are seen only when messages run: their texts
// are put in right before a pass that lets messages run, and at the end.
class FoundListingView : public ListingView {
 public:
  // The lines of one listing are one update of the list, so that a rendered
  // list takes them in batches.
  FoundListingView(TFound& found, OvelinApp& app) : found_(found), app_(app) {
    found_.FoundL.BeginUpdate();
  }
  ~FoundListingView() override {
    ShowPanels();
    found_.FoundL.EndUpdate();
  }
  FoundListingView(const FoundListingView&) = delete;
  FoundListingView& operator=(const FoundListingView&) = delete;

  ListingFilter Filter() override {
    const TSrch& srch = *app_.Srch;
    return {srch.FDateC1.text(), srch.TDate.text(), srch.STxt.text(), srch.CaseSens.checked()};
  }
  void AddLine(const ShortString& line) override { found_.FoundL.AddBatched(line); }
  int LineCount() override { return found_.FoundL.Count(); }
  void ShowFileTotals(std::int32_t files, std::int64_t bytes) override {
    files_ = files;
    bytes_ = bytes;
  }
  void ShowDocumentCount(int documents) override { documents_ = documents; }
  void ProcessMessages() override {
    if (!app_.ui.PassDue()) return;
    ShowPanels();
    app_.ui.ProcessMessages();
  }
  bool Stopped() override { return found_.Stopped; }

 private:
  void ShowPanels() {
    if (files_) found_.NFiles.SetCaption(FilesPanelText(*files_));
    if (bytes_) found_.KB.SetCaption(SizePanelText(*bytes_));
    if (documents_) found_.NDocs.SetCaption(DocumentsPanelText(*documents_));
    files_.reset();
    bytes_.reset();
    documents_.reset();
  }

  TFound& found_;
  OvelinApp& app_;
  std::optional<std::int32_t> files_;
  std::optional<std::int64_t> bytes_;
  std::optional<int> documents_;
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

  FoundL.item_height = 14;
  SetFocus(&FoundL);

  FoundL.OnClick = [this] { FoundLClick(); };
  FoundL.OnDblClick = [this] { VDocClick(); };
  Refresh.OnClick = [this] { RefreshClick(); };
  StopBtn.OnClick = [this] { StopBtnClick(); };
  LoadURL.OnClick = [this] { LoadURLClick(); };
  View.OnClick = [this] { FoundViewClick(); };
  ViewImage.OnClick = [this] { ViewImageClick(); };
  VDoc.OnClick = [this] { VDocClick(); };
  Rebuild.OnClick = [this] { RebuildClick(); };
  Cancel.OnClick = [this] { CancelClick(); };
  FoundL.OnKeyPress = [this](char& key) { FormKeyPress(key); };
  // Enter on a focused button presses that button (the window has no default
  // button); the window's keys are the other ones.
  for (ui::Button* button : {&View, &ViewImage, &VDoc, &Rebuild, &Cancel}) {
    button->OnKeyPress = [this](char& key) {
      if (key != kEnter) FormKeyPress(key);
    };
  }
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

ShortString TFound::DocumentPath(const ShortString& line) const {
  return ListingDir + "\\" + FoundLineFileName(line);
}

int TFound::MarkSelectedVisited() {
  const int index = FoundL.item_index();
  ShortString line = FoundL.Item(index);
  while (line.size() < kFoundMarkColumn) line += ' ';
  line.Set(kFoundMarkColumn - 1, kVisitedMark);
  FoundL.Delete(index);
  // The date and the name lead the line, so the sorted list puts it back
  // where it was; the index it gives is the one to select all the same.
  const int placed = FoundL.Add(line);
  FoundL.SetItemIndex(placed);
  return placed;
}

void TFound::FoundLClick() {
  const int index = FoundL.item_index();
  if (index < 0) return;
  const ShortString line = FoundL.Item(index);
  app_.Progress->SetCaption(StepCaption(index, FoundL.Count(), line));
  WWWURL.SetText(app_.index.UrlForCacheFile(DocumentPath(line)));
}

void TFound::VDocClick() {
  Stopped = true;
  const int index = FoundL.item_index();
  if (index < 0) return;
  app_.Progress->SetCaption(StepCaption(index, FoundL.Count(), FoundL.Item(index)));
  const int placed = MarkSelectedVisited();
  app_.settings.LastViewedIndex = placed;

  const ShortString path = DocumentPath(FoundL.Item(placed));
  app_.settings.CurrentDocument = path;
  WWWURL.SetText(path);
  WWWURL.SetText(app_.index.UrlForCacheFile(path));
  // The work file lands beside the document, named so that Netscape shows a
  // text document as text.
  const bool text = EqualsIgnoreCase(Extension(path), ".txt");
  app_.settings.RebuildOutput = ListingDir + "\\" + (text ? "OVELIN$$.txt" : "OVELIN$$.htm");
  app_.rebuild.RebuildDocument();
  Close();
}

void TFound::FoundViewClick() {
  const int index = FoundL.item_index();
  if (index < 0) return;
  app_.Bar1->ShowURL(DocumentPath(FoundL.Item(index)));
  Close();
}

void TFound::RebuildClick() {
  if (FoundL.item_index() < 0) return;
  const int placed = MarkSelectedVisited();
  // WWWURL still holds the URL the line's click showed; the rebuild takes the
  // document's URL from it.
  app_.settings.CurrentDocument = DocumentPath(FoundL.Item(placed));

  const ShortString& output = app_.settings.RebuildOutput;
  const std::size_t cut = output.view().find_last_of("\\:");
  const std::size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  SaveDialog1.initial_dir = output.Copy(1, name_start);
  SaveDialog1.file_name = output.Copy(name_start + 1, kDialogFileNameMax);
  ShortString chosen;
  if (!app_.ui.services().dialogs.SaveFile(SaveDialog1, &chosen)) return;
  app_.settings.RebuildOutput = chosen;
  app_.rebuild.RebuildDocument();
  Close();
}

void TFound::LoadURLClick() {
  app_.Bar1->ShowURL(WWWURL.text());
  Close();
}

void TFound::ViewImageClick() { app_.Progress->Show(); }

void TFound::CancelClick() {
  Stopped = true;
  Close();
}

void TFound::StopBtnClick() { Stopped = true; }

void TFound::RefreshClick() {
  FillList();
  app_.settings.LastViewedIndex = -1;
}

void TFound::FormKeyPress(char& key) {
  switch (key) {
    case kEscape:
      CancelClick();
      break;
    case 'v':
    case 'V':
      FoundViewClick();
      break;
    case kEnter:
    case 'd':
    case 'D':
      VDocClick();
      break;
    case 'c':
    case 'C':
      RebuildClick();
      break;
    default:
      break;
  }
}

void TFound::NextDoc() {
  const int last_viewed = app_.settings.LastViewedIndex;
  if (FoundL.item_index() == last_viewed) FoundL.SetItemIndex(last_viewed + 1);
  if (FoundL.item_index() < 0) FoundL.SetItemIndex(0);
  VDocClick();
  // Past the last line the list clears its selection, and the next step
  // starts again at the first line.
  FoundL.SetItemIndex(FoundL.item_index() + 1);
}

void TFound::PrevDoc() {
  const int index = FoundL.item_index();
  if (index > 0 && index < FoundL.Count()) {
    FoundL.SetItemIndex(index - 1);
    VDocClick();
  } else {
    Show();
  }
}

}  // namespace ovelin
