/*
 * Runs an export inside the Start click handler. StartBtnClick turns the chosen targets into host
 * paths, reads the cache's index into export records and calls RunExport with a Progress object
 * and the stop_ flag. Progress redraws the gauge and counts, and pumps messages no more often than
 * every 30 ms. That pumping is how Stop and Close get to set stop_ while RunExport is still on the
 * stack. SetRunning switches the controls between choosing and running. The closing message box
 * gathers counts, up to five problems, all notes and an index warning.
 */
#include "app/export_dialog.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "app/ovelin_app.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "export/export_engine.h"
#include "index/index_records.h"

namespace ovelin {
namespace {

// How often the export lets messages run: often enough that Stop lands well
// within a tenth of a second, seldom enough not to slow a large export.
constexpr auto kMessageInterval = std::chrono::milliseconds(30);
// Problems named in the closing message; the rest are counted.
constexpr std::size_t kNamedProblems = 5;

// One decimal of binary megabytes: 1572864 bytes gives "1.5 MB".
std::string Megabytes(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

// Follows the export in the gauge and the counts, and lets the messages run.
class TExport::Progress : public ExportProgress {
 public:
  explicit Progress(TExport& dialog) : dialog_(dialog) {}

  // Stores the planned totals that every later Show divides by, and clears the gauge before work
  // starts.
  void Planned(std::size_t documents, std::int64_t bytes) override {
    documents_ = documents;
    bytes_ = bytes;
    dialog_.ExportGauge.SetProgress(0);
    Show(0, 0);
  }

  void Advanced(std::size_t documents, std::int64_t bytes) override {
    const auto now = std::chrono::steady_clock::now();
    // A call that comes sooner than kMessageInterval after the last shown one is dropped entirely,
    // so the gauge may lag; StartBtnClick draws the final counts itself.
    if (now - last_ < kMessageInterval) return;
    last_ = now;
    Show(documents, bytes);
    // Pumping here lets a Stop or Close click run and set stop_, the flag RunExport was handed.
    dialog_.app_.ui.ProcessMessages();
  }

  void Problem(std::string_view message) override {
    // Only the first kNamedProblems messages are kept; the closing message takes the full count
    // from result.failed.
    if (problems.size() < kNamedProblems) problems.emplace_back(message);
  }
  void Note(std::string_view message) override { notes.emplace_back(message); }

  void Show(std::size_t documents, std::int64_t bytes) {
    // Progress follows bytes: 3 MB done of 12 MB planned gives 25. With no planned bytes it shows
    // 100 when documents were planned and 0 otherwise; the clamp covers byte counts that pass the
    // plan.
    const int percent =
        bytes_ > 0 ? static_cast<int>(bytes * 100 / bytes_) : (documents_ > 0 ? 100 : 0);
    dialog_.ExportGauge.SetProgress(std::min(percent, 100));
    dialog_.Counts.SetCaption(std::to_string(documents) + " of " + std::to_string(documents_) +
                              " documents, " + Megabytes(bytes) + " of " + Megabytes(bytes_));
  }

  std::vector<std::string> problems;
  std::vector<std::string> notes;

 private:
  TExport& dialog_;
  std::size_t documents_ = 0;
  std::int64_t bytes_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

TExport::TExport(OvelinApp& app) : ui::Form(app.ui, "Export", {0, 0, 440, 282}), app_(app) {
  SetCaption("Export");
  border = Border::kDialog;
  placement = Placement::kScreenCenter;

  WhatRG.SetItems({"Documents of the found list, with their images", "The whole cache"});
  MirrorCB.SetHint("A folder any browser opens, with an index of every document");
  WarcCB.SetHint("One file for web archives and replay tools");
  MirrorBtn.SetHint("Choose the folder");
  WarcBtn.SetHint("Choose the file");
  StartBtn.SetRole(ui::Button::Role::kDefault);
  CloseBtn.SetRole(ui::Button::Role::kCancel);
  ExportGauge.back_color = "white";
  WarcDialog.title = "Export to WARC file";
  WarcDialog.filter = "WARC Files|*.warc.gz|All Files|*.*";
  WarcDialog.default_ext = "gz";

  MirrorBtn.OnClick = [this] { MirrorBtnClick(); };
  WarcBtn.OnClick = [this] { WarcBtnClick(); };
  StartBtn.OnClick = [this] { StartBtnClick(); };
  StopBtn.OnClick = [this] { StopBtnClick(); };
  CloseBtn.OnClick = [this] { Close(); };
  OnShow = [this] { FormShow(); };
  OnClose = [this](CloseAction& action) { FormClose(action); };
}

void TExport::FormCreate() {
  MirrorCB.SetChecked(true);
  WarcCB.SetChecked(true);
  SetRunning(false);
}

void TExport::FormShow() {
  // Reopening the dialog during an export must not reset its gauge or its choices.
  if (running_) return;
  const bool has_list = app_.Found->FoundL.Count() > 0;
  // Without found lines the whole cache is forced, since kFoundList would have no pages to export.
  WhatRG.SetItemIndex(has_list ? kFoundList : kWholeCache);
  WhatRG.SetEnabled(has_list);
  ExportGauge.SetProgress(0);
  Counts.SetCaption("");
}

void TExport::FormClose(CloseAction& action) {
  stop_.store(true);
  // Asking only to hide keeps this form, which a running export's Progress refers to, in place
  // until StartBtnClick returns.
  action = CloseAction::kHide;
}

void TExport::MirrorBtnClick() {
  ShortString directory;
  // A cancelled folder choice leaves the field and the box as they were.
  if (!app_.ui.services().dialogs.SelectDirectory(MirrorDir.text(), &directory)) return;
  MirrorDir.SetText(directory);
  MirrorCB.SetChecked(true);
}

void TExport::WarcBtnClick() {
  WarcDialog.file_name = WarcFile.text();
  ShortString path;
  if (!app_.ui.services().dialogs.SaveFile(WarcDialog, &path)) return;
  WarcFile.SetText(path);
  WarcCB.SetChecked(true);
}

void TExport::StopBtnClick() { stop_.store(true); }

void TExport::SetRunning(bool running) {
  running_ = running;
  StartBtn.SetEnabled(!running);
  StopBtn.SetEnabled(running);
  for (ui::Control* choice : std::initializer_list<ui::Control*>{
           &WhatRG, &MirrorCB, &MirrorDir, &MirrorBtn, &WarcCB, &WarcFile, &WarcBtn}) {
    choice->SetEnabled(!running);
  }
  // The loop above enabled WhatRG; it stays disabled while the found list is empty, as FormShow
  // set it.
  if (!running) WhatRG.SetEnabled(app_.Found->FoundL.Count() > 0);
}

std::string TExport::HostPathOf(std::string_view path) const {
  // A leading '/' already marks a host path, taken as it stands.
  if (path.starts_with('/')) return std::string(path);
  if (std::optional<std::string> host = app_.platform.fs.HostPath(path)) return *host;
  // A file about to be made: its folder exists, the file not yet.
  const std::size_t separator = path.find_last_of("\\/");
  // With no separator there is no folder to map, and the empty answer makes StartBtnClick ask for
  // a choice.
  if (separator == std::string_view::npos) return {};
  const std::optional<std::string> folder = app_.platform.fs.HostPath(path.substr(0, separator));
  // For example, "C:\OUT\CACHE.WARC.GZ" with C:\OUT mapped gives that host folder plus
  // "/CACHE.WARC.GZ". The same fallback lets the mirror folder be a new one inside an existing
  // folder.
  return folder ? *folder + "/" + std::string(path.substr(separator + 1)) : std::string();
}

void TExport::StartBtnClick() {
  // A second Start delivered while Advanced pumps messages must not begin a nested export.
  if (running_) return;
  ExportRequest request;
  if (MirrorCB.checked()) {
    request.mirror_dir = HostPathOf(MirrorDir.text());
    if (request.mirror_dir.empty()) {
      app_.ui.ShowMessage("Choose the folder for the offline mirror.");
      return;
    }
  }
  if (WarcCB.checked()) {
    request.warc_file = HostPathOf(WarcFile.text());
    if (request.warc_file.empty()) {
      app_.ui.ShowMessage("Choose the WARC file in a folder that exists.");
      return;
    }
  }
  // Both boxes unchecked leave both paths empty.
  if (request.mirror_dir.empty() && request.warc_file.empty()) {
    app_.ui.ShowMessage("Choose an offline mirror, a WARC file or both.");
    return;
  }
  // The list is checked again because it may have emptied since FormShow. Its pages are the cache
  // file names of the found lines, read from the found window's listing directory.
  if (WhatRG.item_index() == kFoundList && app_.Found->FoundL.Count() > 0) {
    request.cache_dir = app_.Found->ListingDir.str();
    std::vector<std::string> pages;
    for (int i = 0; i < app_.Found->FoundL.Count(); ++i) {
      pages.push_back(FoundLineFileName(app_.Found->FoundL.Item(i)).str());
    }
    request.pages = std::move(pages);
  } else {
    request.cache_dir = app_.settings.CacheDir.str();
  }

  // The index is read from the same directory the documents come from. When it is not a hash file,
  // the records lack URLs and the closing message says so.
  const IndexRecords index = IndexRecords::Read(app_.platform.fs, request.cache_dir + "\\fat.db");
  const std::vector<ExportRecord> records = ExportRecordsFrom(index);
  // The flag is cleared only now, so a Stop from an earlier run, or a Close before Start, cannot
  // end this export at once.
  stop_.store(false);
  SetRunning(true);
  app_.ui.SetCursor(ui::Cursor::kHourglass);
  Progress progress(*this);
  ExportResult result;
  const Status status = RunExport(app_.platform.fs, records, request, progress, stop_, &result);
  app_.ui.SetCursor(ui::Cursor::kNormal);
  SetRunning(false);
  // Draws the final counts, which the 30 ms throttle may have skipped; failed documents count as
  // processed.
  progress.Show(result.documents + result.failed, result.bytes);

  std::string text;
  if (!status.ok()) {
    text = "The export failed: " + status.message();
  } else {
    text = (result.stopped ? "Export stopped after " : "Exported ") +
           std::to_string(result.documents) + " documents (" + Megabytes(result.bytes) + ").";
  }
  if (result.failed > 0) {
    // The count covers every failure, while only the kept problems are named after it.
    text += "\r" + std::to_string(result.failed) + " could not be read and were skipped:";
    for (const std::string& problem : progress.problems) text += "\r" + problem;
  }
  for (const std::string& note : progress.notes) text += "\r" + note;
  if (index.format() != IndexFormat::kHashFile) {
    text += "\rNo index could be read: the files were exported without their URLs.";
  }
  app_.ui.ShowMessage(text);
}

}  // namespace ovelin
