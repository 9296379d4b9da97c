/*
 * Tests the cache search dialog and the date-preset conversion it uses, against an application
 * fixture with an in-memory file system, a settable clock and scripted dialogs. The fixture writes
 * an INI naming the cache directory and one HTML file in it before creating the windows, so each
 * test starts from the dialog's initial state. Preset conversion is checked as a free function
 * with a pinned day, and through the dialog, where OK converts both date boxes and a listing fills
 * the found window.
 */
#include "cache/search_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/options_dialog.h"
#include "cache/date_presets.h"
#include "cache/found_window.h"
#include "support/app_fixture.h"

namespace ovelin {
namespace {

using testing::AppFixture;

class SearchDialogTest : public ::testing::Test, public AppFixture {
 protected:
  // The INI must be in place before CreateWindows so the dialog's Dir box reads C:\CACHE from it;
  // the single cached file is the one entry a "creation" listing later finds.
  SearchDialogTest() {
    fs.AddFile("C:\\WINDOWS\\OVELIN.INI", "[Ovelin]\r\nCache_Dir=C:\\CACHE\r\n");
    fs.AddFile("C:\\CACHE\\M0ABC.HTM", "<title>Home", {1996, 5, 14, 8, 0, 0});
    app.CreateWindows();
  }
  TSrch& srch() { return *app.Srch; }

  // Listings run so far: each one starts with the hourglass.
  long Listings() {
    // The hourglass entries accumulate over the whole test, so this counts every listing since the
    // fixture was built, not just the last click.
    return std::count(ui.loop.cursors.begin(), ui.loop.cursors.end(), ui::Cursor::kHourglass);
  }
};

TEST_F(SearchDialogTest, CreationSetsPresetsDirectoryAndTwoLineHint) {
  EXPECT_EQ(srch().TDate.text(), "now");
  EXPECT_EQ(srch().FDateC1.text(), "this morning");
  EXPECT_EQ(srch().Dir.text(), app.Options->NSCache.text());
  EXPECT_EQ(srch().Dir.text(), "C:\\CACHE");
  EXPECT_EQ(srch().STxt.hint(),
            "Documents containing this text string\ror leave blank to see all documents");
  EXPECT_FALSE(srch().visible());
  EXPECT_EQ(srch().focused(), &srch().OKBtn);
}

// DayOfWeek numbers Sunday as 1 and Saturday as 7, so "this week" goes back to the Sunday on or
// before now (Wednesday the 15th gives the 12th) and "last week" a further seven days.
TEST(DatePresetTest, PresetsBecomeDatesOfThePinnedDay) {
  struct Case {
    DosDateTime now;
    const char* word;
    PresetWords words;
    const char* date;  // nullptr: not converted
  };
  constexpr DosDateTime kWednesday{1996, 5, 15, 10, 30, 12};
  constexpr DosDateTime kSunday{1996, 5, 19, 23, 59, 59};
  constexpr DosDateTime kLeapMarch31{1996, 3, 31, 0, 0, 0};
  constexpr DosDateTime kMarch31{1997, 3, 31, 12, 0, 0};
  constexpr DosDateTime kNewYear{1997, 1, 1, 9, 0, 0};  // a Wednesday
  constexpr PresetWords kOk = PresetWords::kSinceOnOk;
  constexpr PresetWords kChange = PresetWords::kSinceOnChange;
  constexpr PresetWords kBefore = PresetWords::kBefore;
  // "a month ago" clamps to the shorter month's end: March 31 gives February 29 in 1996 but
  // February 28 in 1997. Words match regardless of case, but a trailing blank or a real date is
  // left unconverted.
  const Case cases[] = {
      {kWednesday, "this morning", kOk, "1996.05.15 00:00"},
      {kWednesday, "This Morning", kChange, "1996.05.15 00:00"},
      {kWednesday, "yesterday", kOk, "1996.05.14 00:00"},
      {kWednesday, "this week", kOk, "1996.05.12 00:00"},
      {kWednesday, "last week", kOk, "1996.05.05 00:00"},
      {kWednesday, "a week ago", kOk, "1996.05.08 00:00"},
      {kWednesday, "a month ago", kOk, "1996.04.14 00:00"},
      {kWednesday, "CREATION", kOk, "0000.00.00 00:00"},
      {kWednesday, "now", kBefore, "1996.05.15 23:59"},
      {kWednesday, "NoW", kBefore, "1996.05.15 23:59"},
      {kWednesday, "tODAY", kBefore, "1996.05.15 00:00"},
      {kSunday, "this week", kOk, "1996.05.19 00:00"},
      {kSunday, "last week", kOk, "1996.05.12 00:00"},
      {kSunday, "yesterday", kChange, "1996.05.18 00:00"},
      {kLeapMarch31, "a month ago", kOk, "1996.02.29 00:00"},
      {kMarch31, "a month ago", kChange, "1997.02.28 00:00"},
      {kNewYear, "yesterday", kOk, "1996.12.31 00:00"},
      {kNewYear, "this week", kOk, "1996.12.29 00:00"},
      {kNewYear, "last week", kOk, "1996.12.22 00:00"},
      // The week words wait for OK; Before words belong to the Before box.
      {kWednesday, "this week", kChange, nullptr},
      {kWednesday, "last week", kChange, nullptr},
      {kWednesday, "now", kOk, nullptr},
      {kWednesday, "today", kChange, nullptr},
      {kWednesday, "creation", kBefore, nullptr},
      {kWednesday, "this morning ", kOk, nullptr},
      {kWednesday, "1996.01.01 00:00", kOk, nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<ShortString> date = ConvertDatePreset(c.word, c.words, c.now);
    if (c.date == nullptr) {
      EXPECT_FALSE(date.has_value()) << c.word;
    } else {
      // value_or gives a readable failure message when a case expected to convert yields nothing.
      EXPECT_EQ(date.value_or("(none)"), c.date) << c.word << " " << c.now.day;
    }
  }
  EXPECT_EQ(DayOfWeek(kWednesday), 4);
  EXPECT_EQ(DayOfWeek(kSunday), 1);
  EXPECT_EQ(DayOfWeek({1996, 5, 18, 0, 0, 0}), 7);
}

TEST_F(SearchDialogTest, OkConvertsBothBoxesWithTheClocksDay) {
  // OK converts with the clock's day: Sunday the 19th turns "this week" into that same day at
  // 00:00, TODAY into 00:00 and "Now" into 23:59.
  clock.now = {1996, 5, 19, 16, 45, 0};  // a Sunday
  srch().FDateC1.UserSelect(2);          // "this week"
  EXPECT_EQ(srch().FDateC1.text(), "this week");
  srch().TDate.SetText("TODAY");
  srch().OKBtn.Click();
  EXPECT_EQ(srch().FDateC1.text(), "1996.05.19 00:00");
  EXPECT_EQ(srch().TDate.text(), "1996.05.19 00:00");

  // A text that is neither a preset nor a date is kept and compared as text.
  srch().FDateC1.SetText("whenever");
  srch().TDate.SetText("Now");
  srch().OKBtn.Click();
  EXPECT_EQ(srch().FDateC1.text(), "whenever");
  EXPECT_EQ(srch().TDate.text(), "1996.05.19 23:59");
}

// The caption is recomputed on every user edit: the all-zero date with empty text means all
// documents, any search text means matching, and any other date means recent. "yesterday" converts
// as soon as it is typed, using the fixture's default clock.
TEST_F(SearchDialogTest, CaptionRuleFollowsTheDateAndTheText) {
  srch().Show();
  EXPECT_EQ(srch().OKBtn.caption(), "List Recent Documents");
  srch().FDateC1.UserSelect(7);  // "creation"
  EXPECT_EQ(srch().FDateC1.text(), "0000.00.00 00:00");
  EXPECT_EQ(srch().OKBtn.caption(), "List All Documents");
  srch().STxt.UserSetText("x");
  EXPECT_EQ(srch().OKBtn.caption(), "List Matching Documents");
  srch().STxt.UserSetText("");
  EXPECT_EQ(srch().OKBtn.caption(), "List All Documents");
  srch().FDateC1.UserSelect(2);  // "this week" stays words until OK
  EXPECT_EQ(srch().FDateC1.text(), "this week");
  EXPECT_EQ(srch().OKBtn.caption(), "List Recent Documents");
  srch().FDateC1.UserSetText("1996.01.01 00:00");
  EXPECT_EQ(srch().OKBtn.caption(), "List Recent Documents");
  srch().FDateC1.UserSetText("yesterday");
  EXPECT_EQ(srch().FDateC1.text(), "1996.05.14 00:00");
  srch().STxt.UserSetText("home");
  srch().FDateC1.UserSetText("0000.00.00 00:00");
  EXPECT_EQ(srch().OKBtn.caption(), "List Matching Documents");
}

// FoundListActive follows whether the listing found anything, so a missing directory turns it off
// without showing any message.
TEST_F(SearchDialogTest, OkHidesListsAndSetsFoundListActive) {
  srch().Show();
  srch().FDateC1.SetText("creation");
  srch().OKBtn.Click();
  EXPECT_FALSE(srch().visible());
  EXPECT_TRUE(app.Found->visible());
  EXPECT_EQ(app.Found->FoundL.Count(), 1);
  EXPECT_TRUE(app.settings.FoundListActive);
  EXPECT_EQ(Listings(), 1);

  // A directory that does not exist is accepted and lists nothing.
  srch().Show();
  srch().Dir.SetText("C:\\NO\\SUCH\\DIR");
  srch().OKBtn.Click();
  EXPECT_EQ(app.Found->FoundL.Count(), 0);
  EXPECT_FALSE(app.settings.FoundListActive);
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(SearchDialogTest, EnterInTheTextFieldStartsExactlyOneListing) {
  srch().Show();
  srch().FDateC1.SetText("creation");
  srch().STxt.UserSetText("home");
  // KeyPress returns the key to pass on: ordinary characters go through without listing, while
  // Enter is swallowed as 0 and starts the listing.
  EXPECT_EQ(srch().STxt.KeyPress('h'), 'h');
  EXPECT_EQ(Listings(), 0);
  EXPECT_EQ(srch().STxt.KeyPress('\r'), 0);
  EXPECT_EQ(Listings(), 1);
  EXPECT_FALSE(srch().visible());
  EXPECT_TRUE(app.settings.FoundListActive);
}

TEST_F(SearchDialogTest, BrowsePutsTheChosenDirectoryAndCancelChangesNothing) {
  // The answers are used in order; nullopt plays a cancelled browse, which must leave Dir as it
  // was. Both browses start from an empty directory.
  ui.dialogs.directory_answers = {std::string("D:\\OTHER\\CACHE"), std::nullopt};
  srch().DBrowse.Click();
  EXPECT_EQ(srch().Dir.text(), "D:\\OTHER\\CACHE");
  srch().DBrowse.Click();
  EXPECT_EQ(srch().Dir.text(), "D:\\OTHER\\CACHE");
  EXPECT_EQ(ui.dialogs.directory_starts, (std::vector<std::string>{"", ""}));

  // Cancel only hides the dialog: it starts no listing and leaves the browsed directory and the
  // preset words as they were.
  srch().Show();
  srch().CancelBtn.Click();
  EXPECT_FALSE(srch().visible());
  EXPECT_EQ(srch().Dir.text(), "D:\\OTHER\\CACHE");
  EXPECT_EQ(srch().FDateC1.text(), "this morning");
  EXPECT_EQ(Listings(), 0);
}

}  // namespace
}  // namespace ovelin
