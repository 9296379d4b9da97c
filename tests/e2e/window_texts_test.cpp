// Every caption, menu text, tool tip and message the user reads, as the
// rendered windows show it: one table, each row saying where the text shows
// and what it must read. Messages are brought up through the windows (clicks
// on the rendered buttons, the menus' actions) with the real message boxes,
// over an in-memory sample root whose failures the rows choose.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/options_dialog.h"
#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "e2e/e2e_support.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "platform/qt/widgets.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/memory_fs.h"
#include "support/sample_cache.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin::e2e {
namespace {

using testing::MemoryDosFileSystem;

// The real file dialogs, except where a row has chosen the file the user
// picks.
class ChosenFiles : public qt::Dialogs {
 public:
  // A path queued by a row wins. The `||` short-circuits, so when `Take` succeeds the real dialog
  // never opens and the watcher sees no file dialog. With an empty queue the real Qt dialog opens,
  // and its caption is what the dialog-title rows compare.
  bool OpenFile(const ui::FileDialogOptions& options, ShortString* path) override {
    return Take(path) || qt::Dialogs::OpenFile(options, path);
  }
  // Shares the one `chosen` queue with `OpenFile`. A row that queues a single path answers
  // whichever of the two dialogs the program opens first.
  bool SaveFile(const ui::FileDialogOptions& options, ShortString* path) override {
    return Take(path) || qt::Dialogs::SaveFile(options, path);
  }
  // Paths in the order the user would pick them, front first; each dialog consumes at most one.
  std::deque<std::string> chosen;

 private:
  // Returns false on an empty queue so the caller falls through to the real dialog. Otherwise it
  // writes the front entry into `path` and removes it, so two queued paths answer two successive
  // dialogs.
  bool Take(ShortString* path) {
    if (chosen.empty()) return false;
    *path = chosen.front();
    chosen.pop_front();
    return true;
  }
};

// The program over an in-memory sample root, every window rendered.
class Program {
 public:
  // The initializers rely on declaration order. `fs` is built before `sample` fills it, and every
  // member handed to `Platform` by reference is declared before `app`. Moving `app` above any of
  // them would hand it references to members not yet constructed.
  Program()
      : sample(testing::AddSampleRoot(fs)),
        app(Platform{fs, dde, clock, ui::Services{dialogs, clipboard, sounds, loop},
                     testing::kWindowsDir, "C:\\OVELIN\\OVELIN.EXE"}) {
    dde.answers = true;
    // This is the directory of the program path given to `Platform`. The exit rows expect the URL
    // list at C:\OVELIN\OVELIN.URL inside it.
    fs.AddDirectory("C:\\OVELIN");
    // After the sample's last fetch, so that "now" ends a range holding all.
    clock.now = {1997, 1, 1, 12, 0, 0};
    // The windows must exist before the loop below walks `app.Windows()`. The pictures are
    // registered before any window is rendered.
    app.CreateWindows();
    qt::RegisterAppPictures();
    // Renders every form the app created, so each row can look up a live widget for any control.
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    // The loop is handed the renderer only after every window has a widget, and the main window is
    // shown last.
    loop.SetRenderer(&renderer);
    app.ShowMainWindow();
  }
  // The body runs before the members are destroyed. `renderer` is declared after `loop`, so it
  // dies first, and clearing the loop's pointer here keeps the loop from holding the destroyed
  // renderer.
  ~Program() {
    for (ui::Form* window : app.Windows()) window->Hide();
    loop.SetRenderer(nullptr);
  }

  // What the rendered widget of control shows as its caption.
  QString Caption(const ui::Control& control) const {
    // Forms report their window title and menu items their `QAction` text. Other controls go
    // through the widget-type checks in order. Anything unmatched yields "<no caption>", so the
    // row fails with a readable mismatch instead of a null dereference.
    if (control.kind() == ui::ControlKind::kForm) {
      return renderer.Window(static_cast<const ui::Form&>(control))->windowTitle();
    }
    if (control.kind() == ui::ControlKind::kMenuItem) {
      return renderer.Action(static_cast<const ui::MenuItem&>(control))->text();
    }
    QWidget* widget = renderer.Widget(control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    // This covers the found window's status panels (`NDocs`, `NFiles`, `KB`), whose caption lives
    // on the panel widget.
    if (auto* panel = dynamic_cast<qt::PanelWidget*>(widget)) return panel->caption();
    // A combo box reports its current text, e.g. "this morning" for `FDateC1` before the user
    // touches it.
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentText();
    return QStringLiteral("<no caption>");
  }
  // Its tool tip (a menu item's status tip).
  QString Hint(const ui::Control& control) const {
    // A menu item has no tool tip, so its status tip stands in for the hint.
    if (control.kind() == ui::ControlKind::kMenuItem) {
      return renderer.Action(static_cast<const ui::MenuItem&>(control))->statusTip();
    }
    // A form's hint sits on its client widget, not the window; the toolbar hint row reads it this
    // way. The `static_cast` assumes every rendered form window is a `qt::FormWindow`.
    if (control.kind() == ui::ControlKind::kForm) {
      return static_cast<qt::FormWindow*>(renderer.Window(static_cast<const ui::Form&>(control)))
          ->client()
          ->toolTip();
    }
    // Any other control reads the tool tip of its rendered widget directly.
    return renderer.Widget(control)->toolTip();
  }
  // Reads the tab label of page index `page`, 0-based; the Options rows read 0 and 1.
  QString Page(const ui::Notebook& notebook, int page) const {
    return qobject_cast<QTabWidget*>(renderer.Widget(notebook))->tabText(page);
  }
  QString ShortCut(const ui::MenuItem& item) const {
    // `PortableText` gives the same spelling on every platform, e.g. "Ctrl+Q" and "Del", which the
    // rows compare literally.
    return renderer.Action(item)->shortcut().toString(QKeySequence::PortableText);
  }
  // Joins every entry with '|', e.g. the Before box gives "Now|Today|1996.12.31 23:59".
  QString Items(const ui::ComboBox& combo) const {
    auto* box = qobject_cast<QComboBox*>(renderer.Widget(combo));
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items.join('|');
  }

  // Sends a real left click to the rendered widget. The press then reaches the program through
  // Qt's own button signals, as a user's click would.
  void Click(const ui::Control& control) {
    QTest::mouseClick(renderer.Widget(control), Qt::LeftButton);
  }
  // Fires the action without opening any menu, so a disabled item would not react. This is why the
  // Save rows enable `Save` first.
  void Choose(const ui::MenuItem& item) { renderer.Action(item)->trigger(); }

  // The message boxes (or file dialogs) that doing brings up.
  std::vector<SeenMessage> Shows(const std::function<void()>& doing) {
    // The watcher is cleared first so only what `doing` brings up is counted. The wait ends at the
    // first message or after 5000 ms. Its result is ignored, and an empty list is left for the
    // test's assertion to report.
    watcher.Clear();
    doing();
    WaitFor([this] { return !watcher.seen().empty(); }, 5000);
    return watcher.seen();
  }

  // Declaration order below is also construction order; `app` takes references to everything above
  // it.
  MemoryDosFileSystem fs;
  SampleCache sample;
  testing::SilentDde dde;
  testing::PinnedClock clock;
  ChosenFiles dialogs;
  qt::Clipboard clipboard;
  testing::FakeSounds sounds;
  qt::MessageLoop loop;
  OvelinApp app;
  qt::Renderer renderer;
  // Rows set `watcher.answer` (e.g. "Quit anyway") to choose the button a message box is closed
  // with.
  MessageBoxWatcher watcher;
};

// What a row looks at: one text, or the messages its action brings up.
struct Shown {
  // Empty `texts` marks a messages row. The test checks `messages` only when no text was taken.
  std::vector<QString> texts;
  std::vector<SeenMessage> messages;
};

// Builds a row result holding a single text and no messages.
Shown Text(const QString& text) { return {{text}, {}}; }
// Builds a row result holding only the messages an action brought up.
Shown Messages(std::vector<SeenMessage> messages) { return {{}, std::move(messages)}; }

struct Row {
  // Used as the `SCOPED_TRACE` label, so a failure names the row.
  const char* where;
  std::string expected;  // as the texts in double quotes give it ('\r' breaks lines)
  // Runs once, on a freshly built `Program` of its own.
  std::function<Shown(Program&)> look;
};

// The found list's panels after listing the sample with "creation".
Shown PanelsAfterListing(Program& p, const ui::Panel& panel) {
  // "creation" as the Since date, with the pinned clock after the sample's last fetch, makes the
  // range hold every sample document. Clicking OK then lists them all before the panel is read.
  p.app.Srch->FDateC1.SetText("creation");
  p.Click(p.app.Srch->OKBtn);
  return Text(p.Caption(panel));
}

std::string SampleFilesPanel(const SampleCache& sample) {
  // Counts the sample's documents plus one further file. For example, 5 documents give "6 Files".
  return std::to_string(sample.documents().size() + 1) + " Files";
}

std::string SampleSizePanel(const SampleCache& sample) {
  // Starts from the index's byte count, adds every document's size, and truncates to whole
  // kilobytes. For example, 10,000 bytes gives "9 K".
  std::size_t bytes = sample.IndexBytes().size();
  for (const SampleDocument& document : sample.documents()) bytes += document.size;
  return std::to_string(bytes / 1024) + " K";
}

std::string SampleDocumentsPanel(const SampleCache& sample) {
  int listed = 0;
  for (const SampleDocument& document : sample.documents()) {
    // Documents whose extension `HasUnlistedExtension` flags are left out of the count.
    listed += HasUnlistedExtension(document.name) ? 0 : 1;
  }
  return std::to_string(listed) + " Documents";
}

// A cached page whose links, made absolute against a long base, outgrow the
// rewriting buffer near its end.
std::string PageOutgrowingTheBuffer() {
  // The page comes to exactly 3950 bytes: 14 bytes of header, then 3950-14-100 = 3836 'z' fillers,
  // then ten 10-byte "<a href=x>" links. Every link therefore sits in the last 100 bytes, where
  // making each one absolute grows it the most.
  std::string page = "<html><body>\r\n";
  page.append(3950 - page.size() - 10 * 10, 'z');
  for (int i = 0; i < 10; ++i) page += "<a href=x>";
  return page;
}

const std::vector<Row>& Rows() {
  // `static`, so the table and its sample-derived expected strings are built once for the whole
  // test.
  static const std::vector<Row> rows = {
      // The toolbar and its menu.
      {"toolbar hint", "Left mouse for list\rRight mouse for menu",
       [](Program& p) { return Text(p.Hint(*p.app.Bar1)); }},
      {"toolbar LeftBtn hint", "Previous",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->LeftBtn)); }},
      {"toolbar RightBtn hint", "Next",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->RightBtn)); }},
      {"toolbar PURLBtn hint", "Previous",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->PURLBtn)); }},
      {"toolbar NURLBtn hint", "Next",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->NURLBtn)); }},
      {"menu Search", "&Search Cache...",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->Search)); }},
      {"menu Search hint", "Search cache by contents or date",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->Search)); }},
      {"menu ClipMenu", "Clipboard URL",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->ClipMenu)); }},
      {"menu Rebuild", "&Open...", [](Program& p) { return Text(p.Caption(p.app.Bar1->Rebuild)); }},
      {"menu Rebuild hint", "Rebuild a saved file",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->Rebuild)); }},
      {"menu Save", "Save &As...", [](Program& p) { return Text(p.Caption(p.app.Bar1->Save)); }},
      {"menu Save hint", "Copy rebuild document",
       [](Program& p) { return Text(p.Hint(p.app.Bar1->Save)); }},
      {"menu GatherURLs", "Show &URL List",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->GatherURLs)); }},
      {"menu StartCap", "Start &clipboard robot",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->StartCap)); }},
      {"menu StartCap, robot started", "Stop clipboard robot",
       [](Program& p) {
         // Choosing once starts the robot. The new caption carries no '&', unlike the initial
         // "Start &clipboard robot".
         p.Choose(p.app.Bar1->StartCap);
         return Text(p.Caption(p.app.Bar1->StartCap));
       }},
      {"menu StartCap, robot stopped", "Start clipboard robot",
       [](Program& p) {
         // Choosing twice brings back the Start wording, again without the '&'.
         p.Choose(p.app.Bar1->StartCap);
         p.Choose(p.app.Bar1->StartCap);
         return Text(p.Caption(p.app.Bar1->StartCap));
       }},
      {"menu SwitchButtons", "Switch &buttons to URL list",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->SwitchButtons)); }},
      {"menu SwitchButtons, URL row shown", "Switch buttons to Cache list",
       [](Program& p) {
         // Choosing once shows the URL row, and the caption switches to the Cache wording without
         // '&'.
         p.Choose(p.app.Bar1->SwitchButtons);
         return Text(p.Caption(p.app.Bar1->SwitchButtons));
       }},
      {"menu SwitchButtons, cache row back", "Switch buttons to URL list",
       [](Program& p) {
         // Choosing twice returns to the URL-list wording, again without the '&'.
         p.Choose(p.app.Bar1->SwitchButtons);
         p.Choose(p.app.Bar1->SwitchButtons);
         return Text(p.Caption(p.app.Bar1->SwitchButtons));
       }},
      {"menu Options", "Setup/Options...",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->Options)); }},
      {"menu About", "About Ovelin  ...",
       [](Program& p) { return Text(p.Caption(p.app.Bar1->About)); }},
      {"menu Help1", "&Help", [](Program& p) { return Text(p.Caption(p.app.Bar1->Help1)); }},
      {"menu Quit", "E&xit", [](Program& p) { return Text(p.Caption(p.app.Bar1->Quit)); }},
      {"menu Quit short cut", "Ctrl+Q",
       [](Program& p) { return Text(p.ShortCut(p.app.Bar1->Quit)); }},
      {"menu Quit hint", "Exit Ovelin", [](Program& p) { return Text(p.Hint(p.app.Bar1->Quit)); }},
      {"Open... dialog title", "Open File to rebuild",
       [](Program& p) { return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Rebuild); })); }},
      {"Save As... dialog title", "Save rebuilt document",
       [](Program& p) {
         // The row enables `Save` itself before choosing it. With no queued path, the real save
         // dialog comes up and its caption is compared.
         p.app.Bar1->Save.SetEnabled(true);
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Save); }));
       }},

      // The Options dialog.
      {"Options caption", "Options", [](Program& p) { return Text(p.Caption(*p.app.Options)); }},
      {"Options first page", "Options",
       [](Program& p) {
         // Page 0 is the first tab.
         return Text(p.Page(p.app.Options->OptionsBk, 0));
       }},
      {"Options second page", "Directories",
       [](Program& p) {
         // Page 1 is the second tab.
         return Text(p.Page(p.app.Options->OptionsBk, 1));
       }},
      {"Options LocalURL", "Link to cached html document if available",
       [](Program& p) { return Text(p.Caption(p.app.Options->LocalURL)); }},
      {"Options LocalURL hint", "Unchecked: links point to original pages on the WWW",
       [](Program& p) { return Text(p.Hint(p.app.Options->LocalURL)); }},
      {"Options note", "This option slows the rebuild process.",
       [](Program& p) { return Text(p.Caption(p.app.Options->Note)); }},
      {"Options FixLinks", "Convert relative links to absolute URLs",
       [](Program& p) { return Text(p.Caption(p.app.Options->FixLinks)); }},
      {"Options FixLinks hint", "Unchecked: relative links in documents will not function",
       [](Program& p) { return Text(p.Hint(p.app.Options->FixLinks)); }},
      {"Options cache label", "Netscape Cache Directory:",
       [](Program& p) { return Text(p.Caption(p.app.Options->Label1)); }},
      {"Options NSCache hint", "Leave blank for automatic access",
       [](Program& p) { return Text(p.Hint(p.app.Options->NSCache)); }},
      {"Options program label", "Netscape Program:",
       [](Program& p) { return Text(p.Caption(p.app.Options->Label2)); }},
      {"Options NSProgram hint", "Location of Netscape 2.0 EXE",
       [](Program& p) { return Text(p.Hint(p.app.Options->NSProgram)); }},

      // The About box.
      {"About caption", "About", [](Program& p) { return Text(p.Caption(*p.app.AboutBox)); }},
      {"About product", "Ovelin 0.89",
       [](Program& p) { return Text(p.Caption(p.app.AboutBox->ProductName)); }},
      {"About Update", "Update...",
       [](Program& p) { return Text(p.Caption(p.app.AboutBox->Update)); }},
      {"About Update hint", *kOvelinHomePage != '\0' ? kUpdateHint : kNoHomePageHint,
       [](Program& p) { return Text(p.Hint(p.app.AboutBox->Update)); }},

      // The search dialog.
      {"Search caption", "Find documents with...",
       [](Program& p) { return Text(p.Caption(*p.app.Srch)); }},
      {"Search directory label", "Directory:",
       [](Program& p) { return Text(p.Caption(p.app.Srch->Label2)); }},
      {"Search Dir hint", "Directory to search",
       [](Program& p) { return Text(p.Hint(p.app.Srch->Dir)); }},
      {"Search DBrowse", "Browse...",
       [](Program& p) { return Text(p.Caption(p.app.Srch->DBrowse)); }},
      {"Search date label", "Originally retrieved:",
       [](Program& p) { return Text(p.Caption(p.app.Srch->Label5)); }},
      {"Search Since label", "Since:",
       [](Program& p) { return Text(p.Caption(p.app.Srch->Label3)); }},
      {"Search Since at start", "this morning",
       [](Program& p) { return Text(p.Caption(p.app.Srch->FDateC1)); }},
      {"Search Since items",
       "this morning|yesterday|this week|last week|a week ago|a month ago|"
       "1996.01.01 00:00|creation",
       [](Program& p) { return Text(p.Items(p.app.Srch->FDateC1)); }},
      {"Search Since hint", "yyyy.mm.dd hh.mm",
       [](Program& p) { return Text(p.Hint(p.app.Srch->FDateC1)); }},
      {"Search Before label", "Before:",
       [](Program& p) { return Text(p.Caption(p.app.Srch->Label4)); }},
      {"Search Before at start", "now",
       [](Program& p) { return Text(p.Caption(p.app.Srch->TDate)); }},
      {"Search Before items", "Now|Today|1996.12.31 23:59",
       [](Program& p) { return Text(p.Items(p.app.Srch->TDate)); }},
      {"Search Before hint", "yyyy.mm.dd hh:mm",
       [](Program& p) { return Text(p.Hint(p.app.Srch->TDate)); }},
      {"Search text label", "Text:",
       [](Program& p) { return Text(p.Caption(p.app.Srch->Label1)); }},
      {"Search STxt hint",
       "Documents containing this text string\ror leave blank to see all documents",
       [](Program& p) { return Text(p.Hint(p.app.Srch->STxt)); }},
      {"Search CaseSens", "Case Sensitive",
       [](Program& p) { return Text(p.Caption(p.app.Srch->CaseSens)); }},
      {"Search OKBtn hint", "Build list of matching documents",
       [](Program& p) { return Text(p.Hint(p.app.Srch->OKBtn)); }},
      {"Search OKBtn, recent", "List Recent Documents",
       [](Program& p) {
         // The dialog is shown first, and the caption is read as it stands right after showing
         // with the default Since text.
         p.app.Srch->Show();
         return Text(p.Caption(p.app.Srch->OKBtn));
       }},
      {"Search OKBtn, all", "List All Documents",
       [](Program& p) {
         p.app.Srch->Show();
         // Index 7 of the Since items is "creation" (0 is "this morning"). Picking it as the user
         // would turns the caption to "List All Documents".
         p.app.Srch->FDateC1.UserSelect(7);
         return Text(p.Caption(p.app.Srch->OKBtn));
       }},
      {"Search OKBtn, matching", "List Matching Documents",
       [](Program& p) {
         p.app.Srch->Show();
         // Typing 'h' into the rendered text box makes the search text non-empty, which turns the
         // caption to "List Matching Documents".
         QTest::keyClick(p.renderer.Widget(p.app.Srch->STxt), Qt::Key_H);
         return Text(p.Caption(p.app.Srch->OKBtn));
       }},
      {"Search CancelBtn", "Cancel",
       [](Program& p) { return Text(p.Caption(p.app.Srch->CancelBtn)); }},

      // The found window.
      {"Found caption", "Search", [](Program& p) { return Text(p.Caption(*p.app.Found)); }},
      {"Found NDocs hint", "Number of html documents",
       [](Program& p) { return Text(p.Hint(p.app.Found->NDocs)); }},
      {"Found NFiles hint", "Number of files in directory",
       [](Program& p) { return Text(p.Hint(p.app.Found->NFiles)); }},
      {"Found KB hint", "Cache or directory size",
       [](Program& p) { return Text(p.Hint(p.app.Found->KB)); }},
      {"Found LoadURL", "WWW", [](Program& p) { return Text(p.Caption(p.app.Found->LoadURL)); }},
      {"Found LoadURL hint", "Reload document from the network",
       [](Program& p) { return Text(p.Hint(p.app.Found->LoadURL)); }},
      {"Found WWWURL hint", "URL of selected document",
       [](Program& p) { return Text(p.Hint(p.app.Found->WWWURL)); }},
      {"Found View", "&View File", [](Program& p) { return Text(p.Caption(p.app.Found->View)); }},
      {"Found View hint", "View file as cached",
       [](Program& p) { return Text(p.Hint(p.app.Found->View)); }},
      {"Found ViewImage", "View &Images",
       [](Program& p) { return Text(p.Caption(p.app.Found->ViewImage)); }},
      {"Found ViewImage hint", "View document's images",
       [](Program& p) { return Text(p.Hint(p.app.Found->ViewImage)); }},
      {"Found VDoc", "View &Document",
       [](Program& p) { return Text(p.Caption(p.app.Found->VDoc)); }},
      {"Found VDoc hint", "View reconstructed document",
       [](Program& p) { return Text(p.Hint(p.app.Found->VDoc)); }},
      {"Found Rebuild", "&Copy...",
       [](Program& p) { return Text(p.Caption(p.app.Found->Rebuild)); }},
      {"Found Rebuild hint", "Save reconstructed document and images",
       [](Program& p) { return Text(p.Hint(p.app.Found->Rebuild)); }},
      {"Found Cancel", "Close", [](Program& p) { return Text(p.Caption(p.app.Found->Cancel)); }},
      {"Found caption after a listing", "c:\\netscape\\cache",
       [](Program& p) {
         // After the listing, the found window's title shows the cache directory that was
         // searched.
         PanelsAfterListing(p, p.app.Found->NDocs);
         return Text(p.Caption(*p.app.Found));
       }},
      {"Found NFiles after a listing", SampleFilesPanel(SampleCache()),
       [](Program& p) { return PanelsAfterListing(p, p.app.Found->NFiles); }},
      {"Found KB after a listing", SampleSizePanel(SampleCache()),
       [](Program& p) { return PanelsAfterListing(p, p.app.Found->KB); }},
      {"Found NDocs after a listing", SampleDocumentsPanel(SampleCache()),
       [](Program& p) { return PanelsAfterListing(p, p.app.Found->NDocs); }},

      // The image links window.
      {"Image links caption", "Image Links",
       [](Program& p) { return Text(p.Caption(*p.app.Progress)); }},
      {"Image links View", "View Image",
       [](Program& p) { return Text(p.Caption(p.app.Progress->View)); }},
      {"Image links View hint", "View selected image file",
       [](Program& p) { return Text(p.Hint(p.app.Progress->View)); }},
      {"Image links ViewDoc", "View Document",
       [](Program& p) { return Text(p.Caption(p.app.Progress->ViewDoc)); }},
      {"Image links ViewDoc hint", "Show rebuilt document",
       [](Program& p) { return Text(p.Hint(p.app.Progress->ViewDoc)); }},
      {"Image links Cancel", "Close",
       [](Program& p) { return Text(p.Caption(p.app.Progress->Cancel)); }},

      // The URL list window and its menus.
      {"URL list caption", "Gather URLs",
       [](Program& p) { return Text(p.Caption(*p.app.Gather)); }},
      {"URL list File", "&File", [](Program& p) { return Text(p.Caption(p.app.Gather->File1)); }},
      {"URL list Open File", "&Open File...",
       [](Program& p) { return Text(p.Caption(p.app.Gather->OpenFile1)); }},
      {"URL list Save", "&Save", [](Program& p) { return Text(p.Caption(p.app.Gather->Save1)); }},
      {"URL list Save As", "Save &As...",
       [](Program& p) { return Text(p.Caption(p.app.Gather->SaveAs1)); }},
      {"URL list Close Window", "Close &Window",
       [](Program& p) { return Text(p.Caption(p.app.Gather->CloseWindow1)); }},
      {"URL list Close Window short cut", "Ctrl+W",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->CloseWindow1)); }},
      {"URL list Edit", "&Edit", [](Program& p) { return Text(p.Caption(p.app.Gather->Edit1)); }},
      {"URL list Cut", "Cut", [](Program& p) { return Text(p.Caption(p.app.Gather->Cut1)); }},
      {"URL list Cut short cut", "Ctrl+X",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->Cut1)); }},
      {"URL list Copy", "Copy", [](Program& p) { return Text(p.Caption(p.app.Gather->Copy1)); }},
      {"URL list Copy short cut", "Ctrl+C",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->Copy1)); }},
      {"URL list Delete", "Delete",
       [](Program& p) { return Text(p.Caption(p.app.Gather->Delete1)); }},
      {"URL list Delete short cut", "Del",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->Delete1)); }},
      {"URL list Paste", "Paste", [](Program& p) { return Text(p.Caption(p.app.Gather->Paste1)); }},
      {"URL list Paste short cut", "Ctrl+V",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->Paste1)); }},
      {"URL list Clear List", "Clear List",
       [](Program& p) { return Text(p.Caption(p.app.Gather->Clear1)); }},
      {"URL list WWW", "&WWW", [](Program& p) { return Text(p.Caption(p.app.Gather->WWW1)); }},
      {"URL list Retrieve URL", "Retrieve URL",
       [](Program& p) { return Text(p.Caption(p.app.Gather->RetrieveURL1)); }},
      {"URL list Check URL", "Check URL",
       [](Program& p) { return Text(p.Caption(p.app.Gather->CheckURL2)); }},
      {"URL list Uncheck URL", "Uncheck URL",
       [](Program& p) { return Text(p.Caption(p.app.Gather->UncheckURL1)); }},
      {"URL list Uncheck URL short cut", "Ctrl+U",
       [](Program& p) { return Text(p.ShortCut(p.app.Gather->UncheckURL1)); }},

      // The clipboard URL dialog.
      {"Clipboard dialog caption", "Clipboard contents:",
       [](Program& p) { return Text(p.Caption(*p.app.ClipURL)); }},
      {"Clipboard dialog CacheGet", "Get from cache",
       [](Program& p) { return Text(p.Caption(p.app.ClipURL->CacheGet)); }},
      {"Clipboard dialog WWWGet", "Get from WWW",
       [](Program& p) { return Text(p.Caption(p.app.ClipURL->WWWGet)); }},
      {"Clipboard dialog AddURLList", "Add to URL List",
       [](Program& p) { return Text(p.Caption(p.app.ClipURL->AddURLList)); }},
      {"Clipboard dialog CancelURL", "Cancel",
       [](Program& p) { return Text(p.Caption(p.app.ClipURL->CancelURL)); }},
      {"Clipboard dialog AutoClip", "Automatically",
       [](Program& p) { return Text(p.Caption(p.app.ClipURL->AutoClip)); }},

      // Messages.
      {"settings cannot be written at exit",
       "Unable to write to OVELIN.INI\r\rRetry, or quit anyway without saving?",
       [](Program& p) {
         // `Key` turns the path into the form the memory file system looks it up by. The watcher
         // answers "Quit anyway", so Quit ends instead of offering Retry again.
         p.fs.fail_create.insert(MemoryDosFileSystem::Key("C:\\WINDOWS\\OVELIN.INI"));
         p.watcher.answer = "Quit anyway";
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Quit); }));
       }},
      {"URL list cannot be written at exit",
       "Cannot create file C:\\OVELIN\\OVELIN.URL\r\rRetry, or quit anyway without saving?",
       [](Program& p) {
         // Same as above, but for the URL list file next to the program path.
         p.fs.fail_create.insert(MemoryDosFileSystem::Key("C:\\OVELIN\\OVELIN.URL"));
         p.watcher.answer = "Quit anyway";
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Quit); }));
       }},
      {"Netscape cannot be reached", "Unable to Open Link to Netscape",
       [](Program& p) {
         // Makes the DDE link fail. A home page is set so that the Update click has a page to
         // open.
         p.dde.answers = false;
         p.app.AboutBox->SetHomePage("http://ovelin.test/");
         return Messages(p.Shows([&] { p.Click(p.app.AboutBox->Update); }));
       }},
      {"Save As... over the document",
       "You cannot save a file over itself!\rPlease choose another filename.",
       [](Program& p) {
         // The chosen path differs from the current document only in letter case, and the row
         // expects the "over itself" message.
         p.app.settings.CurrentDocument = "C:\\NETSCAPE\\CACHE\\SAME.HTM";
         p.app.Bar1->Save.SetEnabled(true);
         p.dialogs.chosen.push_back("c:\\netscape\\cache\\same.htm");
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Save); }));
       }},
      {"rebuild of a missing document", "c:\\missing.htm not found!",
       [](Program& p) {
         // The expected message shows the path in lower case, though it was queued upper case.
         p.dialogs.chosen.push_back("C:\\MISSING.HTM");
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Rebuild); }));
       }},
      {"rebuild into an output that cannot be created",
       "C:\\NETSCAPE\\CACHE\\ovelin$$.htm  cannot be created.",
       [](Program& p) {
         // Creation of the rebuild output in the cache directory is made to fail while rebuilding
         // the sample's first document.
         p.fs.fail_create.insert(MemoryDosFileSystem::Key("C:\\NETSCAPE\\CACHE\\ovelin$$.htm"));
         p.dialogs.chosen.push_back("C:\\NETSCAPE\\CACHE\\" + p.sample.documents().front().name);
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Rebuild); }));
       }},
      {"rebuild of a document that cannot be read",
       "Error reading: c:\\netscape\\cache\\m0rdfail.htm",
       [](Program& p) {
         p.fs.AddFile("C:\\NETSCAPE\\CACHE\\M0RDFAIL.HTM", "<html>cannot be read</html>");
         // The file exists and opens, but reads fail from a count of 0 on.
         p.fs.fail_read_after[MemoryDosFileSystem::Key("C:\\NETSCAPE\\CACHE\\M0RDFAIL.HTM")] = 0;
         p.dialogs.chosen.push_back("C:\\NETSCAPE\\CACHE\\M0RDFAIL.HTM");
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Rebuild); }));
       }},
      {"rebuild whose links outgrow the buffer", "BUF too small for this document",
       [](Program& p) {
         p.fs.AddFile("C:\\NETSCAPE\\CACHE\\M0GROWS.HTM", PageOutgrowingTheBuffer());
         // The base is 17 + 200 + 6 = 223 characters. Each one-character "x" link made absolute
         // against it grows by over 200 bytes, ten times near the page's end.
         p.app.Found->WWWURL.SetText("http://h.example/" + std::string(200, 'd') + "/p.htm");
         p.dialogs.chosen.push_back("C:\\NETSCAPE\\CACHE\\M0GROWS.HTM");
         return Messages(p.Shows([&] { p.Choose(p.app.Bar1->Rebuild); }));
       }},
      {"listing a document that cannot be read",
       "c:\\netscape\\cache\\M0UNREAD.HTM  is not readable for text search.",
       [](Program& p) {
         // The document contains the searched word "harbour" but cannot be opened, so the text
         // search must try it and report it.
         p.fs.AddFile("C:\\NETSCAPE\\CACHE\\M0UNREAD.HTM", "<title>harbour</title>");
         p.fs.fail_open.insert(MemoryDosFileSystem::Key("C:\\NETSCAPE\\CACHE\\M0UNREAD.HTM"));
         // "creation" makes the range include the added file.
         p.app.Srch->FDateC1.SetText("creation");
         p.app.Srch->STxt.SetText("harbour");
         return Messages(p.Shows([&] { p.Click(p.app.Srch->OKBtn); }));
       }},
      {"View Image without a selection", "Please select an image first",
       [](Program& p) { return Messages(p.Shows([&] { p.Click(p.app.Progress->View); })); }},
      {"previous URL at the top of the list", "At beginning of list",
       [](Program& p) { return Messages(p.Shows([&] { p.Click(p.app.Bar1->PURLBtn); })); }},
      {"Save of a URL list never opened", "Cannot create file ",
       [](Program& p) { return Messages(p.Shows([&] { p.Choose(p.app.Gather->Save1); })); }},
      {"Open File of a missing URL list", "Cannot open file C:\\NOWHERE.URL",
       [](Program& p) {
         // C:\NOWHERE.URL was never added to the file system.
         p.dialogs.chosen.push_back("C:\\NOWHERE.URL");
         return Messages(p.Shows([&] { p.Choose(p.app.Gather->OpenFile1); }));
       }},
      {"Open File of a URL list with a long line", "Line too long",
       [](Program& p) {
         // 4096 bytes with no line break at all.
         p.fs.AddFile("C:\\LONG.URL", std::string(4096, 'a'));
         p.dialogs.chosen.push_back("C:\\LONG.URL");
         return Messages(p.Shows([&] { p.Choose(p.app.Gather->OpenFile1); }));
       }},
      {"Retrieve URL on an empty list", "List index out of bounds",
       [](Program& p) { return Messages(p.Shows([&] { p.Choose(p.app.Gather->RetrieveURL1); })); }},
  };
  // Returned by reference to the single static table.
  return rows;
}

// Rows write line breaks as '\r', as the program's texts do. The rendered widgets show '\n', so
// the expected text is converted before comparing.
QString Lines(std::string text) {
  QString shown = QString::fromStdString(text);
  shown.replace('\r', '\n');
  return shown;
}

// Each row gets a fresh `Program`, so toggles, failures and queued paths set by one row never
// reach the next.
TEST(WindowTextsTest, EveryTextReadsAsTheProgramHasAlwaysWritten) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.where);
    Program program;
    const Shown shown = row.look(program);
    const QString expected = Lines(row.expected);
    // A text row compares every text it took and then skips the message checks.
    for (const QString& text : shown.texts) EXPECT_EQ(text.toStdString(), expected.toStdString());
    if (!shown.texts.empty()) continue;
    // An `ASSERT` here ends the whole test, so rows after a row that brought nothing up go
    // unchecked.
    ASSERT_FALSE(shown.messages.empty()) << "nothing came up";
    for (const SeenMessage& message : shown.messages) {
      // A file dialog is judged by its caption alone. A message box must show the expected text
      // under the caption "Ovelin".
      if (message.file_dialog) {
        EXPECT_EQ(message.caption.toStdString(), expected.toStdString());
      } else {
        EXPECT_EQ(message.text.toStdString(), expected.toStdString());
        EXPECT_EQ(message.caption.toStdString(), "Ovelin");
      }
    }
  }
}

}  // namespace
}  // namespace ovelin::e2e
