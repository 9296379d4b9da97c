/*
 * Tests the "Gather URLs" window, TGather, inside a whole application fixture with a fake file
 * system, a fake DDE browser link, a fake clock and fake dialogs. Each test first calls Start or
 * StartWith, which creates the windows and loads OVELIN.URL; gather() is valid only after that.
 * The tests drive the window through menu clicks, GPrev and the item methods. They then read back
 * the items, the selected index, the DDE requests sent to the browser, the dialog messages and the
 * files written. The areas covered are stepping and marking through the list, the edit commands,
 * opening, saving and exit-time writing of list files, the clipboard robot timer, the duplicate
 * test and the item limit.
 */
#include "urls/url_list_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/toolbar.h"
#include "support/app_fixture.h"
#include "support/fake_dde.h"
#include "urls/url_list_file.h"

namespace ovelin {
namespace {

using Items = std::vector<std::string>;
using Texts = std::vector<std::string>;

constexpr char kListFile[] = "C:\\OVELIN\\OVELIN.URL";
constexpr char kOtherFile[] = "C:\\LISTS\\OTHER.URL";
// These are the fixed arguments that end every open-URL request the fake DDE client records.
// TakeShown uses them to pick those requests out.
constexpr char kOpenUrlArguments[] = ",,-1,1,,,";
// Each item starts with a one-character mark. Retrieving or checking an item puts this visited
// mark there, and unchecking puts a space, as the unvisited items in kFour show.
const std::string kV(1, kVisitedMark);  // "\x95"

class UrlListWindowTest : public ::testing::Test {
 protected:
  UrlListWindowTest() {
    // The fake browser link answers, so retrieve requests succeed unless a test says otherwise.
    f.dde.answers = true;
    f.fs.AddDirectory("C:\\OVELIN");
    f.fs.AddDirectory("C:\\LISTS");
  }

  // Starts the program; OVELIN.URL holds contents, or does not exist.
  void Start(std::optional<std::string> contents = std::nullopt) {
    // With no contents, no file is added, which tests the start without a list file.
    if (contents) f.fs.AddFile(kListFile, *contents);
    f.app.CreateWindows();
  }
  // Starts with OVELIN.URL holding these items.
  void StartWith(const Items& items) { Start(FormatUrlList(items)); }

  TGather& gather() { return *f.app.Gather; }
  TBar1& bar() { return *f.app.Bar1; }
  Items items() { return gather().Items(); }
  // Returns -1 when no item is selected.
  int selected() { return gather().GatherL.item_index(); }
  void Select(int index) { gather().GatherL.SetItemIndex(index); }
  Texts messages() { return f.ui.dialogs.MessageTexts(); }

  // The URLs the browser was asked to open since the last call, in order.
  Texts TakeShown() {
    Texts shown;
    for (const std::string& call : f.dde.calls) {
      const std::string prefix = "request ";
      if (call.starts_with(prefix) && call.ends_with(kOpenUrlArguments)) {
        shown.push_back(call.substr(prefix.size(),
                                    call.size() - prefix.size() - (sizeof kOpenUrlArguments - 1)));
      }
    }
    // Clearing the recorded calls makes each TakeShown return only the requests made since the
    // previous call.
    f.dde.calls.clear();
    return shown;
  }

  testing::AppFixture f;
};

// All four items carry the unvisited space mark.
const Items kFour = {" http://h/1", " http://h/2", " http://h/3", " http://h/4"};

TEST_F(UrlListWindowTest, LaysOutTheWindowAndItsMenu) {
  Start();
  TGather& g = gather();
  EXPECT_EQ(g.caption(), "Gather URLs");
  EXPECT_EQ(g.bounds(), (ui::Rect{56, 111, 534, 294}));
  EXPECT_TRUE(g.client_size);
  EXPECT_EQ(g.border, ui::Form::Border::kSingle);
  EXPECT_FALSE(g.visible());
  EXPECT_EQ(g.font(), (ui::Font{"System", 13, false}));
  EXPECT_EQ(g.GatherL.bounds(), (ui::Rect{0, 0, 534, 294}));
  EXPECT_EQ(g.GatherL.font(), (ui::Font{"Courier New", 13, false}));
  EXPECT_EQ(g.GatherL.item_height, 16);
  EXPECT_FALSE(g.GatherL.sorted());
  EXPECT_EQ(g.TimerG.interval(), 500);
  EXPECT_FALSE(g.TimerG.enabled());
  EXPECT_EQ(g.BlinkCount, 2);
  EXPECT_EQ(g.main_menu, &g.MainMenu1);

  Texts menu;
  // The menu is flattened into lines: a top caption, then an indented "name caption [shortcut]"
  // line for each of its items, with the shortcut only when one is set.
  for (const ui::MenuItem* top : g.MainMenu1.items()) {
    menu.push_back(top->caption().str());
    for (const ui::MenuItem* item : top->items()) {
      menu.push_back("  " + item->name() + " " + item->caption().str() +
                     (item->shortcut().empty() ? "" : " [" + item->shortcut() + "]"));
    }
  }
  EXPECT_EQ(
      menu,
      (Texts{"&File", "  OpenFile1 &Open File...", "  Save1 &Save", "  SaveAs1 Save &As...",
             "  N1 -", "  CloseWindow1 Close &Window [Ctrl+W]", "&Edit", "  Cut1 Cut [Ctrl+X]",
             "  Copy1 Copy [Ctrl+C]", "  Delete1 Delete [Del]", "  Paste1 Paste [Ctrl+V]", "  N2 -",
             "  Clear1 Clear List", "&WWW", "  RetrieveURL1 Retrieve URL", "  CheckURL1 -",
             "  CheckURL2 Check URL", "  UncheckURL1 Uncheck URL [Ctrl+U]"}));

  // Both dialogs are cancelled; the test only inspects the options they were opened with.
  f.ui.dialogs.file_answers = {std::nullopt, std::nullopt};
  g.OpenFile1.Click();
  g.SaveAs1.Click();
  ASSERT_EQ(f.ui.dialogs.file_dialogs.size(), 2u);
  const ui::FileDialogOptions& open = f.ui.dialogs.file_dialogs[0].options;
  EXPECT_FALSE(f.ui.dialogs.file_dialogs[0].save);
  EXPECT_EQ(open.filter, "URL List |*.url|All Files|*.*");
  EXPECT_TRUE(open.title.empty());
  EXPECT_FALSE(open.path_must_exist || open.file_must_exist);
  const ui::FileDialogOptions& save = f.ui.dialogs.file_dialogs[1].options;
  EXPECT_TRUE(f.ui.dialogs.file_dialogs[1].save);
  EXPECT_EQ(save.filter, "URL List|*.url|All Files|*.*");
  EXPECT_TRUE(save.title.empty());
  EXPECT_TRUE(save.default_ext.empty());
}

TEST_F(UrlListWindowTest, StartLoadsTheListFileAndSelectsTheFirstItem) {
  StartWith(kFour);
  EXPECT_EQ(items(), kFour);
  EXPECT_EQ(selected(), 0);
  // CurrentListFile records where Save will write.
  EXPECT_EQ(gather().CurrentListFile, kListFile);
  EXPECT_TRUE(messages().empty());
}

TEST_F(UrlListWindowTest, StartWithoutAListFileHasAnEmptyList) {
  Start();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(selected(), -1);
  // A missing list file at start gives an empty list with no message, unlike a file that exists
  // but cannot be read.
  EXPECT_TRUE(gather().CurrentListFile.empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(UrlListWindowTest, RetrieveStepsThroughTheListAndPreviousStepsBack) {
  StartWith(kFour);
  // Each Retrieve sends the selected item without its first character to the browser, marks that
  // item visited, and moves the selection down one place. After three clicks, items 0 to 2 are
  // marked and item 3 is selected.
  for (int i = 0; i < 3; ++i) gather().RetrieveURL1.Click();
  EXPECT_EQ(TakeShown(), (Texts{"http://h/1", "http://h/2", "http://h/3"}));
  EXPECT_EQ(items(),
            (Items{kV + "http://h/1", kV + "http://h/2", kV + "http://h/3", " http://h/4"}));
  EXPECT_EQ(selected(), 3);

  // GPrev moves the selection up one place and shows that item. From 3, it shows items 2, 1 and 0
  // in turn.
  for (int i = 0; i < 3; ++i) gather().GPrev();
  EXPECT_EQ(TakeShown(), (Texts{"http://h/3", "http://h/2", "http://h/1"}));
  EXPECT_EQ(selected(), 0);
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(gather().visible());

  // At index 0 there is nothing earlier. GPrev then shows a message and the window instead of
  // sending a request.
  gather().GPrev();
  EXPECT_EQ(messages(), Texts{"At beginning of list"});
  EXPECT_TRUE(TakeShown().empty());
  EXPECT_TRUE(gather().visible());
  EXPECT_EQ(selected(), 0);
}

TEST_F(UrlListWindowTest, RetrieveAfterTheLastItemStartsAgainAtTheTop) {
  StartWith({" http://h/1", kV + "http://h/2"});
  Select(1);
  // Retrieving the last item leaves no selection (-1). The next Retrieve starts again at item 0,
  // while GPrev from -1 reports the beginning of the list.
  gather().GatherL.DoubleClick();  // a double click retrieves too
  EXPECT_EQ(TakeShown(), Texts{"http://h/2"});
  EXPECT_EQ(items()[1], kV + "http://h/2");  // shown again, still marked
  EXPECT_EQ(selected(), -1);

  gather().GPrev();
  EXPECT_EQ(messages(), Texts{"At beginning of list"});
  EXPECT_TRUE(TakeShown().empty());

  gather().RetrieveURL1.Click();
  EXPECT_EQ(TakeShown(), Texts{"http://h/1"});
  EXPECT_EQ(selected(), 1);
}

TEST_F(UrlListWindowTest, RetrieveOnAOneItemListShowsItEveryTime) {
  StartWith({" http://only"});
  gather().RetrieveURL1.Click();
  // On a one-item list the selection goes from 0 to -1 and back to 0, so every click shows the
  // same item.
  EXPECT_EQ(selected(), -1);
  gather().RetrieveURL1.Click();
  EXPECT_EQ(TakeShown(), (Texts{"http://only", "http://only"}));
  EXPECT_EQ(items(), Items{kV + "http://only"});
}

TEST_F(UrlListWindowTest, RetrieveOnAnEmptyListIsAnIndexError) {
  Start();
  // With no items, Retrieve reports an index error and sends nothing.
  gather().RetrieveURL1.Click();
  EXPECT_EQ(messages(), Texts{"List index out of bounds"});
  EXPECT_TRUE(TakeShown().empty());
  EXPECT_TRUE(items().empty());
}

// The browser link may let messages run while Netscape is asked; a click on
// another line then must not move the mark or the step.
TEST(UrlListWindowBrowserWaitTest, MarksTheItemNotedBeforeTheBrowserWasAsked) {
  testing::MemoryDosFileSystem fs;
  fs.AddDirectory(testing::kWindowsDir);
  fs.AddFile(kListFile, FormatUrlList(kFour));
  testing::FakeDdeClient dde;
  testing::PinnedClock clock;
  testing::FakeUi ui;
  // This test builds the application by hand so that dde.accept can be set before the first
  // retrieve.
  OvelinApp app(Platform{fs, dde, clock, ui.services(), testing::kWindowsDir});
  app.CreateWindows();
  TGather& gather = *app.Gather;
  dde.accept = [&](int, std::string_view, std::string_view topic) {
    if (topic == "WWW_OpenURL") gather.GatherL.UserSelect(3);
    return true;
  };

  gather.RetrieveURL1.Click();
  EXPECT_EQ(gather.Items(),
            (Items{kV + "http://h/1", " http://h/2", " http://h/3", " http://h/4"}));
  EXPECT_EQ(gather.GatherL.item_index(), 1);

  gather.GatherL.SetItemIndex(2);
  // From 2, GPrev moves to item 1, marks it visited and shows it. Item 3 stays unmarked, and two
  // requests were sent in all.
  gather.GPrev();
  EXPECT_EQ(gather.Items()[1], kV + "http://h/2");
  EXPECT_EQ(gather.Items()[3], " http://h/4");
  EXPECT_EQ(dde.Count("request http://h/"), 2);
}

TEST_F(UrlListWindowTest, TheFirstCharacterIsAlwaysTheMark) {
  StartWith({"xhttp://h/1", "http://h/2"});
  gather().RetrieveURL1.Click();
  EXPECT_EQ(TakeShown(), Texts{"http://h/1"});
  EXPECT_EQ(items(), (Items{kV + "http://h/1", "http://h/2"}));
}

TEST_F(UrlListWindowTest, CheckAndUncheckReplaceTheMarkInPlace) {
  StartWith({" http://a", kV + "http://b", "", " http://c"});
  // Check and Uncheck overwrite only the first character and leave the selection where it was.
  Select(0);
  gather().CheckURL2.Click();
  EXPECT_EQ(items()[0], kV + "http://a");
  gather().UncheckURL1.Click();
  EXPECT_EQ(items()[0], " http://a");
  EXPECT_EQ(selected(), 0);

  Select(1);
  gather().UncheckURL1.Click();
  EXPECT_EQ(items()[1], " http://b");
  Select(2);
  gather().CheckURL2.Click();  // an empty item gets a mark alone
  EXPECT_EQ(items()[2], kV);
  EXPECT_EQ(selected(), 2);

  // With no selection, Check and Uncheck change nothing and send nothing.
  Select(-1);
  const Items before = items();
  gather().CheckURL2.Click();
  gather().UncheckURL1.Click();
  EXPECT_EQ(items(), before);
  EXPECT_TRUE(TakeShown().empty());
}

TEST_F(UrlListWindowTest, CutAndCopyPutTheWholeItemOnTheClipboard) {
  StartWith(kFour);
  Select(1);
  gather().CheckURL2.Click();
  // Copy puts the whole item on the clipboard, its mark included, and leaves the list as it was.
  gather().Copy1.Click();
  EXPECT_EQ(f.ui.clipboard.text, kV + "http://h/2");
  EXPECT_EQ(items().size(), 4u);
  EXPECT_EQ(selected(), 1);

  // Cut copies the item, removes it, and keeps the same index selected, which now holds the item
  // that followed.
  gather().Cut1.Click();
  EXPECT_EQ(f.ui.clipboard.text, kV + "http://h/2");
  EXPECT_EQ(items(), (Items{" http://h/1", " http://h/3", " http://h/4"}));
  EXPECT_EQ(selected(), 1);  // the item that followed

  Select(2);
  gather().Cut1.Click();
  EXPECT_EQ(f.ui.clipboard.text, " http://h/4");
  EXPECT_EQ(selected(), -1);  // the last item went: no selection

  // With nothing selected, neither Cut nor Copy writes to the clipboard, as the unchanged write
  // counter shows.
  const int writes = f.ui.clipboard.writes;
  gather().Cut1.Click();
  gather().Copy1.Click();
  EXPECT_EQ(f.ui.clipboard.writes, writes);
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(UrlListWindowTest, DeleteSelectsTheItemNowInPlace) {
  StartWith(kFour);
  f.ui.clipboard.text = "kept";
  Select(1);
  // Delete removes the item without touching the clipboard. When the removed item was the last
  // one, the new last item is selected, unlike Cut, which leaves no selection.
  gather().Delete1.Click();
  EXPECT_EQ(items(), (Items{" http://h/1", " http://h/3", " http://h/4"}));
  EXPECT_EQ(selected(), 1);
  Select(2);
  gather().Delete1.Click();
  EXPECT_EQ(selected(), 1);  // the new last item
  EXPECT_EQ(f.ui.clipboard.text, "kept");

  gather().Delete1.Click();
  gather().Delete1.Click();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(selected(), -1);
  gather().Delete1.Click();  // nothing left: nothing happens
  EXPECT_TRUE(messages().empty());
}

TEST_F(UrlListWindowTest, DeleteWhileTheRobotRunsEmptiesTheClipboard) {
  StartWith(kFour);
  // With TimerG enabled (the robot running) and no item selected, Delete empties the clipboard and
  // leaves the list alone.
  gather().TimerG.SetEnabled(true);
  f.ui.clipboard.text = " http://h/9";
  Select(-1);
  gather().Delete1.Click();
  EXPECT_FALSE(f.ui.clipboard.HasText());
  EXPECT_EQ(items().size(), 4u);
}

TEST_F(UrlListWindowTest, ClearListEmptiesTheListAndWritesNothing) {
  StartWith(kFour);
  f.fs.created.clear();
  // Clear List empties the list but keeps CurrentListFile and writes no file. An exit afterwards
  // writes an empty file, as tested below.
  gather().Clear1.Click();
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(selected(), -1);
  EXPECT_EQ(gather().CurrentListFile, kListFile);
  EXPECT_TRUE(f.fs.created.empty());
}

TEST_F(UrlListWindowTest, OpenFileReplacesTheList) {
  StartWith(kFour);
  // The other file uses a CR end and an LF end, and its first characters are 'x', not a mark.
  f.fs.AddFile(kOtherFile, "xone\rxtwo\n");
  Select(2);
  f.ui.dialogs.file_answers = {kOtherFile};
  gather().OpenFile1.Click();
  EXPECT_EQ(items(), (Items{"xone", "xtwo"}));
  EXPECT_EQ(selected(), 0);
  EXPECT_EQ(gather().CurrentListFile, kOtherFile);

  // A cancelled open dialog leaves the list and CurrentListFile as they were.
  f.ui.dialogs.file_answers = {std::nullopt};
  gather().OpenFile1.Click();
  EXPECT_EQ(items(), (Items{"xone", "xtwo"}));
  EXPECT_EQ(gather().CurrentListFile, kOtherFile);
}

// Regression: a mistyped name or a foreign file used to empty the list, and
// the next exit wrote the empty list over "OVELIN.URL".
TEST_F(UrlListWindowTest, OpenFileThatCannotBeReadKeepsTheList) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nullopt: no such file
    std::string message;
  };
  // The cases are a missing file, a file that hits the 4096-byte limit at once, and one that hits
  // it after a good line.
  const Case cases[] = {
      {"missing file", std::nullopt, "Cannot open file C:\\LISTS\\OTHER.URL"},
      {"CR-only file of 4096 bytes", std::string(4096, '\r'), "Line too long"},
      {"long run after good lines", " http://x\r\n" + std::string(5000, 'x'), "Line too long"},
  };
  StartWith(kFour);
  Select(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is removed first so that the missing-file case finds nothing. Messages are cleared
    // so that each case checks only its own message.
    f.fs.Remove(kOtherFile);
    if (c.contents) f.fs.AddFile(kOtherFile, *c.contents);
    f.ui.dialogs.messages.clear();
    f.ui.dialogs.file_answers = {kOtherFile};
    gather().OpenFile1.Click();
    EXPECT_EQ(messages(), Texts{c.message});
    EXPECT_EQ(items(), kFour);
    EXPECT_EQ(selected(), 2);
    EXPECT_EQ(gather().CurrentListFile, kListFile);
  }
  // Since no failed open changed the list, exit writes the original four items back to OVELIN.URL.
  bar().Close();
  EXPECT_EQ(f.fs.Contents(kListFile), FormatUrlList(kFour));
}

TEST_F(UrlListWindowTest, SaveWritesToTheListLastOpenedNotTheSaveAsName) {
  StartWith({" http://a"});
  gather().AppendItem(" http://b");
  f.ui.dialogs.file_answers = {kOtherFile};
  // Save As writes to the chosen file but leaves CurrentListFile alone, so the later Save still
  // writes to OVELIN.URL.
  gather().SaveAs1.Click();
  EXPECT_EQ(f.fs.Contents(kOtherFile), " http://a\r\n http://b\r\n");
  EXPECT_EQ(gather().CurrentListFile, kListFile);

  gather().AppendItem(" http://c");
  gather().Save1.Click();
  EXPECT_EQ(f.fs.Contents(kListFile), " http://a\r\n http://b\r\n http://c\r\n");
  EXPECT_EQ(f.fs.Contents(kOtherFile), " http://a\r\n http://b\r\n");
  EXPECT_TRUE(messages().empty());
}

TEST_F(UrlListWindowTest, SaveWithoutAListFileCannotCreateOne) {
  Start();
  gather().AppendItem(" http://a");
  // With no current list file, Save tries the empty path and reports "Cannot create file " with
  // nothing after it; the items stay.
  gather().Save1.Click();
  EXPECT_EQ(messages(), Texts{"Cannot create file "});
  EXPECT_EQ(items(), Items{" http://a"});
}

TEST_F(UrlListWindowTest, AFailedSaveLeavesTheOldFileWhole) {
  StartWith({" http://a"});
  gather().AppendItem(" http://b");
  // With the rename failing, Save reports "Cannot create file" with the list path, and the old
  // contents stay on disk.
  f.fs.fail_rename = true;
  gather().Save1.Click();
  EXPECT_EQ(messages(), Texts{"Cannot create file C:\\OVELIN\\OVELIN.URL"});
  EXPECT_EQ(f.fs.Contents(kListFile), " http://a\r\n");
  EXPECT_EQ(items().size(), 2u);
}

TEST_F(UrlListWindowTest, ExitWritesTheListToOvelinUrlWhateverWasOpened) {
  StartWith({" http://a"});
  f.fs.AddFile(kOtherFile, " http://other\r\n");
  f.ui.dialogs.file_answers = {kOtherFile};
  gather().OpenFile1.Click();
  gather().AppendItem(" http://new");
  // Closing the bar ends the program and writes the list to OVELIN.URL, not to the file opened
  // last, which stays unchanged.
  bar().Close();
  EXPECT_TRUE(f.app.ui.terminated());
  EXPECT_EQ(f.fs.Contents(kListFile), " http://other\r\n http://new\r\n");
  EXPECT_EQ(f.fs.Contents(kOtherFile), " http://other\r\n");
}

TEST_F(UrlListWindowTest, ExitWritesAnEmptyListAsAnEmptyFile) {
  StartWith(kFour);
  gather().Clear1.Click();
  bar().Close();
  // An empty list is written as a file of zero bytes, as FormatUrlList({}) gives.
  EXPECT_EQ(f.fs.Contents(kListFile), "");
}

// An "OVELIN.URL" that cannot be read at start is reported once and kept
// aside at exit instead of being overwritten by the empty list.
TEST_F(UrlListWindowTest, UnreadableListFileAtStartIsKeptAsBak) {
  const std::string unreadable = " http://kept\r\n" + std::string(5000, 'x');
  Start(unreadable);
  EXPECT_TRUE(items().empty());
  EXPECT_TRUE(gather().CurrentListFile.empty());
  ASSERT_EQ(messages().size(), 1u);
  // The parts of the message are separated by CR characters.
  EXPECT_EQ(messages()[0],
            "The URL list C:\\OVELIN\\OVELIN.URL cannot be read:\rLine too long\r\r"
            "The list starts empty. The file will be kept as C:\\OVELIN\\OVELIN.BAK.");

  gather().AppendItem(" http://new");
  gather().Save1.Click();  // no current list file: nothing is written over it
  // CurrentListFile stays empty, so Save writes nothing and OVELIN.URL keeps its unreadable
  // contents until exit.
  EXPECT_EQ(f.fs.Contents(kListFile), unreadable);

  bar().Close();
  EXPECT_TRUE(f.app.ui.terminated());
  // At exit, the unreadable contents end up in OVELIN.BAK, and OVELIN.URL then receives the list
  // as it now stands.
  EXPECT_EQ(f.fs.Contents("C:\\OVELIN\\OVELIN.BAK"), unreadable);
  EXPECT_EQ(f.fs.Contents(kListFile), " http://new\r\n");
  EXPECT_EQ(messages().size(), 2u);  // the start notice and the failed Save only
}

TEST_F(UrlListWindowTest, ListFileThatCannotBeOpenedAtStartIsReportedOnce) {
  // Here the file exists but cannot be opened. Unlike a missing file, this is reported at start.
  f.fs.fail_open.insert(testing::MemoryDosFileSystem::Key(kListFile));
  Start(" http://kept\r\n");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_TRUE(
      messages()[0].starts_with("The URL list C:\\OVELIN\\OVELIN.URL cannot be read:\rCannot open "
                                "file C:\\OVELIN\\OVELIN.URL"));
  EXPECT_TRUE(items().empty());
}

TEST_F(UrlListWindowTest, ClosingTheWindowStopsTheRobot) {
  StartWith(kFour);
  gather().Show();
  gather().TimerG.SetEnabled(true);
  bar().StartCap.SetCaption("Stop clipboard robot");
  bar().ClipImage.SetTop(0);  // caught blinking
  Select(2);
  f.fs.created.clear();

  // Close Window hides the window and stops the robot. It puts the bar's caption and the ClipImage
  // top of 60 back, keeps the list, selection and list file, writes nothing and does not end the
  // program.
  gather().CloseWindow1.Click();
  EXPECT_FALSE(gather().visible());
  EXPECT_FALSE(gather().TimerG.enabled());
  EXPECT_EQ(bar().StartCap.caption(), "Start clipboard robot");
  EXPECT_EQ(bar().ClipImage.top(), 60);
  EXPECT_EQ(items(), kFour);
  EXPECT_EQ(selected(), 2);
  EXPECT_EQ(gather().CurrentListFile, kListFile);
  EXPECT_TRUE(f.fs.created.empty());
  EXPECT_FALSE(f.app.ui.terminated());
}

TEST_F(UrlListWindowTest, DuplicateTestFindsEitherMarkInAnyCase) {
  StartWith({" http://a/1", kV + "HTTP://A/2", "http://a/3"});
  EXPECT_TRUE(gather().IsUrlListed("http://a/1"));
  EXPECT_TRUE(gather().IsUrlListed("http://A/1"));
  EXPECT_TRUE(gather().IsUrlListed("http://a/2"));
  EXPECT_FALSE(gather().IsUrlListed("http://a/3"));  // its 'h' is its mark
  EXPECT_FALSE(gather().IsUrlListed("ttp://a/3"));
  EXPECT_FALSE(gather().IsUrlListed("http://a/"));

  // A URL of 255 characters is listed cut, and still found.
  const std::string long_url = "http://" + std::string(248, 'l');
  gather().AppendItem(std::string(1, kUnvisitedMark) + long_url);
  EXPECT_TRUE(gather().IsUrlListed(long_url));
}

TEST_F(UrlListWindowTest, AppendAndInsertKeepTheSelectionOnItsItem) {
  StartWith({" http://a", " http://b"});
  Select(1);
  gather().AppendItem(" http://c");
  gather().InsertItem(0, " http://first");
  EXPECT_EQ(items(), (Items{" http://first", " http://a", " http://b", " http://c"}));
  EXPECT_EQ(gather().GatherL.Item(selected()), " http://b");
}

TEST_F(UrlListWindowTest, AFullListTakesNoMoreItems) {
  // kMaxUrlListItems LFs load exactly that many empty items, which fills the list.
  Start(std::string(kMaxUrlListItems, '\n'));
  ASSERT_EQ(gather().GatherL.Count(), kMaxUrlListItems);
  EXPECT_THROW(gather().AppendItem(" http://one-too-many"), RaisedError);
  EXPECT_THROW(gather().InsertItem(0, " http://one-too-many"), RaisedError);
  EXPECT_EQ(gather().GatherL.Count(), kMaxUrlListItems);
  // The error message states the item limit.
  try {
    gather().AppendItem(" http://x");
  } catch (const RaisedError& error) {
    EXPECT_EQ(error.message(), "The URL list is full (100000 items)");
  }
}

}  // namespace
}  // namespace ovelin
