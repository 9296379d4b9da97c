/*
 * Tests how the cache directory is turned into found-list lines: each entry gets a line of date,
 * padded name, mark column and title; the search dialog's dates and text decide which entries get
 * one; the panels count documents, files and kilobytes; and the window's buttons and cursor change
 * while a listing runs and after it ends. ListingTest builds the program over an in-memory file
 * system, sets the dialog to the widest dates, and has tests add files, change fields and call
 * FillList before reading lines and panel captions back. Later tests drive CacheListing directly
 * through views of their own: one stopped from another thread, and one over a real host directory,
 * whose results with two readers are compared with those of none.
 */
#include "cache/cache_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/host_dosfs.h"
#include "platform/temp_root.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using testing::AppFixture;

// The directory as typed in the dialog. The listing keeps it lower-cased, so paths read back from
// the listing start with "c:\\cache".
constexpr char kDir[] = "C:\\CACHE";

// One file for a test to place in kDir: its name, its bytes and its DOS timestamp.
struct TestFile {
  std::string name;
  std::string contents;
  DosDateTime time;
};

constexpr DosDateTime kMay17{1996, 5, 17, 9, 4, 31};

// A found window over an in-memory cache directory; the search dialog's
// fields are set as the user would leave them.
class ListingTest : public ::testing::Test, public AppFixture {
 protected:
  // The bounds span every date the column can show, 0000 to 9999, so every file passes them until
  // a test narrows one.
  ListingTest() {
    app.CreateWindows();
    srch().Dir.SetText(kDir);
    srch().FDateC1.SetText("0000.00.00 00:00");
    srch().TDate.SetText("9999.12.31 23:59");
  }
  TSrch& srch() { return *app.Srch; }
  TFound& found() { return *app.Found; }

  // Files go into the fixture's in-memory file system under kDir.
  void Add(const TestFile& file) {
    fs.AddFile(std::string(kDir) + "\\" + file.name, file.contents, file.time);
  }
  void AddAll(const std::vector<TestFile>& files) {
    for (const TestFile& file : files) Add(file);
  }

  // The list is sorted, so list order is line order: oldest date first, then the names' byte
  // order.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < found().FoundL.Count(); ++i) lines.push_back(found().FoundL.Item(i).str());
    return lines;
  }
  // The file names of the lines, in list order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    // FoundLineFileName reads the name back out of its fixed columns, padding and mark removed.
    for (const std::string& line : Lines()) names.push_back(FoundLineFileName(line).str());
    return names;
  }
  // Joined with " | " in the same form as the cases' panels strings in the filter test.
  std::string Panels() {
    return found().NDocs.caption().str() + " | " + found().NFiles.caption().str() + " | " +
           found().KB.caption().str();
  }
};

// A line is the 16-character date, two blanks, the name padded to 13 columns, the mark column (a
// blank while unvisited) and the title. That puts 32 characters before the title.
TEST_F(ListingTest, LineHoldsDateNameMarkColumnAndTitle) {
  // 300 characters, longer than the 255 a title can hold.
  const std::string long_title(300, 'x');
  AddAll({{"M0ABC.HTM", "<TITLE>Welcome</TITLE>", kMay17},
          {"NOTITLE.TXT", "plain", {1996, 5, 17, 23, 59, 0}},
          {"M0LONGER.HTML", "<title>" + long_title, {1997, 1, 2, 3, 4, 5}}});
  found().FillList();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "1996.05.17 09:04  M0ABC.HTM     Welcome");
  // A document without a title tag gets "?".
  EXPECT_EQ(lines[1], "1996.05.17 23:59  NOTITLE.TXT   ?");
  // The title was cut at 255 by the probe, the line at 255 as a whole.
  EXPECT_EQ(lines[2], "1997.01.02 03:04  M0LONGER.HTML " + std::string(255 - 32, 'x'));
  // A 13-character name fills its columns and still reads back whole.
  EXPECT_EQ(FoundLineFileName(lines[2]), "M0LONGER.HTML");
}

// "ABCDEFGHIJKLMNOP" has 16 characters and is cut to the first 13; "A" gets 12 blanks of padding.
TEST(FoundListLineTest, NameIsPaddedOrCutToThirteenColumns) {
  EXPECT_EQ(FoundListLine("1996.05.17 09:04", "A", "t"), "1996.05.17 09:04  A             t");
  EXPECT_EQ(FoundListLine("1996.05.17 09:04", "ABCDEFGHIJKLMNOP", "t"),
            "1996.05.17 09:04  ABCDEFGHIJKLM t");
  // Read back, a name that fills its columns ends there, also when the
  // visited mark follows it instead of a blank.
  EXPECT_EQ(FoundLineFileName("1996.05.17 09:04  ABCDEFGHIJKLM\x95title"), "ABCDEFGHIJKLM");
  EXPECT_EQ(FoundLineFileName("1996.05.17 09:04  M0ABC.HTM    \x95title"), "M0ABC.HTM");
  // Years the host can hold but the column cannot are held to its ends.
  EXPECT_EQ(ListingDate({12000, 1, 2, 3, 4, 5}), "9999.01.02 03:04");
  EXPECT_EQ(ListingDate({-5, 1, 2, 3, 4, 5}), "0000.01.02 03:04");
}

// Each case below gives the dialog's fields, the files to add, the names expected in list order
// and the three panel captions.
TEST_F(ListingTest, FiltersFromTheDialogDecideWhichFilesGetALine) {
  struct Case {
    const char* label;
    std::vector<TestFile> files;
    const char* since;
    const char* before;
    const char* text;
    bool case_sensitive;
    std::vector<std::string> names;  // listed, in list order
    const char* panels;
  };
  const DosDateTime t = kMay17;
  // The first case totals 3000 + 6 + 4 + 1 = 3011 bytes, which shows as "2 K", so the kilobytes
  // are cut rather than rounded. "M0C.Db" and "m0b.jpg" show that kinds are matched in any letter
  // case. In the text-bound case, "1995.12.31" sorts before "1996" and "1996.05.17" sorts between
  // "1996" and "1996.12". In the last case, 09:03 comes first, and the three files at 09:04 follow
  // byte order (capitals first) whatever their seconds.
  const Case cases[] = {
      {"images and the index are counted, never listed",
       {{"fat.db", std::string(3000, 'f'), t},
        {"M0A.GIF", "GIF89a", t},
        {"m0b.jpg", "jpeg", t},
        {"M0C.Db", "x", t}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "",
       false,
       {},
       "0 Documents | 4 Files | 2 K"},
      {"widest bounds list everything",
       {{"A.HTM", "a", {1980, 1, 1, 0, 0, 0}}, {"B.HTM", "b", {2107, 12, 31, 23, 59, 58}}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "",
       false,
       {"A.HTM", "B.HTM"},
       "2 Documents | 2 Files | 0 K"},
      {"since after before lists nothing",
       {{"A.HTM", "a", t}},
       "1996.05.18 00:00",
       "1996.05.16 00:00",
       "",
       false,
       {},
       "0 Documents | 1 Files | 0 K"},
      {"before is inclusive to its minute",
       {{"IN.HTM", "", {1996, 5, 17, 0, 0, 59}}, {"OUT.HTM", "", {1996, 5, 17, 0, 1, 0}}},
       "0000.00.00 00:00",
       "1996.05.17 00:00",
       "",
       false,
       {"IN.HTM"},
       "1 Documents | 2 Files | 0 K"},
      {"since is inclusive to its minute",
       {{"OUT.HTM", "", {1996, 5, 17, 0, 0, 59}}, {"IN.HTM", "", {1996, 5, 17, 0, 1, 0}}},
       "1996.05.17 00:01",
       "9999.12.31 23:59",
       "",
       false,
       {"IN.HTM"},
       "1 Documents | 2 Files | 0 K"},
      {"a bound in another form is compared as text",
       {{"A.HTM", "", {1995, 12, 31, 0, 0, 0}}, {"B.HTM", "", t}},
       "1996",
       "1996.12",
       "",
       false,
       {"B.HTM"},
       "1 Documents | 2 Files | 0 K"},
      {"text without case matches any capitals",
       {{"1.HTM", "a title here", t},
        {"2.HTM", "TITLE", t},
        {"3.HTM", "<b>tItLe</b>", t},
        {"4.HTM", "Titl e", t}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "Title",
       false,
       {"1.HTM", "2.HTM", "3.HTM"},
       "3 Documents | 4 Files | 0 K"},
      {"text with case matches exactly",
       {{"1.HTM", "a title here", t}, {"2.HTM", "Title", t}, {"3.HTM", "TITLE", t}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "Title",
       true,
       {"2.HTM"},
       "1 Documents | 3 Files | 0 K"},
      {"work files and dot names are neither listed nor counted",
       {{"OVELIN$$.HTM", "x", t},
        {"ovelin$$.txt", "x", t},
        {"Ovelin$$.Htm", "x", t},
        {".hidden", "x", t},
        {"OVELIN$$.HTML", "x", t}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "",
       false,
       {"OVELIN$$.HTML"},
       "1 Documents | 1 Files | 0 K"},
      {"equal minutes follow the names' byte order",
       {{"b.htm", "", {1996, 5, 17, 9, 4, 1}},
        {"a.htm", "", {1996, 5, 17, 9, 4, 59}},
        {"B.HTM0", "", {1996, 5, 17, 9, 4, 0}},
        {"C.HTM", "", {1996, 5, 17, 9, 3, 0}}},
       "0000.00.00 00:00",
       "9999.12.31 23:59",
       "",
       false,
       {"C.HTM", "B.HTM0", "a.htm", "b.htm"},
       "4 Documents | 4 Files | 0 K"},
  };
  // Each case gets a fresh fixture, so files and dialog fields never carry over from one case to
  // the next.
  for (const Case& c : cases) {
    AppFixture fixture;
    fixture.app.CreateWindows();
    TSrch& dialog = *fixture.app.Srch;
    dialog.Dir.SetText(kDir);
    dialog.FDateC1.SetText(c.since);
    dialog.TDate.SetText(c.before);
    dialog.STxt.SetText(c.text);
    dialog.CaseSens.SetChecked(c.case_sensitive);
    for (const TestFile& file : c.files) {
      fixture.fs.AddFile(std::string(kDir) + "\\" + file.name, file.contents, file.time);
    }
    TFound& window = *fixture.app.Found;
    window.FillList();
    std::vector<std::string> names;
    for (int i = 0; i < window.FoundL.Count(); ++i) {
      names.push_back(FoundLineFileName(window.FoundL.Item(i)).str());
    }
    EXPECT_EQ(names, c.names) << c.label;
    EXPECT_EQ(window.NDocs.caption().str() + " | " + window.NFiles.caption().str() + " | " +
                  window.KB.caption().str(),
              c.panels)
        << c.label;
    // No case, not even one that lists nothing, brings up a message.
    EXPECT_TRUE(fixture.ui.dialogs.messages.empty()) << c.label;
  }
}

// Only files that pass the dates and are not images are opened to search for text.
TEST_F(ListingTest, FilesOutsideTheDatesOrOfImageKindsAreNeverOpened) {
  AddAll({{"OLD.HTM", "<title>old", {1995, 1, 1, 0, 0, 0}},
          {"NEW.HTM", "<title>new", kMay17},
          {"PIC.GIF", "GIF", kMay17}});
  srch().FDateC1.SetText("1996.01.01 00:00");
  srch().STxt.SetText("new");
  // Adding the files may have recorded opens; clearing the record leaves only those made by this
  // listing.
  fs.opened.clear();
  found().FillList();
  EXPECT_EQ(Names(), std::vector<std::string>{"NEW.HTM"});
  for (const std::string& opened : fs.opened) {
    // The path is built from the lower-cased directory and the name as the entry gives it.
    EXPECT_EQ(opened, "c:\\cache\\NEW.HTM");
  }
  // Without this, an empty record would let the loop above pass without checking anything.
  EXPECT_FALSE(fs.opened.empty());
  // Every file opened for the search has been closed again.
  EXPECT_EQ(fs.open_handles, 0);
}

TEST_F(ListingTest, DirectoryTextIsKeptLowerCaseWithoutItsTrailingBackslash) {
  Add({"M0ABC.HTM", "", kMay17});
  // Upper case, a trailing backslash and mixed case all give the same listing directory.
  for (const char* dir : {"C:\\CACHE", "C:\\CACHE\\", "c:\\Cache\\"}) {
    srch().Dir.SetText(dir);
    found().FillList();
    EXPECT_EQ(found().ListingDir, "c:\\cache") << dir;
    EXPECT_EQ(found().caption(), "c:\\cache") << dir;
    EXPECT_EQ(found().FoundL.Count(), 1) << dir;
    // Without a fat.db the index gives the document's path back as its URL.
    EXPECT_EQ(found().WWWURL.text(), "c:\\cache\\M0ABC.HTM") << dir;
  }
  // Only one trailing backslash is removed: "C:\\" gives "c:" and "D:\\NS\\\\" gives "d:\\ns\\".
  EXPECT_EQ(ListingDirFor("C:\\"), "c:");
  EXPECT_EQ(ListingDirFor("D:\\NS\\\\"), "d:\\ns\\");
}

// The end of a listing resets LastViewedIndex to -1, re-enables Refresh (disabled here
// beforehand), selects the newest line and fills the caption and URL from it.
TEST_F(ListingTest, EndSelectsTheNewestLineAndShowsItsCaptionAndUrl) {
  AddAll({{"M0NEW.HTM", "<title>Newest", {1996, 5, 18, 0, 0, 0}},
          {"M0OLD.HTM", "<title>Oldest", kMay17},
          {"M0MID.HTM", "no title", kMay17}});
  app.settings.LastViewedIndex = 4;
  found().Refresh.SetEnabled(false);
  found().FillList();
  EXPECT_EQ(found().FoundL.item_index(), 2);
  // "[index+1/count]", a blank, then the mark column and the title.
  EXPECT_EQ(app.Progress->caption(), "[3/3]  Newest");
  EXPECT_EQ(found().WWWURL.text(), "c:\\cache\\M0NEW.HTM");
  EXPECT_EQ(app.settings.LastViewedIndex, -1);
  EXPECT_FALSE(found().StopBtn.enabled());
  for (const ui::Button* button : {&found().Refresh, &found().View, &found().ViewImage,
                                   &found().VDoc, &found().Rebuild, &found().LoadURL}) {
    EXPECT_TRUE(button->enabled()) << button->name();
  }
  // The hourglass is the first cursor set and the normal cursor the last.
  EXPECT_EQ(ui.loop.cursors.front(), ui::Cursor::kHourglass);
  EXPECT_EQ(ui.loop.cursors.back(), ui::Cursor::kNormal);

  // A click on another line shows that line; an untitled one ends in "?".
  found().FoundL.UserSelect(0);
  EXPECT_EQ(app.Progress->caption(), "[1/3]  ?");
  EXPECT_EQ(found().WWWURL.text(), "c:\\cache\\M0MID.HTM");
}

// Checks the window's state inside every pass of messages during a listing.
TEST_F(ListingTest, WhileRunningOnlyStopIsEnabledAndMessagesRunAfterEntriesAndLines) {
  AddAll({{"A.HTM", "", kMay17}, {"B.GIF", "", kMay17}});
  // Shown first, so that the check inside each pass proves the listing hid it.
  app.Progress->Show();
  int passes = 0;
  ui.loop.on_process_messages = [&] {
    ++passes;
    EXPECT_TRUE(found().StopBtn.enabled());
    EXPECT_FALSE(found().Refresh.enabled());
    EXPECT_FALSE(found().LoadURL.enabled());
    EXPECT_FALSE(app.Progress->visible());
    EXPECT_EQ(ui.loop.cursors.back(), ui::Cursor::kHourglass);
    EXPECT_TRUE(found().WWWURL.text().empty());
  };
  // The listing runs through the hook on each pass, so every check above is made once per pass.
  found().FillList();
  // A.HTM: after its line and after its entry; B.GIF: after its entry.
  EXPECT_EQ(passes, 3);
}

TEST_F(ListingTest, StopEndsTheListingAfterTheCurrentEntry) {
  // Minutes run from 09:10 for M00 down to 09:01 for M09, so in the sorted list each later file
  // sits above the earlier ones.
  for (int i = 0; i < 10; ++i) {
    Add({"M0" + std::to_string(i) + ".HTM",
         "",
         {1996, 5, 17, 9, 10 - i, 0}});  // each one older than the last
  }
  ui.loop.on_process_messages = [&] {
    // Clicking Stop inside the pass that follows the fourth line.
    if (found().FoundL.Count() == 4) found().StopBtn.Click();
  };
  found().FillList();
  // The pass after the fourth line stops; the entry is finished, no fifth one
  // is read.
  EXPECT_EQ(Names(), (std::vector<std::string>{"M03.HTM", "M02.HTM", "M01.HTM", "M00.HTM"}));
  EXPECT_EQ(Panels(), "4 Documents | 4 Files | 0 K");
  EXPECT_EQ(found().FoundL.item_index(), 3);
  EXPECT_EQ(found().WWWURL.text(), "c:\\cache\\M00.HTM");
  EXPECT_FALSE(found().StopBtn.enabled());
  EXPECT_TRUE(found().VDoc.enabled());

  // The next listing starts afresh.
  ui.loop.on_process_messages = nullptr;
  found().FillList();
  EXPECT_EQ(found().FoundL.Count(), 10);
}

// The text field is read again for each entry, so changing it mid-listing changes which of the
// later files match.
TEST_F(ListingTest, DialogFieldsAreReadAgainForEveryFile) {
  AddAll({{"1.HTM", "alpha", kMay17}, {"2.HTM", "beta", kMay17}, {"3.HTM", "beta", kMay17}});
  srch().STxt.SetText("alpha");
  ui.loop.on_process_messages = [&] {
    // After 1.HTM has matched "alpha", the field is switched so that 2.HTM and 3.HTM match "beta".
    if (found().FoundL.Count() == 1) srch().STxt.SetText("beta");
  };
  found().FillList();
  EXPECT_EQ(Names(), (std::vector<std::string>{"1.HTM", "2.HTM", "3.HTM"}));
}

TEST_F(ListingTest, MissingOrEmptyDirectoryGivesAnEmptyListAndKeepsThePanels) {
  Add({"A.HTM", "", kMay17});
  found().FillList();
  ASSERT_EQ(Panels(), "1 Documents | 1 Files | 0 K");
  // A directory that does not exist and one that holds none of the files.
  for (const char* dir : {"C:\\NOWHERE", "C:\\WINDOWS"}) {
    srch().Dir.SetText(dir);
    found().FillList();
    EXPECT_EQ(found().FoundL.Count(), 0) << dir;
    EXPECT_EQ(found().FoundL.item_index(), -1) << dir;
    // The panels keep the counts of the last listing that found its directory.
    EXPECT_EQ(Panels(), "1 Documents | 1 Files | 0 K") << dir;
    EXPECT_TRUE(found().WWWURL.text().empty()) << dir;
    EXPECT_TRUE(found().Refresh.enabled()) << dir;
    EXPECT_FALSE(found().StopBtn.enabled()) << dir;
  }
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

// A file that cannot be opened is still listed when no text is asked for, but with the title "?";
// when a text is asked for it is left out as unmatched. In both cases one message names its path.
TEST_F(ListingTest, UnreadableFileIsReportedAndGoesOnAsUnmatchedOrUntitled) {
  AddAll({{"BAD.HTM", "<title>Bad", kMay17}, {"GOOD.HTM", "<title>Good", kMay17}});
  // The key form of the path, which the in-memory file system uses to look up the failure.
  fs.fail_open.insert(testing::MemoryDosFileSystem::Key("C:\\CACHE\\BAD.HTM"));
  found().FillList();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"1996.05.17 09:04  BAD.HTM       ?",
                                               "1996.05.17 09:04  GOOD.HTM      Good"}));
  EXPECT_EQ(ui.dialogs.MessageTexts(),
            std::vector<std::string>{"c:\\cache\\BAD.HTM  is not readable for text search."});

  ui.dialogs.messages.clear();
  // With a text, the unreadable file cannot match, and the same message comes again.
  srch().STxt.SetText("o");
  found().FillList();
  EXPECT_EQ(Names(), std::vector<std::string>{"GOOD.HTM"});
  EXPECT_EQ(ui.dialogs.MessageTexts(),
            std::vector<std::string>{"c:\\cache\\BAD.HTM  is not readable for text search."});
}

// A directory whose entries report sizes no file in memory could have.
class HugeFilesFs : public testing::MemoryDosFileSystem {
 public:
  // Ignores the pattern and attributes, and always yields the same three entries.
  std::unique_ptr<DirSearch> FindFiles(std::string_view, std::uint8_t) override {
    class Search : public DirSearch {
     public:
      bool Next(DirEntry* entry) override {
        // left_ counts down, so the names are M03.GIF, M02.GIF and M01.GIF.
        if (left_ == 0) return false;
        entry->name = "M0" + std::to_string(left_--) + ".GIF";
        // Each entry claims 1 GiB; three of them make 3 << 30 = 3221225472 bytes, more than a
        // 32-bit signed int can hold.
        entry->size = std::int64_t{1} << 30;
        entry->time = kMay17;
        return true;
      }

     private:
      int left_ = 3;
    };
    return std::make_unique<Search>();
  }
};

// A view that lets every date through, asks for no text, records lines and totals, and never
// stops.
class RecordingView : public ListingView {
 public:
  ListingFilter Filter() override { return {"0000.00.00 00:00", "9999.12.31 23:59", "", false}; }
  void AddLine(const ShortString& line) override { lines.push_back(line.str()); }
  int LineCount() override { return static_cast<int>(lines.size()); }
  void ShowFileTotals(std::int32_t files, std::int64_t bytes) override {
    totals = FilesPanelText(files) + " " + SizePanelText(bytes);
  }
  void ShowDocumentCount(int) override {}
  void ProcessMessages() override {}
  bool Stopped() override { return false; }

  std::vector<std::string> lines;
  std::string totals;
};

TEST(CacheListingTest, ByteTotalOfThreeGigabytesStaysPositive) {
  HugeFilesFs fs;
  // Messages from the probes are dropped; the GIFs are never read anyway.
  DocumentProbes probes(fs, [](std::string_view) {});
  RecordingView view;
  CacheListing listing(fs, probes, view);
  EXPECT_TRUE(listing.ListDirectory("c:\\cache"));
  EXPECT_EQ(listing.bytes(), std::int64_t{3} << 30);
  // 3221225472 bytes divided by 1024 is 3145728 K.
  EXPECT_EQ(view.totals, "3 Files 3145728 K");
}

// A view stopped from another thread, as a window's Stop would be if it ran
// apart from the listing. When the listing has added `hold_at` lines, it
// waits in the next pass of messages until the other thread has stopped it,
// so the stop lands in the middle of the directory on every run.
class StoppedFromAfarView : public ListingView {
 public:
  StoppedFromAfarView(ListingFilter filter, int hold_at)
      : filter_(std::move(filter)), hold_at_(hold_at) {}

  ListingFilter Filter() override { return filter_; }
  // The line goes into lines, which only the listing's thread touches; the count is published
  // through added for the stopping thread.
  void AddLine(const ShortString& line) override {
    lines.push_back(line.str());
    added.store(static_cast<int>(lines.size()));
  }
  int LineCount() override { return static_cast<int>(lines.size()); }
  void ShowFileTotals(std::int32_t files, std::int64_t bytes) override {
    totals = FilesPanelText(files) + " " + SizePanelText(bytes);
  }
  void ShowDocumentCount(int documents) override { count = DocumentsPanelText(documents); }
  // Below hold_at_ lines a pass returns at once; from then on it spins until the other thread sets
  // stop.
  void ProcessMessages() override {
    if (static_cast<int>(lines.size()) < hold_at_) return;
    while (!stop.load()) std::this_thread::yield();
  }
  bool Stopped() override { return stop.load(); }

  std::atomic<bool> stop{false};
  std::atomic<int> added{0};
  std::vector<std::string> lines;
  std::string totals;
  std::string count;

 private:
  ListingFilter filter_;
  int hold_at_;
};

// With 3000 files and the hold at 200 lines, the stop always lands partway through the directory.
TEST(CacheListingTest, StopFromAnotherThreadLeavesLinesAndCountersOfTheEntriesListed) {
  constexpr int kFiles = 3000;
  constexpr int kHoldAt = 200;
  struct Case {
    const char* label;
    const char* text;
  } cases[] = {{"titles only", ""}, {"with a text", "needle"}};
  for (const Case& c : cases) {
    testing::MemoryDosFileSystem fs;
    for (int i = 0; i < kFiles; ++i) {
      // Every file has a title; every other one holds the text, beyond the
      // first block of the larger ones, so that readers take some time.
      std::string contents = "<title>Page " + std::to_string(i) + "</title>";
      // Files get between 0 and 30000 filler bytes, depending on i % 7.
      contents += std::string(static_cast<std::size_t>(i % 7) * 5000, '.');
      // Even-numbered files hold the text, so half of them match "needle".
      if (i % 2 == 0) contents += " needle ";
      fs.AddFile("C:\\CACHE\\M0" + std::to_string(100000 + i) + ".HTM", contents, kMay17);
    }
    std::vector<std::string> messages;
    DocumentProbes probes(fs, [&](std::string_view text) { messages.emplace_back(text); });
    StoppedFromAfarView view({"0000.00.00 00:00", "9999.12.31 23:59", c.text, false}, kHoldAt);
    CacheListing listing(fs, probes, view);
    // Waits until 200 lines are added, then stops the listing that is spinning in its next pass.
    std::thread stopper([&view] {
      while (view.added.load() < kHoldAt) std::this_thread::yield();
      view.stop.store(true);
    });
    // Listed with 2 readers.
    EXPECT_TRUE(listing.ListDirectory("c:\\cache", 2)) << c.label;
    stopper.join();

    // The listing ended after the entry whose line made the hold: the lines
    // are those of the entries counted, in their order, none of a later one.
    const std::int32_t counted = listing.files();
    EXPECT_LT(counted, kFiles) << c.label;
    EXPECT_EQ(view.totals, FilesPanelText(counted) + " " + SizePanelText(listing.bytes()))
        << c.label;
    EXPECT_EQ(view.count, DocumentsPanelText(static_cast<int>(view.lines.size()))) << c.label;
    EXPECT_EQ(static_cast<int>(view.lines.size()), kHoldAt) << c.label;
    std::vector<std::string> expected;
    std::int64_t bytes = 0;
    // The directory is read a second time, and the first `counted` entries are replayed from it,
    // which assumes both searches give entries in the same order.
    const std::unique_ptr<DirSearch> search = fs.FindFiles("c:\\cache\\*.*", kAttrHidden);
    DirEntry entry;
    for (int i = 0; i < counted && search->Next(&entry); ++i) {
      bytes += entry.size;
      const std::string contents = *fs.Contents("c:\\cache\\" + entry.name.str());
      // With a text asked for, files without it add to the bytes but get no line.
      if (*c.text != '\0' && contents.find(c.text) == std::string::npos) continue;
      // The name's six digits are 100000 + i, so subtracting 100000 gives the page number in the
      // title.
      const int number = std::stoi(entry.name.str().substr(2, 6)) - 100000;
      expected.push_back(
          FoundListLine(ListingDate(entry.time), entry.name, "Page " + std::to_string(number))
              .str());
    }
    EXPECT_EQ(view.lines, expected) << c.label;
    EXPECT_EQ(listing.bytes(), bytes) << c.label;
    // Every file the readers had open is closed, stopped or not.
    EXPECT_EQ(fs.open_handles, 0) << c.label;
    EXPECT_TRUE(messages.empty()) << c.label;
  }
}

// Runs over a real host directory and checks that listing with 2 readers gives the same lines,
// totals and file count as listing with none.
TEST(CacheListingTest, ReadersOverTheHostListAsTheListingAloneDoes) {
  // A folder as caches copied from old disks hold it: many documents, a link
  // to one of them, and entries that are no files (a FIFO, a folder).
  testing::TempRoot root;
  for (int i = 0; i < 300; ++i) {
    // Files whose number is divisible by 3 hold the text: that is 100 of the 300.
    root.Put("drive_c/CACHE/M0" + std::to_string(1000 + i) + ".HTM",
             "<title>Page " + std::to_string(i) + "</title>" + std::string(i * 37, '.') +
                 (i % 3 == 0 ? "needle" : ""));
  }
  root.MakeDir("drive_c/CACHE/SUB.HTM");
  ASSERT_EQ(mkfifo((root / "drive_c/CACHE/PIPE.HTM").c_str(), 0600), 0);
  ASSERT_EQ(symlink("M01000.HTM", (root / "drive_c/CACHE/LINK.HTM").c_str()), 0);
  HostDosFileSystem fs(root.path());
  struct Result {
    std::vector<std::string> lines;
    std::string totals;
    std::int32_t files = 0;
  };
  for (const char* text : {"", "needle"}) {
    Result results[2];
    for (const int readers : {0, 2}) {
      std::vector<std::string> messages;
      DocumentProbes probes(fs, [&](std::string_view message) { messages.emplace_back(message); });
      // Never held, never stopped: it only records.
      StoppedFromAfarView filtered({"0000.00.00 00:00", "9999.12.31 23:59", text, false}, 1 << 30);
      CacheListing listing(fs, probes, filtered);
      ASSERT_TRUE(listing.ListDirectory("c:\\cache", readers));
      // Slot 0 holds the run without readers and slot 1 the run with two.
      results[readers == 0 ? 0 : 1] = {filtered.lines, filtered.totals, listing.files()};
      EXPECT_TRUE(messages.empty()) << text << readers;
    }
    // The link is its target's document; the FIFO and the folder are no
    // documents and are not counted.
    EXPECT_EQ(results[0].files, 301) << text;
    EXPECT_EQ(results[1].lines, results[0].lines) << text;
    EXPECT_EQ(results[1].totals, results[0].totals) << text;
    EXPECT_EQ(results[1].files, results[0].files) << text;
    // 300 files plus the link give 301 lines without a text. With the text, the 100 matching files
    // plus the link, whose target M01000.HTM (i = 0) holds the text, give 101.
    EXPECT_EQ(results[0].lines.size(), *text == '\0' ? 301u : 101u) << text;
  }
}

}  // namespace
}  // namespace ovelin
