/*
 * Tests the found window in the whole program, over a sample cache, with a fake Netscape answering
 * requests. It covers the window's layout, captions and hints; View Document marking a line,
 * rebuilding the document into a work file beside the cache and asking the browser to show it; the
 * toolbar arrows stepping through the list; text documents rebuilt into a .txt work file; Copy...
 * asking for a target through a save dialog; the keys the list and buttons take; and the WWW, View
 * Images, Close, Stop and Refresh buttons. List runs the search dialog's OK as a user would, and
 * TakeShown filters the DDE log for the addresses the browser was asked to show. The tests check
 * the settings, the list's mark column and the files the rebuild writes.
 */
#include "cache/found_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/fake_dde.h"
#include "support/fake_ui.h"
#include "support/memory_fs.h"
#include "support/sample_cache.h"

namespace ovelin {
namespace {

using testing::FakeDdeClient;
using testing::FakeUi;
using testing::MemoryDosFileSystem;
using testing::PinnedClock;
using Texts = std::vector<std::string>;

// The sample's cache directory as the listing keeps it, lower-cased; after a listing it is also
// the window's caption.
constexpr char kListed[] = "c:\\netscape\\cache";
// The work file a document is rebuilt into, and the file URL the browser is asked to show for it:
// the drive letter is followed by '|' and the separators are forward slashes.
constexpr char kHtmOutput[] = "c:\\netscape\\cache\\OVELIN$$.htm";
constexpr char kHtmShown[] = "file:///c|/netscape/cache/OVELIN$$.htm";
// The "Before:" bound that lists the five oldest documents of the sample.
constexpr char kFiveOldest[] = "1996.05.15 04:05";

// The program over the sample root, with Netscape answering: the listing,
// the rebuild and the browser link all run for real.
class FoundWindowTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the sample is already in fs when app is
  // constructed. The fake browser is marked as running so that requests to it get answered.
  FoundWindowTest() : cache(testing::AddSampleRoot(fs)) {
    dde.running = true;
    app.CreateWindows();
    app.ShowMainWindow();
  }

  TFound& found() { return *app.Found; }
  TBar1& bar() { return *app.Bar1; }
  Settings& s() { return app.settings; }

  // The search dialog's OK over the whole cache directory, as the user runs
  // it; the found window comes up with the newest line selected.
  void List(std::string_view before = "9999.12.31 23:59") {
    TSrch& srch = *app.Srch;
    srch.Show();
    srch.Dir.SetText(testing::kSampleCacheDir);
    srch.FDateC1.SetText("0000.00.00 00:00");
    srch.TDate.SetText(before);
    srch.STxt.SetText("");
    // The click runs the listing; TakeShown then empties the DDE log so that later checks see only
    // their own requests.
    srch.OKBtn.Click();
    TakeShown();
  }

  std::string Line(int index) { return found().FoundL.Item(index).str(); }
  int Count() { return found().FoundL.Count(); }
  int Selected() { return found().FoundL.item_index(); }
  // The indexes of the lines that carry the visited mark.
  std::vector<int> Marked() {
    std::vector<int> marked;
    for (int i = 0; i < Count(); ++i) {
      // kFoundMarkColumn counts from 1, which is why 1 is subtracted to index the string.
      if (Line(i)[kFoundMarkColumn - 1] == kVisitedMark) marked.push_back(i);
    }
    return marked;
  }
  // The path of line index's document, as the rebuild keeps it afterwards.
  std::string DocumentOf(int index) {
    // The whole path is lower-cased, name included, to match the form CurrentDocument takes after
    // View Document.
    return LowerCase(std::string(kListed) + "\\" + FoundLineFileName(Line(index)).str()).str();
  }
  // The line whose file name ends in suffix.
  int LineEndingIn(std::string_view suffix) {
    for (int i = 0; i < Count(); ++i) {
      if (FoundLineFileName(Line(i)).view().ends_with(suffix)) return i;
    }
    ADD_FAILURE() << "no line for " << suffix;
    return -1;
  }
  // The line of the sample document fetched from url.
  int LineOf(std::string_view url) {
    // A sample document is found by its URL, and its line by the cache file name it was stored
    // under.
    for (const SampleDocument& document : cache.documents()) {
      if (document.url == url) return LineEndingIn(document.name);
    }
    ADD_FAILURE() << "no sample document " << url;
    return -1;
  }

  // What Netscape was asked to show since the last call, in order.
  Texts TakeShown() {
    // Only log lines with this prefix and suffix are requests to show an address; what lies
    // between them is the address.
    static constexpr std::string_view kRequest = "request ";
    static constexpr std::string_view kArguments = ",,-1,1,,,";
    Texts shown;
    for (const std::string& line : dde.log) {
      std::string_view item(line);
      if (!item.starts_with(kRequest) || !item.ends_with(kArguments)) continue;
      item.remove_prefix(kRequest.size());
      item.remove_suffix(kArguments.size());
      shown.emplace_back(item);
    }
    // Clearing the log makes each call return only the requests made since the previous one.
    dde.log.clear();
    return shown;
  }

  MemoryDosFileSystem fs;
  FakeDdeClient dde;
  PinnedClock clock;
  FakeUi ui;
  SampleCache cache;
  OvelinApp app{
      Platform{fs, dde, clock, ui.services(), testing::kWindowsDir, "C:\\OVELIN\\OVELIN.EXE"}};
};

// Checks the window's fixed layout before any listing, then its caption after one.
TEST_F(FoundWindowTest, LaidOutWithItsCaptionsHintsAndPictures) {
  EXPECT_EQ(found().caption(), "Search");
  // Left, top, right and bottom positions of the window.
  EXPECT_EQ(found().bounds(), (ui::Rect{3, 94, 632, 383}));
  EXPECT_FALSE(found().client_size);
  EXPECT_EQ(found().border, ui::Form::Border::kSizeable);
  EXPECT_EQ(found().font(), (ui::Font{"System", 13, false}));
  EXPECT_EQ(found().focused(), &found().FoundL);
  EXPECT_TRUE(found().show_hint);
  EXPECT_TRUE(found().FoundL.sorted());
  EXPECT_EQ(found().FoundL.font(), (ui::Font{"Courier New", 11, false}));
  EXPECT_EQ(found().FoundL.item_height, 14);
  EXPECT_EQ(found().NDocs.font(), (ui::Font{"System", 12, true}));
  EXPECT_EQ(found().Refresh.picture(), "refresh");
  EXPECT_EQ(found().StopBtn.picture(), "stop");
  EXPECT_FALSE(found().StopBtn.enabled());
  EXPECT_TRUE(found().WWWURL.read_only());
  // The window has no default button.
  EXPECT_EQ(found().DefaultButton(), nullptr);

  struct Expected {
    const ui::Control* control;
    const char* caption;
    const char* hint;
  };
  // An & in a caption marks the letter that serves as its shortcut.
  const Expected expected[] = {
      {&found().NDocs, "", "Number of html documents"},
      {&found().NFiles, "", "Number of files in directory"},
      {&found().KB, "", "Cache or directory size"},
      {&found().LoadURL, "WWW", "Reload document from the network"},
      {&found().WWWURL, "", "URL of selected document"},
      {&found().View, "&View File", "View file as cached"},
      {&found().ViewImage, "View &Images", "View document's images"},
      {&found().VDoc, "View &Document", "View reconstructed document"},
      {&found().Rebuild, "&Copy...", "Save reconstructed document and images"},
      {&found().Cancel, "Close", ""},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(e.control->caption(), e.caption) << e.control->name();
    EXPECT_EQ(e.control->hint(), e.hint) << e.control->name();
  }

  List();
  // After a listing the caption is the listed directory.
  EXPECT_EQ(found().caption(), kListed);
}

TEST_F(FoundWindowTest, ViewDocumentMarksTheLineAndShowsTheDocumentRebuiltBesideIt) {
  List();
  const int index = LineOf("http://www.harbourview.com/index.html");
  const std::string unmarked = Line(index);
  found().FoundL.UserSelect(index);
  found().FoundL.DoubleClick();

  // The caption begins with the line's 1-based index over the count, followed by the mark column's
  // character and the title.
  const std::string caption_prefix =
      "[" + std::to_string(index + 1) + "/" + std::to_string(Count()) + "] ";
  // The caption is taken before the mark goes in.
  EXPECT_EQ(app.Progress->caption(), caption_prefix + " Harbour View Hotel");
  std::string marked = unmarked;
  marked[kFoundMarkColumn - 1] = kVisitedMark;
  EXPECT_EQ(Line(index), marked);
  EXPECT_EQ(Marked(), std::vector<int>{index});
  EXPECT_EQ(Selected(), index);
  EXPECT_EQ(s().LastViewedIndex, index);
  EXPECT_EQ(s().CurrentDocument, DocumentOf(index));
  EXPECT_EQ(found().WWWURL.text(), "http://www.harbourview.com/index.html");
  EXPECT_EQ(s().RebuildOutput, kHtmOutput);
  // Opening a document sets Stopped, which ends any listing still running.
  EXPECT_TRUE(found().Stopped);

  // Rebuilt: its images point at their cache files.
  const std::optional<std::string> output = fs.Contents(kHtmOutput);
  ASSERT_TRUE(output.has_value());
  EXPECT_NE(output->find("Welcome to the Harbour View"), std::string::npos);
  EXPECT_EQ(output->find("images/logo.gif"), std::string::npos);
  EXPECT_GT(app.Progress->List.Count(), 0);
  EXPECT_EQ(TakeShown(), Texts{kHtmShown});
  // Opening hides both the found window and the progress window.
  EXPECT_FALSE(found().visible());
  EXPECT_FALSE(app.Progress->visible());
  EXPECT_TRUE(ui.dialogs.messages.empty()) << ui.dialogs.MessageTexts().front();

  // Clicked again, the line shows its mark in the caption.
  found().FoundL.UserSelect(index);
  // The caption now shows the mark in place of the blank.
  EXPECT_EQ(app.Progress->caption(), caption_prefix + "\x95Harbour View Hotel");
}

TEST_F(FoundWindowTest, TheToolbarArrowsStepThroughTheList) {
  List(kFiveOldest);
  ASSERT_EQ(Count(), 5) << "the sample cache's fetch times have moved";
  ASSERT_TRUE(s().FoundListActive);
  // A step says what to press, which line should open (-1 for none), and which line should be
  // selected afterwards.
  struct Step {
    const char* what;  // "next", "previous", or the line opened by View Document
    int opened;        // -1: none
    int selected_after;
  };
  const auto run = [&](const char* sequence, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(sequence) + ": " + step.what);
      // Cleared so that a step that opens nothing leaves it empty; the window is shown again
      // because opening a document hides it.
      s().CurrentDocument = "";
      found().Show();
      const std::string what = step.what;
      if (what == "next") {
        bar().RightBtn.Click();
      } else if (what == "previous") {
        bar().LeftBtn.Click();
      } else {
        found().FoundL.UserSelect(std::stoi(what));
        found().VDoc.Click();
      }
      if (step.opened >= 0) {
        EXPECT_EQ(s().CurrentDocument, DocumentOf(step.opened));
        EXPECT_EQ(s().LastViewedIndex, step.opened);
        EXPECT_EQ(TakeShown(), Texts{kHtmShown});
        EXPECT_FALSE(found().visible());
      } else {
        EXPECT_EQ(s().CurrentDocument, "");
        EXPECT_EQ(TakeShown(), Texts{});
        EXPECT_TRUE(found().visible());
      }
      EXPECT_EQ(Selected(), step.selected_after);
    }
  };

  run("third of five, then on past the end",
      {{"2", 2, 2}, {"next", 3, 4}, {"next", 4, -1}, {"next", 0, 1}, {"next", 1, 2}});
  // Each line opened by an arrow carries the mark, just as one opened by View Document does.
  EXPECT_EQ(Marked(), (std::vector<int>{0, 1, 2, 3, 4}));

  List(kFiveOldest);
  EXPECT_TRUE(Marked().empty()) << "a listing starts unmarked";
  run("back after next", {{"2", 2, 2},
                          {"next", 3, 4},
                          {"previous", 3, 3},
                          {"previous", 2, 2},
                          {"previous", 1, 1},
                          {"previous", 0, 0},
                          {"previous", -1, 0}});

  List(kFiveOldest);
  found().FoundL.SetItemIndex(-1);
  // With no selection, Previous opens nothing.
  run("previous with none selected", {{"previous", -1, -1}});
  // After a listing the newest line is selected and none counts as viewed:
  // the next arrow opens the newest, then starts at the top.
  List(kFiveOldest);
  // The newest line, selected by the listing, opens first, and the selection then runs past the
  // end.
  run("next after a listing", {{"next", 4, -1}, {"next", 0, 1}});
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

// An extension of .txt in any letter case, and the sample's readme.txt, go to the .txt work file.
// ".TXTX", the cgi-bin page and .htm go to the .htm one.
TEST_F(FoundWindowTest, TextDocumentsAreRebuiltIntoATextWorkFile) {
  const std::string dir = testing::kSampleCacheDir;
  fs.AddFile(dir + "\\NOTES.txt", "plain notes", {1996, 5, 20, 8, 0, 0});
  fs.AddFile(dir + "\\NOTES2.TxT", "more notes", {1996, 5, 20, 8, 0, 0});
  fs.AddFile(dir + "\\NOTES3.TXTX", "no text", {1996, 5, 20, 8, 0, 0});
  List();
  constexpr char kTxtOutput[] = "c:\\netscape\\cache\\OVELIN$$.txt";
  constexpr char kTxtShown[] = "file:///c|/netscape/cache/OVELIN$$.txt";
  struct Case {
    int line;
    const char* output;
    const char* shown;
  };
  const Case cases[] = {
      {LineOf("http://www.harbourview.com/notes/readme.txt"), kTxtOutput, kTxtShown},
      {LineEndingIn("NOTES.txt"), kTxtOutput, kTxtShown},
      {LineEndingIn("NOTES2.TxT"), kTxtOutput, kTxtShown},
      {LineEndingIn("NOTES3.TXTX"), kHtmOutput, kHtmShown},
      {LineOf("http://www.harbourview.com/cgi-bin/weather"), kHtmOutput, kHtmShown},
      {LineOf("http://www.ferrylines.com/timetable.htm"), kHtmOutput, kHtmShown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Line(c.line));
    // Removing the output first makes its presence afterwards the proof that this rebuild wrote
    // it.
    fs.Remove(c.output);
    found().FoundL.UserSelect(c.line);
    found().VDoc.Click();
    EXPECT_EQ(s().RebuildOutput, c.output);
    EXPECT_EQ(TakeShown(), Texts{c.shown});
    EXPECT_TRUE(fs.Contents(c.output).has_value());
  }
  // The work files are the rebuild's own: the next listing skips them.
  List();
  // The count of documents equals the count of lines, so the work files are neither listed nor
  // counted.
  EXPECT_EQ(found().NDocs.caption(), std::to_string(Count()) + " Documents");
  for (int i = 0; i < Count(); ++i) EXPECT_EQ(Line(i).find("OVELIN$$"), std::string::npos);
}

// With no answer queued, the save dialog is cancelled. Even so, the line gets its mark and the
// document is set, but nothing is written or shown and the window stays open.
TEST_F(FoundWindowTest, CopyAsksWhereAndCancelledKeepsTheMarkAndDocumentOnly) {
  List();
  const int index = LineOf("http://www.harbourview.com/rooms.html");
  found().FoundL.UserSelect(index);
  const std::string url = found().WWWURL.text().str();
  // Set to a value of its own, to show that Copy... neither sets it nor resets it.
  s().LastViewedIndex = 0;
  // Cleared so that an empty record afterwards proves the cancelled copy created no files.
  fs.created.clear();

  found().Rebuild.Click();
  ASSERT_EQ(ui.dialogs.file_dialogs.size(), 1u);
  const testing::ShownFileDialog& dialog = ui.dialogs.file_dialogs.back();
  EXPECT_TRUE(dialog.save);
  // Proposed: the current output, split into its directory and its name.
  EXPECT_EQ(dialog.options.initial_dir, "C:\\NETSCAPE\\CACHE\\");
  EXPECT_EQ(dialog.options.file_name, "ovelin$$.htm");
  EXPECT_EQ(dialog.options.filter, "");
  EXPECT_EQ(Marked(), std::vector<int>{index});
  EXPECT_EQ(Selected(), index);
  // Unlike after View Document, the path keeps the case of the name as it stands in the line.
  EXPECT_EQ(s().CurrentDocument,
            std::string(kListed) + "\\" + FoundLineFileName(Line(index)).str());
  EXPECT_EQ(s().LastViewedIndex, 0);
  EXPECT_EQ(found().WWWURL.text(), url);
  EXPECT_TRUE(fs.created.empty());
  EXPECT_EQ(TakeShown(), Texts{});
  EXPECT_TRUE(found().visible());

  // Confirmed: rebuilt into the chosen file, its images copied beside it.
  fs.AddDirectory("C:\\SAVED");
  ui.dialogs.file_answers.push_back("C:\\SAVED\\ROOMS.HTM");
  found().Rebuild.Click();
  EXPECT_EQ(s().RebuildOutput, "C:\\SAVED\\ROOMS.HTM");
  EXPECT_EQ(TakeShown(), Texts{"file:///C|/SAVED/ROOMS.HTM"});
  const std::optional<std::string> copy = fs.Contents("C:\\SAVED\\ROOMS.HTM");
  ASSERT_TRUE(copy.has_value());
  EXPECT_NE(copy->find("Twelve rooms"), std::string::npos);
  // Counts the sample's cache files that were copied into C:\\SAVED under their own names.
  int images = 0;
  for (const SampleDocument& document : cache.documents()) {
    if (fs.Contents("C:\\SAVED\\" + document.name).has_value()) ++images;
  }
  EXPECT_GE(images, 1);
  EXPECT_EQ(s().LastViewedIndex, 0);
  EXPECT_FALSE(found().visible());
  // The next Copy... proposes the file chosen last.
  found().Rebuild.Click();
  EXPECT_EQ(ui.dialogs.file_dialogs.back().options.initial_dir, "C:\\SAVED\\");
  EXPECT_EQ(ui.dialogs.file_dialogs.back().options.file_name, "ROOMS.HTM");
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(FoundWindowTest, CopyDuringAListingAsksAtOnceAndTheListingGoesOn) {
  List();
  const int total = Count();
  found().Show();
  fs.AddDirectory("C:\\SAVED");
  ui.dialogs.file_answers.push_back("C:\\SAVED\\FIRST.HTM");
  bool pressed = false;
  std::string copied_line;
  ui.loop.on_process_messages = [&] {
    if (pressed || Count() != 2) return;
    pressed = true;
    found().FoundL.UserSelect(0);
    copied_line = Line(0);
    EXPECT_FALSE(found().Rebuild.enabled());
    // The list hands the key back unchanged.
    EXPECT_EQ(found().FoundL.KeyPress('c'), 'c');
    // The dialog opened, and the rebuild ran, before another entry was read.
    EXPECT_EQ(ui.dialogs.file_dialogs.size(), 1u);
    EXPECT_EQ(Count(), 2);
    EXPECT_TRUE(fs.Contents("C:\\SAVED\\FIRST.HTM").has_value());
  };
  found().Refresh.Click();
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Count(), total) << "the copy does not stop the listing";
  EXPECT_FALSE(found().visible()) << "the listing completed in the hidden window";
  EXPECT_EQ(TakeShown(), Texts{"file:///C|/SAVED/FIRST.HTM"});
  // The copied line now carries the mark, and it is still found in the completed list.
  copied_line[kFoundMarkColumn - 1] = kVisitedMark;
  EXPECT_GE(found().FoundL.IndexOfIgnoreCase(copied_line), 0);
  // At the end, the newest line is selected, as after any listing.
  EXPECT_EQ(Selected(), total - 1);
  EXPECT_TRUE(found().Refresh.enabled());
}

// An untitled document shows " ?" with the blank of the mark column. The 'd' key opens it, but the
// caption does not change until the line is selected again.
TEST_F(FoundWindowTest, UntitledDocumentEndsItsCaptionInAQuestionMark) {
  List();
  const int index = LineOf("http://www.harbourview.com/gallery/slides.html");
  const std::string prefix = "[" + std::to_string(index + 1) + "/" + std::to_string(Count()) + "] ";
  found().FoundL.UserSelect(index);
  EXPECT_EQ(app.Progress->caption(), prefix + " ?");
  found().FoundL.KeyPress('d');
  EXPECT_EQ(app.Progress->caption(), prefix + " ?");
  EXPECT_EQ(found().WWWURL.text(), "http://www.harbourview.com/gallery/slides.html");
  found().FoundL.UserSelect(index);
  EXPECT_EQ(app.Progress->caption(), prefix + "\x95?");
  // Stepping onto it again shows it as opened.
  found().FoundL.SetItemIndex(index + 1);
  bar().LeftBtn.Click();
  EXPECT_EQ(app.Progress->caption(), prefix + "\x95?");
}

// Each row presses one key on one control and names the effect expected. 27 is Escape and 13 is
// Enter. The key is handed back unchanged in every row.
TEST_F(FoundWindowTest, KeysRunTheWindowsCommandsAndGoOnUnchanged) {
  enum class Effect { kNothing, kClosed, kViewedFile, kOpened, kCopyAsked };
  struct Case {
    ui::Control* control;
    char key;
    Effect effect;
  };
  const Case cases[] = {
      {&found().FoundL, 27, Effect::kClosed},
      {&found().Cancel, 27, Effect::kClosed},
      {&found().FoundL, 'v', Effect::kViewedFile},
      {&found().ViewImage, 'V', Effect::kViewedFile},
      {&found().FoundL, 13, Effect::kOpened},
      {&found().View, 'd', Effect::kOpened},
      {&found().VDoc, 'D', Effect::kOpened},
      {&found().FoundL, 'c', Effect::kCopyAsked},
      {&found().Rebuild, 'C', Effect::kCopyAsked},
      {&found().FoundL, 'x', Effect::kNothing},
      {&found().LoadURL, 'd', Effect::kNothing},
      {&found().WWWURL, 'v', Effect::kNothing},
      // Enter on a button is that button's press, which the window system
      // makes; it is no View Document.
      {&found().Cancel, 13, Effect::kNothing},
      {&found().View, 13, Effect::kNothing},
  };
  List();
  const int index = LineOf("http://www.harbourview.com/contact.html");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control->name() + " " + std::to_string(c.key));
    found().Show();
    found().FoundL.UserSelect(index);
    // Reset so that each key shows whether it sets Stopped itself.
    found().Stopped = false;
    TakeShown();
    ui.dialogs.file_dialogs.clear();
    const std::size_t marked_before = Marked().size();

    EXPECT_EQ(c.control->KeyPress(c.key), c.key);
    const Texts shown = TakeShown();
    Effect effect = Effect::kNothing;
    // The effect is read from what happened: a file dialog means Copy was asked; the .htm work
    // file shown means a document was opened; any other address shown means the cached file was
    // viewed; a hidden window means the window was closed.
    if (!ui.dialogs.file_dialogs.empty()) {
      effect = Effect::kCopyAsked;
    } else if (shown == Texts{kHtmShown}) {
      effect = Effect::kOpened;
    } else if (!shown.empty()) {
      effect = Effect::kViewedFile;
      EXPECT_EQ(shown, Texts{"file:///c|/netscape/cache/" + FoundLineFileName(Line(index)).str()});
      EXPECT_EQ(Marked().size(), marked_before) << "viewing the file marks nothing";
    } else if (!found().visible()) {
      effect = Effect::kClosed;
    }
    EXPECT_EQ(effect, c.effect);
    // Only closing and opening set Stopped; viewing the file and asking for a copy leave it clear.
    EXPECT_EQ(found().Stopped, c.effect == Effect::kClosed || c.effect == Effect::kOpened);
  }
}

// With no line selected, View and Copy... do nothing at all. View Document still sets Stopped but
// opens nothing.
TEST_F(FoundWindowTest, ButtonsWithoutALineDoNothingButStopTheListing) {
  List();
  found().FoundL.SetItemIndex(-1);
  found().Stopped = false;
  TakeShown();
  for (ui::Button* button : {&found().View, &found().Rebuild}) {
    found().Show();
    button->Click();
    EXPECT_TRUE(found().visible()) << button->name();
    EXPECT_FALSE(found().Stopped) << button->name();
  }
  found().VDoc.Click();
  EXPECT_TRUE(found().Stopped);
  EXPECT_TRUE(found().visible());
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(TakeShown(), Texts{});
  EXPECT_TRUE(ui.dialogs.file_dialogs.empty());

  // In a listing, Enter in the list stops it after the current entry, even
  // with no line to open.
  ui.loop.on_process_messages = [&] {
    if (Count() == 2) found().FoundL.KeyPress(13);
  };
  found().Refresh.Click();
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(TakeShown(), Texts{});
}

TEST_F(FoundWindowTest, WwwViewImagesCloseStopAndRefresh) {
  List();
  const int index = LineOf("http://www.ferrylines.com/timetable.htm");
  found().FoundL.UserSelect(index);
  // WWW asks the browser for the document's own URL and hides the window.
  found().LoadURL.Click();
  EXPECT_EQ(TakeShown(), Texts{"http://www.ferrylines.com/timetable.htm"});
  EXPECT_FALSE(found().visible());

  found().Show();
  // View Images brings up the progress window and leaves the found window shown.
  found().ViewImage.Click();
  EXPECT_TRUE(app.Progress->visible());
  EXPECT_TRUE(found().visible());

  found().Stopped = false;
  found().Cancel.Click();
  EXPECT_TRUE(found().Stopped);
  EXPECT_FALSE(found().visible());
  found().Stopped = false;
  // Stop is disabled outside a listing, so it is enabled by hand before the click.
  found().StopBtn.SetEnabled(true);
  found().StopBtn.Click();
  EXPECT_TRUE(found().Stopped);

  found().Show();
  found().FoundL.UserSelect(index);
  found().VDoc.Click();
  ASSERT_EQ(s().LastViewedIndex, index);
  found().Show();
  // Refresh lists again: LastViewedIndex goes back to -1, no line is marked, the newest line is
  // selected, and the window stays shown.
  found().Refresh.Click();
  EXPECT_EQ(s().LastViewedIndex, -1);
  EXPECT_TRUE(Marked().empty());
  EXPECT_EQ(Selected(), Count() - 1);
  EXPECT_TRUE(found().visible());
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

}  // namespace
}  // namespace ovelin
