/*
 * These tests cover the floating toolbar and the commands it starts: its look and menu, and the
 * cache row and URL row that step through the found list or the URL list. They also cover the
 * clipboard item, which is enabled or disabled each time the menu opens, plus Save As and Open,
 * help, exit and dragging. Calls to the browser are recorded in the fixture's dde.calls, and
 * BrowserRequests keeps only the "request" calls in their order. Tests that expect requests set
 * dde.answers first. DragTest reuses the same fixture with the toolbar placed at 100,200.
 */
#include "app/toolbar.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/help_page.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin {
namespace {

using testing::AppFixture;

class ToolbarTest : public ::testing::Test, public AppFixture {
 protected:
  ToolbarTest() {
    app.CreateWindows();
    app.ShowMainWindow();
  }

  TBar1& bar() { return *app.Bar1; }
  Settings& s() { return app.settings; }

  // The requests that reached the browser, without the activation traffic.
  std::vector<std::string> BrowserRequests() const {
    std::vector<std::string> requests;
    for (const std::string& call : dde.calls) {
      // The calls keep their order, so tests can compare whole request sequences.
      if (call.starts_with("request ") && call != "request 0xFFFFFFFF") requests.push_back(call);
    }
    return requests;
  }
};

TEST_F(ToolbarTest, StartsAsAStripShowingTheCacheRowWithTheMenuEverywhere) {
  EXPECT_EQ(bar().border, ui::Form::Border::kNone);
  EXPECT_TRUE(bar().always_on_top);
  EXPECT_EQ(bar().width(), 86);
  EXPECT_EQ(bar().height(), 27);
  // The bar, Image1 and WWWImage share a two-line hint split by \r; the clipboard picture has
  // none.
  EXPECT_EQ(bar().hint(), "Left mouse for list\rRight mouse for menu");
  EXPECT_EQ(bar().Image1.hint(), bar().hint());
  EXPECT_EQ(bar().WWWImage.hint(), bar().hint());
  EXPECT_EQ(bar().ClipImage.hint(), "");
  EXPECT_FALSE(bar().UrlButtonsShown);
  EXPECT_FALSE(bar().Dragging);
  EXPECT_EQ(bar().popup_menu(), &bar().PopupMenu1);
  // Menu items and the popup menu are skipped, since only the other controls carry the popup menu.
  for (const ui::Control* control : bar().controls()) {
    if (control->kind() == ui::ControlKind::kMenuItem ||
        control->kind() == ui::ControlKind::kPopupMenu) {
      continue;
    }
    EXPECT_EQ(control->popup_menu(), &bar().PopupMenu1) << control->name();
    // Only the row at top 0 can be seen in a strip 27 pixels high.
    const bool cache_row =
        control == &bar().LeftBtn || control == &bar().Image1 || control == &bar().RightBtn;
    EXPECT_EQ(control->top() == 0, cache_row) << control->name();
  }
}

TEST_F(ToolbarTest, MenuHoldsEveryItemInOrder) {
  struct Item {
    const char* caption;
    const char* shortcut;
    const char* hint;
    bool enabled;
  };
  // '&' marks the access key, and "-" is a separator. Save As starts disabled, while every other
  // item starts enabled.
  const Item expected[] = {
      {"&Search Cache...", "", "Search cache by contents or date", true},
      {"Clipboard URL", "", "", true},
      {"&Open...", "", "Rebuild a saved file", true},
      {"Save &As...", "", "Copy rebuild document", false},
      {"&Export...", "", "Export the cache as an offline mirror or a WARC file", true},
      {"-", "", "", true},
      {"Show &URL List", "", "", true},
      {"Start &clipboard robot", "", "", true},
      {"Switch &buttons to URL list", "", "", true},
      {"-", "", "", true},
      {"Setup/Options...", "", "", true},
      {"About Ovelin  ...", "", "", true},
      {"&Help", "", "", true},
      {"-", "", "", true},
      {"E&xit", "Ctrl+Q", "Exit Ovelin", true},
  };
  const auto& items = bar().PopupMenu1.items();
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE(expected[k].caption);
    EXPECT_EQ(items[k]->caption(), expected[k].caption);
    EXPECT_EQ(items[k]->shortcut(), expected[k].shortcut);
    EXPECT_EQ(items[k]->hint(), expected[k].hint);
    EXPECT_EQ(items[k]->enabled(), expected[k].enabled);
  }
}

TEST_F(ToolbarTest, CommandsShowTheirWindowsWithoutModality) {
  struct Case {
    const char* what;
    ui::Control* control;
    ui::Form* window;
  };
  const Case cases[] = {
      {"Search", &bar().Search, app.Srch.get()},
      {"ClipMenu", &bar().ClipMenu, app.ClipURL.get()},
      {"GatherURLs", &bar().GatherURLs, app.Gather.get()},
      {"WWWImage", &bar().WWWImage, app.Gather.get()},
      {"About", &bar().About, app.AboutBox.get()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each window is hidden first so that its visibility comes from the click alone.
    c.window->Hide();
    c.control->Click();
    EXPECT_TRUE(c.window->visible());
  }
  // No form went modal and no box was shown: each command opens its window modelessly.
  EXPECT_TRUE(ui.loop.modal_forms.empty());
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(ToolbarTest, CacheRowFollowsWhetherTheLastListingFoundDocuments) {
  // Before any listing, and after one that found nothing (the flag is false
  // in both), every part of the cache row asks for a search.
  for (ui::Control* control : std::initializer_list<ui::Control*>{
           &bar(), &bar().Image1, &bar().LeftBtn, &bar().RightBtn}) {
    app.Srch->Hide();
    control->Click();
    EXPECT_TRUE(app.Srch->visible()) << control->name();
    EXPECT_FALSE(app.Found->visible()) << control->name();
  }

  // After a listing that found documents the window and the picture bring
  // the list up, and the arrows step through it instead of searching.
  dde.answers = true;
  // Two cached pages and a date range that spans everything make the search find both, so the
  // found list becomes active.
  fs.AddDirectory("C:\\CACHE");
  fs.AddFile("C:\\CACHE\\M0A.HTM", "<title>A", {1996, 5, 14, 9, 0, 0});
  fs.AddFile("C:\\CACHE\\M0B.HTM", "<title>B", {1996, 5, 14, 9, 1, 0});
  app.Srch->Dir.SetText("C:\\CACHE");
  app.Srch->FDateC1.SetText("0000.00.00 00:00");
  app.Srch->TDate.SetText("9999.12.31 23:59");
  app.Srch->OKBtn.Click();
  ASSERT_TRUE(s().FoundListActive);
  ASSERT_FALSE(app.Srch->visible());
  for (ui::Control* control : std::initializer_list<ui::Control*>{&bar(), &bar().Image1}) {
    app.Found->Hide();
    control->Click();
    EXPECT_TRUE(app.Found->visible()) << control->name();
  }
  // With the first line selected, Left has nothing before it. It shows the list and sends nothing
  // to the browser.
  app.Found->FoundL.SetItemIndex(0);
  app.Found->Hide();
  bar().LeftBtn.Click();
  EXPECT_TRUE(app.Found->visible()) << "nothing before the first line: the list comes up";
  EXPECT_TRUE(BrowserRequests().empty());
  bar().RightBtn.Click();
  EXPECT_EQ(s().CurrentDocument, "c:\\cache\\m0a.htm");
  EXPECT_EQ(BrowserRequests(),
            std::vector<std::string>{"request file:///c|/cache/OVELIN$$.htm,,-1,1,,,"});
  EXPECT_FALSE(app.Found->visible());
  EXPECT_FALSE(app.Srch->visible());
}

TEST_F(ToolbarTest, UrlRowStepsThroughTheUrlListWhicheverRowIsShown) {
  dde.answers = true;
  app.Gather->AppendItem(" http://a.example/");
  app.Gather->AppendItem(" http://b.example/");
  // Index -1 means no line is selected. Previous then reports the start of the list and shows the
  // window without sending anything.
  app.Gather->GatherL.SetItemIndex(-1);

  bar().PURLBtn.Click();
  EXPECT_EQ(ui.dialogs.MessageTexts(), std::vector<std::string>{"At beginning of list"});
  EXPECT_TRUE(app.Gather->visible());
  EXPECT_TRUE(BrowserRequests().empty());

  // From -1, two Next clicks visit a and then b. Each visited line's leading blank becomes the
  // \x95 mark.
  bar().NURLBtn.Click();
  bar().NURLBtn.Click();
  EXPECT_EQ(BrowserRequests(), (std::vector<std::string>{"request http://a.example/,,-1,1,,,",
                                                         "request http://b.example/,,-1,1,,,"}));
  EXPECT_EQ(app.Gather->Items(),
            (std::vector<std::string>{"\x95http://a.example/", "\x95http://b.example/"}));
  EXPECT_FALSE(bar().UrlButtonsShown) << "the row acts on its list while out of sight too";
}

TEST_F(ToolbarTest, ClipboardItemIsOfferedForAnAcceptedUrlBeforeTheFirstBlank) {
  struct Case {
    std::optional<std::string> clipboard;  // nullopt: no text at all
    bool enabled;
  };
  // Only the text before the first blank or return is checked. It is accepted when it starts with
  // http, ftp, telnet, mailto or file followed by "://", in any case, even with nothing after it
  // and at 307 characters. "mailto:" without slashes, a leading blank or return, empty text and no
  // text are refused.
  const Case cases[] = {
      {"http://www.example.com/a.html and more words", true},
      {"HTTP://WWW.EXAMPLE.COM/", true},
      {"http://a/\rsecond line", true},
      {"ftp://", true},
      {"telnet://host", true},
      {"mailto://someone@example.com", true},
      {"file:///c|/netscape/cache/M0ABC.HTM", true},
      {"http://" + std::string(300, 'x'), true},
      {"mailto:someone@example.com", false},
      {"ftp:/", false},
      {"http", false},
      {" http://after.a.blank/", false},
      {"\rhttp://after.a.return/", false},
      {"news:comp.lang", false},
      {"", false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clipboard.value_or("(no text)"));
    // Each opening decides afresh, whatever the last one found.
    bar().ClipMenu.SetEnabled(!c.enabled);
    ui.clipboard.text = c.clipboard;
    bar().PopupMenu1.UserPopup();
    EXPECT_EQ(bar().ClipMenu.enabled(), c.enabled);
  }
}

TEST_F(ToolbarTest, SwitchingTwiceBringsTheCacheRowBack) {
  ui::Control* url_row[] = {&bar().PURLBtn, &bar().WWWImage, &bar().NURLBtn};
  // Switching puts the URL row at the top; switching back moves it to 30, below the 27-pixel
  // strip, and leaves the cache row at 0.
  bar().SwitchButtons.Click();
  EXPECT_TRUE(bar().UrlButtonsShown);
  EXPECT_EQ(bar().SwitchButtons.caption(), "Switch buttons to Cache list");
  for (const ui::Control* control : url_row) EXPECT_EQ(control->top(), 0) << control->name();

  bar().SwitchButtons.Click();
  EXPECT_FALSE(bar().UrlButtonsShown);
  EXPECT_EQ(bar().SwitchButtons.caption(), "Switch buttons to URL list");
  for (const ui::Control* control : url_row) EXPECT_EQ(control->top(), 30) << control->name();
  for (const ui::Control* control : {&bar().LeftBtn, &bar().RightBtn}) {
    EXPECT_EQ(control->top(), 0) << control->name();
  }
  EXPECT_EQ(bar().Image1.top(), 0);
}

TEST_F(ToolbarTest, RobotItemFollowsTheTimerAndStoppingHidesTheBlinkingClipboard) {
  ui::Timer& robot = app.Gather->TimerG;
  bar().StartCap.Click();
  EXPECT_TRUE(robot.enabled());
  EXPECT_EQ(bar().StartCap.caption(), "Stop clipboard robot");

  // Top 0 stands for the clipboard picture shown mid-blink. Stopping must move it back to 60, out
  // of sight.
  bar().ClipImage.SetTop(0);  // caught in the middle of a blink
  bar().StartCap.Click();
  EXPECT_FALSE(robot.enabled());
  EXPECT_EQ(bar().StartCap.caption(), "Start clipboard robot");
  EXPECT_EQ(bar().ClipImage.top(), 60);

  // Stopped behind the item's back (the caption still says Stop): the next
  // click starts the robot rather than stopping it again.
  bar().StartCap.Click();
  // The timer is turned off directly. The item follows the timer's state, not its own caption.
  robot.SetEnabled(false);
  bar().StartCap.Click();
  EXPECT_TRUE(robot.enabled());
  EXPECT_EQ(bar().StartCap.caption(), "Stop clipboard robot");

  // Closing the URL list window stops the robot as the item does.
  app.Gather->Show();
  bar().ClipImage.SetTop(0);
  app.Gather->Close();
  EXPECT_FALSE(robot.enabled());
  EXPECT_EQ(bar().StartCap.caption(), "Start clipboard robot");
  EXPECT_EQ(bar().ClipImage.top(), 60);
}

TEST_F(ToolbarTest, SaveAsRefusesTheDocumentItselfWhateverTheCase) {
  fs.AddFile("c:\\netscape\\cache\\m0abc.htm", "<html>page</html>");
  s().CurrentDocument = "c:\\netscape\\cache\\m0abc.htm";
  // Saved before the click so the test can show that a refused save leaves the output setting as
  // it was.
  const ShortString output_before = s().RebuildOutput;
  bar().Save.SetEnabled(true);
  // The chosen name differs from the current document only in case, and that is still refused.
  ui.dialogs.file_answers = {"C:\\NETSCAPE\\CACHE\\M0ABC.HTM"};
  bar().Save.Click();

  ASSERT_EQ(ui.dialogs.file_dialogs.size(), 1u);
  EXPECT_TRUE(ui.dialogs.file_dialogs[0].save);
  EXPECT_EQ(ui.dialogs.file_dialogs[0].options.title, "Save rebuilt document");
  EXPECT_EQ(ui.dialogs.file_dialogs[0].options.filter, "HTML Files|*.htm");
  EXPECT_EQ(ui.dialogs.MessageTexts(),
            std::vector<std::string>{"You cannot save a file over itself!\r"
                                     "Please choose another filename."});
  EXPECT_EQ(s().RebuildOutput, output_before);
  // No file was created and the cached document is unchanged.
  EXPECT_TRUE(fs.created.empty());
  EXPECT_EQ(fs.Contents("c:\\netscape\\cache\\m0abc.htm"), "<html>page</html>");
}

TEST_F(ToolbarTest, OpenAfterSaveAsRebuildsIntoTheFileChosenThere) {
  dde.answers = true;
  fs.AddFile("c:\\netscape\\cache\\M0ABC.HTM", "<html>cached</html>");
  fs.AddFile("d:\\saved\\other.htm", "<html>saved</html>");
  s().CurrentDocument = "c:\\netscape\\cache\\M0ABC.HTM";

  // A cancelled dialog changes nothing.
  ui.dialogs.file_answers = {std::nullopt};
  // A null answer stands for a cancelled dialog.
  bar().Rebuild.Click();
  EXPECT_EQ(s().CurrentDocument, "c:\\netscape\\cache\\M0ABC.HTM");
  EXPECT_FALSE(bar().Save.enabled());
  ASSERT_EQ(ui.dialogs.file_dialogs.size(), 1u);
  const ui::FileDialogOptions& open = ui.dialogs.file_dialogs[0].options;
  EXPECT_FALSE(ui.dialogs.file_dialogs[0].save);
  EXPECT_EQ(open.title, "Open File to rebuild");
  EXPECT_EQ(open.filter, "HTML Files|*.htm|All Files|*.*");
  EXPECT_TRUE(open.path_must_exist);
  EXPECT_TRUE(open.file_must_exist);

  // Save As copies the current document to the chosen file and makes that file the rebuild output.
  bar().Save.SetEnabled(true);
  ui.dialogs.file_answers = {"E:\\COPIES\\PAGE.HTM"};
  bar().Save.Click();
  EXPECT_EQ(s().RebuildOutput, "E:\\COPIES\\PAGE.HTM");
  EXPECT_EQ(fs.Contents("E:\\COPIES\\PAGE.HTM"), "<html>cached</html>");

  // The next Open rebuilds into the file chosen in Save As. The progress window is titled with the
  // opened path, Save As is enabled, and the browser is sent the output file.
  ui.dialogs.file_answers = {"d:\\saved\\other.htm"};
  bar().Rebuild.Click();
  EXPECT_EQ(s().CurrentDocument, "d:\\saved\\other.htm");
  EXPECT_EQ(app.Progress->caption(), "d:\\saved\\other.htm");
  EXPECT_EQ(s().RebuildOutput, "E:\\COPIES\\PAGE.HTM");
  EXPECT_EQ(fs.Contents("E:\\COPIES\\PAGE.HTM"), "<html>saved</html>");
  EXPECT_TRUE(bar().Save.enabled());
  EXPECT_EQ(BrowserRequests().back(), "request file:///E|/COPIES/PAGE.HTM,,-1,1,,,");
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(ToolbarTest, HelpPathReplacesOnlyAnUpperCaseExe) {
  struct Case {
    const char* program;
    const char* help;
  };
  // The first upper-case ".EXE" and everything after it is replaced by ".HTM"; for example,
  // "C:\TOOLS.EXE\OVELIN.EXE" becomes "C:\TOOLS.HTM". Lower- or mixed-case names just get ".HTM"
  // appended.
  const Case cases[] = {
      {"C:\\OVELIN\\OVELIN.EXE", "C:\\OVELIN\\OVELIN.HTM"},
      {"c:\\ovelin\\ovelin.exe", "c:\\ovelin\\ovelin.exe.HTM"},
      {"C:\\OVELIN\\OVELIN.Exe", "C:\\OVELIN\\OVELIN.Exe.HTM"},
      {"C:\\TOOLS.EXE\\OVELIN.EXE", "C:\\TOOLS.HTM"},
      {"C:\\OVELIN\\OVELIN.EXEC", "C:\\OVELIN\\OVELIN.HTM"},
  };
  for (const Case& c : cases) EXPECT_EQ(HelpFileFor(c.program), c.help) << c.program;
}

TEST_F(ToolbarTest, HelpShowsThePageBesideTheProgramAndNothingWhenItIsMissing) {
  dde.answers = true;
  // No help page exists in the file system yet, so the click shows no box and sends nothing.
  bar().Help1.Click();
  EXPECT_TRUE(dde.calls.empty()) << "a missing help page is not sent";
  EXPECT_TRUE(ui.dialogs.messages.empty());

  fs.AddFile("C:\\OVELIN\\OVELIN.HTM", "<html></html>");
  bar().Help1.Click();
  EXPECT_EQ(BrowserRequests(),
            std::vector<std::string>{"request file:///C|/OVELIN/OVELIN.HTM,,-1,1,,,"});
}

TEST_F(ToolbarTest, ExitClosesTheToolbarWhichSavesAndEndsTheProgram) {
  // Quit takes the same close path as the toolbar's Close, so both OVELIN.INI and the URL list are
  // written.
  bar().Quit.Click();
  EXPECT_TRUE(app.ui.terminated());
  EXPECT_FALSE(bar().visible());
  EXPECT_TRUE(fs.Contents("C:\\WINDOWS\\OVELIN.INI").has_value());
  EXPECT_TRUE(fs.Contents("C:\\OVELIN\\OVELIN.URL").has_value());
}

// ---- Dragging -----------------------------------------------------------------

class DragTest : public ToolbarTest {
 protected:
  // Every drag test starts with the toolbar at left 100, top 200.
  DragTest() { bar().UserMove(100, 200); }
  ui::Rect Place() { return bar().bounds(); }
  // A drag only moves the toolbar; its size stays 86 by 27.
  ui::Rect At(int left, int top) { return {left, top, 86, 27}; }
};

TEST_F(DragTest, GrabbedPointStaysUnderTheMouseOnEveryDraggableControl) {
  for (ui::Control* control :
       std::initializer_list<ui::Control*>{&bar(), &bar().Image1, &bar().WWWImage, &bar().LeftBtn,
                                           &bar().RightBtn, &bar().PURLBtn, &bar().NURLBtn}) {
    SCOPED_TRACE(control->name());
    bar().UserMove(100, 200);
    // The grab point is taken in the pressed control's coordinates: 10,5 here.
    control->MouseDown(ui::MouseButton::kLeft, 10, 5);
    EXPECT_TRUE(bar().Dragging);
    EXPECT_EQ(bar().DragStartX, 10);
    EXPECT_EQ(bar().DragStartY, 5);
    // Trace: a move to 15,9 is 5,4 from the grab, giving 105,204. The same point again gives
    // 110,208, and -20,0 shifts by -30,-5 to 80,203.
    control->MouseMove(15, 9);
    EXPECT_EQ(Place(), At(105, 204));
    // The control moved with the window: the same mouse point in its
    // coordinates is a further move of the same size.
    control->MouseMove(15, 9);
    EXPECT_EQ(Place(), At(110, 208));
    control->MouseMove(-20, 0);
    EXPECT_EQ(Place(), At(80, 203));
    // The release point counts as one more move: 12,5 is 2,0 from the grab, giving 82,203.
    control->MouseUp(ui::MouseButton::kLeft, 12, 5);
    EXPECT_EQ(Place(), At(82, 203));
    EXPECT_FALSE(bar().Dragging);
    control->MouseMove(40, 40);
    EXPECT_EQ(Place(), At(82, 203)) << "the drag ended with the release";
  }
}

TEST_F(DragTest, OnlyALeftPressStartsADrag) {
  // A press and release at the same point is a move of zero.
  bar().MouseDown(ui::MouseButton::kLeft, 7, 7);
  bar().MouseUp(ui::MouseButton::kLeft, 7, 7);
  EXPECT_EQ(Place(), At(100, 200)) << "a press and release without a move";

  for (const ui::MouseButton button : {ui::MouseButton::kRight, ui::MouseButton::kMiddle}) {
    bar().MouseDown(button, 7, 7);
    EXPECT_FALSE(bar().Dragging);
    bar().MouseMove(30, 30);
    bar().MouseUp(button, 30, 30);
    EXPECT_EQ(Place(), At(100, 200));
  }

  // The clipboard picture takes no part in dragging.
  bar().ClipImage.MouseDown(ui::MouseButton::kLeft, 3, 3);
  EXPECT_FALSE(bar().Dragging);
}

TEST_F(DragTest, ReleaseOfAnotherButtonEndsADragAfterMovingOnceMore) {
  // The second press does not reset the grab. Releasing the right button at 13,14 moves by 3,4
  // from 10,10, giving 103,204, and ends the drag.
  bar().Image1.MouseDown(ui::MouseButton::kLeft, 10, 10);
  bar().Image1.MouseDown(ui::MouseButton::kRight, 11, 11);
  EXPECT_EQ(bar().DragStartX, 10) << "a second button leaves the grab where it was";
  bar().Image1.MouseUp(ui::MouseButton::kRight, 13, 14);
  EXPECT_EQ(Place(), At(103, 204));
  EXPECT_FALSE(bar().Dragging);
}

TEST_F(DragTest, ClickOnACacheArrowEndsAnyDrag) {
  for (ui::Button* arrow : {&bar().LeftBtn, &bar().RightBtn}) {
    SCOPED_TRACE(arrow->name());
    // A left press on the bar starts a drag. The arrow click then ends it, so the later move
    // leaves the toolbar where it was.
    bar().MouseDown(ui::MouseButton::kLeft, 5, 5);
    arrow->Click();
    EXPECT_FALSE(bar().Dragging);
    bar().MouseMove(50, 50);
    EXPECT_EQ(Place(), At(100, 200));
  }
}

}  // namespace
}  // namespace ovelin
