#include "urls/url_list_window.h"

#include <algorithm>
#include <string>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "platform/status.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_file.h"

namespace ovelin {

namespace {

// Where the toolbar's clipboard picture stands when the robot's blink shows
// it: in the toolbar's visible row.
constexpr int kClipImageShownTop = 0;

ShortString Unvisited(std::string_view url) {
  return ShortString(std::string_view(&kUnvisitedMark, 1)) + url;
}

}  // namespace

TGather::TGather(OvelinApp& app) : ui::Form(app.ui, "Gather", {56, 111, 534, 294}), app_(app) {
  SetCaption("Gather URLs");
  border = Border::kSingle;
  SetFont({"System", 13, false});
  GatherL.SetFont({"Courier New", 13, false});
  GatherL.item_height = 16;
  TimerG.SetEnabled(false);

  OpenDialog1.filter = "URL List |*.url|All Files|*.*";
  SaveDialog1.filter = "URL List|*.url|All Files|*.*";

  OnClose = [this](CloseAction& action) { FormClose(action); };
  GatherL.OnDblClick = [this] { GWWWClick(); };
  OpenFile1.OnClick = [this] { OpenFile1Click(); };
  Save1.OnClick = [this] { Save1Click(); };
  SaveAs1.OnClick = [this] { SaveAs1Click(); };
  CloseWindow1.OnClick = [this] { CloseWindow1Click(); };
  Cut1.OnClick = [this] { Cut1Click(); };
  Copy1.OnClick = [this] { Copy1Click(); };
  Delete1.OnClick = [this] { Delete1Click(); };
  Clear1.OnClick = [this] { Clear1Click(); };
  Paste1.OnClick = [this] { Paste1Click(); };
  RetrieveURL1.OnClick = [this] { GWWWClick(); };
  CheckURL2.OnClick = [this] { CheckURL2Click(); };
  UncheckURL1.OnClick = [this] { UncheckURL1Click(); };
  TimerG.OnTimer = [this] { TimerClip(); };
}

void TGather::FormCreate() {
  TimerG.SetEnabled(false);
  BlinkCount = 2;

  const ShortString& list_file = app_.settings.UrlListFile;
  if (app_.platform.fs.FileExists(list_file)) {
    std::vector<std::string> items;
    const Status read = ReadUrlListFile(app_.platform.fs, list_file, &items);
    if (read.ok()) {
      LoadItems(items);
      CurrentListFile = list_file;
    } else {
      // Writing the empty list over it at exit would lose every URL it
      // holds; the user hears of it now, and the file is kept aside then.
      unread_list_file_ = list_file;
      app_.ui.ShowMessage("The URL list " + list_file.str() + " cannot be read:\r" +
                          read.message() + "\r\rThe list starts empty. The file will be kept as " +
                          BackupListFile(list_file).str() + ".");
    }
  }
}

void TGather::LoadItems(const std::vector<std::string>& items) {
  GatherL.Clear();
  for (const std::string& item : items) GatherL.Add(item);
  if (GatherL.Count() > 0) GatherL.SetItemIndex(0);
}

void TGather::ShowAndMark(int index) {
  const ShortString url = GatherL.Item(index).Copy(2, ShortString::kMaxLength);
  // The browser link may let other messages run while it waits, so the
  // index was noted first and the mark goes to that index afterwards.
  app_.Bar1->ShowURL(url);
  GatherL.SetItem(index, ShortString(std::string_view(&kVisitedMark, 1)) + url);
}

void TGather::GWWWClick() {
  if (GatherL.item_index() < 0) GatherL.SetItemIndex(0);
  const int index = GatherL.item_index();
  ShowAndMark(index);
  if (index < GatherL.Count() - 1) {
    GatherL.SetItemIndex(index + 1);
  } else {
    // After the last item nothing is selected, so the next Retrieve starts
    // again at the top.
    GatherL.SetItemIndex(-1);
  }
}

void TGather::GPrev() {
  const int selected = GatherL.item_index();
  if (selected <= 0) {
    app_.ui.ShowMessage("At beginning of list");
    Show();
    return;
  }
  GatherL.SetItemIndex(selected - 1);
  ShowAndMark(selected - 1);
}

void TGather::MarkSelected(char mark) {
  const int index = GatherL.item_index();
  if (index < 0) return;
  GatherL.SetItem(index, ShortString(std::string_view(&mark, 1)) +
                             GatherL.Item(index).Copy(2, ShortString::kMaxLength));
}

void TGather::CheckURL2Click() { MarkSelected(kVisitedMark); }

void TGather::UncheckURL1Click() { MarkSelected(kUnvisitedMark); }

void TGather::Cut1Click() {
  const int index = GatherL.item_index();
  if (index < 0) return;
  app_.ui.services().clipboard.SetText(GatherL.Item(index).view());
  GatherL.Delete(index);
  // The item that followed takes the place; after the last one, none.
  GatherL.SetItemIndex(index);
}

void TGather::Copy1Click() {
  const int index = GatherL.item_index();
  if (index < 0) return;
  app_.ui.services().clipboard.SetText(GatherL.Item(index).view());
}

void TGather::Delete1Click() {
  if (TimerG.enabled()) app_.ui.services().clipboard.Clear();
  const int index = GatherL.item_index();
  if (index < 0) return;
  GatherL.Delete(index);
  GatherL.SetItemIndex(index < GatherL.Count() ? index : GatherL.Count() - 1);
}

void TGather::Clear1Click() { GatherL.Clear(); }

void TGather::Paste1Click() {
  ui::Clipboard& clipboard = app_.ui.services().clipboard;
  if (!clipboard.HasText()) return;
  const ShortString url = CutUrlText(ShortString(clipboard.Text()));
  if (url.empty() || !IsAcceptedUrl(url)) return;
  if (GatherL.item_index() < 0) GatherL.SetItemIndex(0);
  // The selection stays on the item it was on, so URLs pasted one after
  // another stand in the order they were pasted, before that item.
  InsertItem(std::max(GatherL.item_index(), 0), Unvisited(url));
}

void TGather::TimerClip() {
  ui::Image& picture = app_.Bar1->ClipImage;
  if (++BlinkCount > 4) BlinkCount = 0;
  if (picture.top() == kClipImageShownTop) {
    picture.SetTop(TBar1::kHiddenClipTop);
  } else if (BlinkCount == 0) {
    picture.SetTop(kClipImageShownTop);
  }

  ui::Clipboard& clipboard = app_.ui.services().clipboard;
  if (!clipboard.HasText()) return;

  // No tick may start while this one works, whatever the work lets run.
  TimerG.SetEnabled(false);
  // Whatever happens, the text is gone and the robot goes on: a text left
  // behind would raise the same error again on every tick.
  const auto finish = [&] {
    clipboard.Clear();
    TimerG.SetEnabled(true);
  };
  try {
    const ShortString url = CutUrlText(ShortString(clipboard.Text()));
    TClipURL& dialog = *app_.ClipURL;
    if (!dialog.AutoClip.checked()) {
      // The dialog reads the clipboard itself; when it is open already it
      // only comes to the front, and this text is lost.
      dialog.Show();
    } else if (url.empty() || !IsAcceptedUrl(url) || IsUrlListed(url)) {
      app_.ui.services().sounds.Question();
    } else {
      AppendItem(Unvisited(url));
      app_.ui.services().sounds.Beep();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TGather::OpenFile1Click() {
  ShortString path;
  if (!app_.ui.services().dialogs.OpenFile(OpenDialog1, &path)) return;
  std::vector<std::string> items;
  const Status read = ReadUrlListFile(app_.platform.fs, path, &items);
  // A list replaced by an empty or partial one would be written over
  // "OVELIN.URL" at the next exit; so the list stays until a file reads whole.
  if (!read.ok()) throw RaisedError(read.message());
  LoadItems(items);
  CurrentListFile = path;
  if (EqualsIgnoreCase(path, unread_list_file_)) unread_list_file_ = ShortString();
}

void TGather::Save1Click() { WriteListFile(CurrentListFile); }

void TGather::SaveAs1Click() {
  ShortString path;
  if (!app_.ui.services().dialogs.SaveFile(SaveDialog1, &path)) return;
  WriteListFile(path);
}

void TGather::CloseWindow1Click() { Close(); }

void TGather::FormClose(CloseAction& /*action*/) { app_.Bar1->StopClipboardRobot(); }

ShortString TGather::BackupListFile(const ShortString& path) {
  std::string_view name = path.view();
  const auto dot = name.find_last_of('.');
  const auto separator = name.find_last_of("\\/:");
  if (dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator)) {
    name = name.substr(0, dot);
  }
  return ShortString(std::string(name) + ".BAK");
}

void TGather::WriteListFile(const ShortString& path) {
  DosFileSystem& fs = app_.platform.fs;
  if (!unread_list_file_.empty() && EqualsIgnoreCase(path, unread_list_file_)) {
    if (fs.FileExists(path) && !fs.Rename(path, BackupListFile(path)).ok()) {
      throw RaisedError("Cannot create file " + path.str());
    }
    unread_list_file_ = ShortString();
  }
  const Status written = WriteUrlListFile(fs, path, Items());
  if (!written.ok()) throw RaisedError(written.message());
}

bool TGather::IsUrlListed(std::string_view url) const {
  // Built as short strings, cut as the appended item was, so that a URL of
  // 255 characters still finds its own item.
  const ShortString unvisited = Unvisited(url);
  const ShortString visited = ShortString(std::string_view(&kVisitedMark, 1)) + url;
  return GatherL.IndexOfIgnoreCase(unvisited) >= 0 || GatherL.IndexOfIgnoreCase(visited) >= 0;
}

void TGather::AppendItem(std::string_view item) { InsertItem(GatherL.Count(), item); }

void TGather::InsertItem(int index, std::string_view item) {
  if (GatherL.Count() >= kMaxUrlListItems) throw RaisedError(UrlListFullMessage());
  GatherL.Insert(index, item);
}

std::vector<std::string> TGather::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<std::size_t>(GatherL.Count()));
  for (int i = 0; i < GatherL.Count(); ++i) items.push_back(GatherL.Item(i).str());
  return items;
}

}  // namespace ovelin
