/*
 * Tests for the clipboard robot, TGather's timer started from the toolbar, and for Paste. On each
 * tick the robot reads the fake clipboard. With Automatically checked it adds a new accepted URL
 * with a beep or refuses the text with "question", and empties the clipboard either way. Without
 * it, the text opens the dialog instead. Paste inserts the accepted URL before the selected item,
 * makes no sound and leaves the clipboard as it is.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "urls/clipboard_fixture.h"

namespace ovelin {
namespace {

using testing::ClipboardFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kV;
using testing::Texts;

// One unvisited item, marked with a leading blank, and one marked visited with kV.
const Texts kListed = {" http://listed/a", kV + "http://visited/b"};

// BlinkCount is 2 once the robot starts and steps through 0 to 4. The picture moves to top 0 only
// on the tick that makes it 0, so it shows on one tick in five.
TEST(ClipboardRobotTest, BlinksThePictureOneTickInFive) {
  ClipboardFixture t;
  t.StartRobot();
  ASSERT_EQ(t.bar().ClipImage.top(), 60);
  std::vector<int> tops;
  std::vector<int> counts;
  for (int tick = 0; tick < 10; ++tick) {
    t.Tick();
    tops.push_back(t.bar().ClipImage.top());
    counts.push_back(t.gather().BlinkCount);
  }
  EXPECT_THAT(counts, ElementsAre(3, 4, 0, 1, 2, 3, 4, 0, 1, 2));
  EXPECT_THAT(tops, ElementsAre(60, 60, 0, 60, 60, 60, 60, 0, 60, 60));
  // An empty clipboard is only looked at.
  EXPECT_TRUE(t.gather().TimerG.enabled());
  EXPECT_EQ(t.clipboard().clears, 0);
  EXPECT_THAT(t.sounds(), IsEmpty());
  EXPECT_FALSE(t.dialog().visible());
}

// The blink goes on while text is handled: the third tick wraps the count to 0 and shows the
// picture as it adds x, and the fourth makes it 1 and hides it.
TEST(ClipboardRobotTest, ATickThatFindsTextBlinksToo) {
  ClipboardFixture t;
  t.dialog().AutoClip.SetChecked(true);
  t.StartRobot();
  t.Tick();
  t.Tick();
  t.Copy("http://new/x");
  t.Tick();  // BlinkCount 0: the picture shows
  EXPECT_EQ(t.bar().ClipImage.top(), 0);
  t.Copy("http://new/y");
  t.Tick();
  EXPECT_EQ(t.bar().ClipImage.top(), 60);
  EXPECT_THAT(t.items(), ElementsAre(" http://new/x", " http://new/y"));
}

TEST(ClipboardRobotTest, AutomaticallyAddsNewUrlsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::string> added;  // nullopt: refused
  };
  const Case cases[] = {
      {"http://new/page.htm", " http://new/page.htm"},
      {"HTTP://NEW/CAPS", " HTTP://NEW/CAPS"},
      {"FtP://files/x", " FtP://files/x"},
      {"telnet://bbs", " telnet://bbs"},
      {"mailto://someone@host", " mailto://someone@host"},
      {"File://c|/x.htm", " File://c|/x.htm"},
      {"http://", " http://"},
      {"http://new/a and more words", " http://new/a"},
      {"http://new/b\r\nhttp://next/line", " http://new/b"},
      {"http://new/c\nkept", " http://new/c\nkept"},
      {"http://new/d\tkept", " http://new/d\tkept"},
      {"mailto:someone@host", std::nullopt},
      {"http:/one-slash", std::nullopt},
      {"www.example.com", std::nullopt},
      {" http://new/leading-blank", std::nullopt},
      {"\rhttp://new/after-cr", std::nullopt},
      {"", std::nullopt},
      {"http://listed/a", std::nullopt},
      {"HTTP://Listed/A", std::nullopt},
      {"http://visited/b", std::nullopt},
      {"http://visited/B more", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ClipboardFixture t(kListed);
    t.dialog().AutoClip.SetChecked(true);
    t.StartRobot();
    t.Copy(c.text);
    t.Tick();

    Texts expected = kListed;
    if (c.added) expected.push_back(*c.added);
    EXPECT_EQ(t.items(), expected);
    EXPECT_THAT(t.sounds(), ElementsAre(c.added ? "beep" : "question"));
    EXPECT_EQ(t.gather().GatherL.item_index(), 0);
    // Every text, added or refused, empties the clipboard with one clear, so no text is handled
    // twice.
    EXPECT_FALSE(t.clipboard().text.has_value()) << "the clipboard is emptied";
    EXPECT_EQ(t.clipboard().clears, 1);
    EXPECT_TRUE(t.gather().TimerG.enabled());
    EXPECT_FALSE(t.dialog().visible());
  }
}

// Items added by the robot count as listed too, so a repeat in any case is refused with
// "question".
TEST(ClipboardRobotTest, TheSameUrlCopiedTwiceIsAddedOnce) {
  ClipboardFixture t;
  t.dialog().AutoClip.SetChecked(true);
  t.StartRobot();
  for (const char* text : {"http://host/a", "http://host/a", "http://HOST/a", "http://host/b"}) {
    t.Copy(text);
    t.Tick();
    EXPECT_FALSE(t.clipboard().text.has_value()) << text;
  }
  EXPECT_THAT(t.items(), ElementsAre(" http://host/a", " http://host/b"));
  EXPECT_THAT(t.sounds(), ElementsAre("beep", "question", "question", "beep"));
}

// Copy and Cut put an item's text, mark included, on the clipboard. The leading blank or kV makes
// it no URL, so the robot refuses both.
TEST(ClipboardRobotTest, CutOrCopyOfAListItemIsRefused) {
  ClipboardFixture t({" http://h/1", kV + "http://h/2", " http://h/3"});
  t.dialog().AutoClip.SetChecked(true);
  t.StartRobot();

  t.gather().GatherL.SetItemIndex(1);
  t.gather().Copy1.Click();
  t.Tick();
  t.gather().GatherL.SetItemIndex(0);
  t.gather().Cut1.Click();
  t.Tick();

  // The cut item is gone: its text began with its mark and was refused.
  EXPECT_THAT(t.items(), ElementsAre(kV + "http://h/2", " http://h/3"));
  EXPECT_THAT(t.sounds(), ElementsAre("question", "question"));
  EXPECT_FALSE(t.clipboard().text.has_value());
  EXPECT_EQ(t.clipboard().clears, 2);
}

// Without Automatically, any text opens the dialog with its leading blanks removed. Nothing is
// added and no sound plays, but the clipboard is still emptied.
TEST(ClipboardRobotTest, WithoutAutomaticallyAnyTextOpensTheDialog) {
  ClipboardFixture t(kListed);
  t.StartRobot();
  t.Copy("  no URL at all");
  t.Tick();

  EXPECT_TRUE(t.dialog().visible());
  EXPECT_EQ(t.dialog().ClipEdit.text(), "no URL at all");
  EXPECT_EQ(t.items(), kListed);
  EXPECT_THAT(t.sounds(), IsEmpty());
  EXPECT_FALSE(t.clipboard().text.has_value());
  EXPECT_TRUE(t.gather().TimerG.enabled());

  // While the dialog is open a new text only brings it to the front, and
  // the text is lost.
  t.Copy("http://listed/other");
  t.Tick();
  EXPECT_TRUE(t.dialog().visible());
  EXPECT_EQ(t.dialog().ClipEdit.text(), "no URL at all");
  EXPECT_FALSE(t.clipboard().text.has_value());
  EXPECT_EQ(t.clipboard().clears, 2);
  EXPECT_EQ(t.items(), kListed);

  // Once closed, the next text shows anew.
  t.dialog().CancelURL.Click();
  t.Copy("http://www.harbourview.com/index.html");
  t.Tick();
  EXPECT_TRUE(t.dialog().visible());
  EXPECT_EQ(t.dialog().ClipEdit.text(), "http://www.harbourview.com/index.html");
  EXPECT_TRUE(t.dialog().CacheGet.enabled());
}

TEST(ClipboardRobotTest, APictureIsLeftAlone) {
  ClipboardFixture t;
  t.StartRobot();
  for (const bool automatically : {false, true}) {
    t.dialog().AutoClip.SetChecked(automatically);
    t.clipboard().picture_only = true;
    t.Tick();
    EXPECT_TRUE(t.clipboard().picture_only);
    EXPECT_EQ(t.clipboard().clears, 0);
    EXPECT_TRUE(t.gather().TimerG.enabled());
    EXPECT_FALSE(t.dialog().visible());
    EXPECT_THAT(t.sounds(), IsEmpty());
  }
}

// Notes whether the robot's timer ran whenever the URL list changed.
class TimerWatch : public ui::ControlObserver {
 public:
  explicit TimerWatch(const ui::Timer& timer) : timer_(timer) {}
  void ControlChanged(ui::Control&, ui::Change) override {}
  // Records, at each change to the list, whether the timer was running.
  void ListChanged(ui::ListBox&, const ui::ListChange&) override {
    running.push_back(timer_.enabled());
  }
  std::vector<bool> running;

 private:
  const ui::Timer& timer_;
};

// Wrapping OnShow copies the old handler into the lambda so the dialog still shows. The single add
// and the single Show both see the timer stopped, and it runs again once each tick ends.
TEST(ClipboardRobotTest, TheTimerIsStoppedWhileATickWorks) {
  ClipboardFixture t;
  TimerWatch watch(t.gather().TimerG);
  t.gather().GatherL.SetObserver(&watch);
  std::vector<bool> running_at_show;
  t.dialog().OnShow = [&, show = t.dialog().OnShow] {
    running_at_show.push_back(t.gather().TimerG.enabled());
    show();
  };
  t.StartRobot();

  t.dialog().AutoClip.SetChecked(true);
  t.Copy("http://host/a");
  t.Tick();
  t.dialog().AutoClip.SetChecked(false);
  t.Copy("http://host/b");
  t.Tick();

  EXPECT_THAT(watch.running, ElementsAre(false));
  EXPECT_THAT(running_at_show, ElementsAre(false));
  EXPECT_TRUE(t.gather().TimerG.enabled());
  EXPECT_THAT(t.items(), ElementsAre(" http://host/a"));
}

// Each empty line loads as one item, so the list reaches kMaxUrlListItems. The add then reports
// UrlListFullMessage without a sound and still empties the clipboard, so the next tick finds
// nothing and shows no second message.
TEST(ClipboardRobotTest, AFullListIsReportedAndTheRobotGoesOn) {
  ClipboardFixture t;
  // Loaded as a list file of empty lines, the most the list takes.
  t.f.fs.AddFile("C:\\LISTS\\FULL.URL", std::string(kMaxUrlListItems, '\n'));
  t.f.ui.dialogs.file_answers = {"C:\\LISTS\\FULL.URL"};
  t.gather().OpenFile1.Click();
  ASSERT_EQ(t.gather().GatherL.Count(), kMaxUrlListItems);

  t.dialog().AutoClip.SetChecked(true);
  t.StartRobot();
  t.Copy("http://host/a");
  t.Tick();

  EXPECT_THAT(t.messages(), ElementsAre(UrlListFullMessage()));
  EXPECT_EQ(t.gather().GatherL.Count(), kMaxUrlListItems);
  EXPECT_THAT(t.sounds(), IsEmpty());
  EXPECT_FALSE(t.clipboard().text.has_value()) << "else every tick raised it again";
  EXPECT_TRUE(t.gather().TimerG.enabled());

  t.Tick();
  EXPECT_EQ(t.messages().size(), 1u);
}

// With no selection (-1), the text goes in at the top and the selection moves with its item.
// Selecting h/3 at index 3, b goes in at 3 and the selection moves to 4. h/1 then goes in at 4 and
// the selection moves to 5. Already listed URLs are inserted again.
TEST(PasteTest, InsertsBeforeTheSelectedItemOrAtTheTop) {
  ClipboardFixture t({" http://h/1", " http://h/2", " http://h/3"});
  t.gather().GatherL.SetItemIndex(-1);
  t.Copy("http://new/a more words");
  t.gather().Paste1.Click();
  EXPECT_THAT(t.items(), ElementsAre(" http://new/a", " http://h/1", " http://h/2", " http://h/3"));
  EXPECT_EQ(t.gather().GatherL.item_index(), 1) << "the selection stays on its item";

  // Pasted one after another, URLs stand in the order they were pasted.
  t.gather().GatherL.SetItemIndex(3);
  t.Copy("http://new/b");
  t.gather().Paste1.Click();
  t.Copy("http://h/1");  // already listed: inserted again
  t.gather().Paste1.Click();
  EXPECT_THAT(t.items(), ElementsAre(" http://new/a", " http://h/1", " http://h/2", " http://new/b",
                                     " http://h/1", " http://h/3"));
  EXPECT_EQ(t.gather().GatherL.item_index(), 5);

  // No sound, and the clipboard stays as it was.
  EXPECT_THAT(t.sounds(), IsEmpty());
  EXPECT_EQ(t.clipboard().text, "http://h/1");
  EXPECT_EQ(t.clipboard().clears, 0);
}

// The text is cut at the CR, and the scheme is matched without regard to case.
TEST(PasteTest, IntoAnEmptyListGivesTheOnlyItem) {
  ClipboardFixture t;
  t.Copy("MAILTO://someone@host\r\nsecond line");
  t.gather().Paste1.Click();
  EXPECT_THAT(t.items(), ElementsAre(" MAILTO://someone@host"));
}

// Paste refuses the same texts as the robot, silently, and leaves a picture-only clipboard as it
// was.
TEST(PasteTest, IgnoresWhatIsNoAcceptedUrl) {
  for (const char* text : {" http://leading/blank", "mailto:someone@host", "", "words only"}) {
    ClipboardFixture t({" http://h/1"});
    t.Copy(text);
    t.gather().Paste1.Click();
    EXPECT_THAT(t.items(), ElementsAre(" http://h/1")) << text;
    EXPECT_THAT(t.sounds(), IsEmpty());
  }
  ClipboardFixture t({" http://h/1"});
  t.clipboard().picture_only = true;
  t.gather().Paste1.Click();
  EXPECT_THAT(t.items(), ElementsAre(" http://h/1"));
  EXPECT_TRUE(t.clipboard().picture_only);
}

}  // namespace
}  // namespace ovelin
