/*
 * Tests the UI controls against a fake UI: each control registers with its form when built, lists
 * insert, sort, search and report their changes, and forms show, close and run modally through the
 * fake loop. The two list boxes are checked both by hand-traced cases and by long random runs
 * compared with plain vectors kept in step. The batched-add test follows the order in which kept
 * lines are placed, and the observer notices each placement gives. Errors raised inside user
 * events are checked to reach the fake dialogs rather than the test.
 */
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/status.h"
#include "platform/text.h"
#include "support/fake_ui.h"

namespace ovelin::ui {
namespace {

// Controls are members, built in declaration order, so the form's control list follows the order
// written here; both lists share one rectangle.
class TestForm : public Form {
 public:
  explicit TestForm(Application& app) : Form(app, "TestForm", {0, 0, 200, 100}) {}
  Button ok{*this, "OKBtn", {1, 1, 50, 20}, "OK"};
  Edit edit{*this, "Edit1", {1, 30, 50, 20}};
  ComboBox combo{*this, "Combo1", {1, 60, 50, 20}};
  ListBox sorted{*this, "Sorted", {60, 1, 100, 80}, true};
  ListBox plain{*this, "Plain", {60, 1, 100, 80}, false};
  Gauge gauge{*this, "Gauge1", {0, 90, 100, 10}};
};

// The fake UI is declared first because the form is built from its application.
class ControlsTest : public ::testing::Test {
 protected:
  testing::FakeUi ui;
  TestForm form{ui.app};
};

// Copies every item out, so a whole list can be compared with a vector at once.
std::vector<std::string> Items(const ListBox& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Item(i).str());
  return items;
}

TEST_F(ControlsTest, ControlsRegisterInDeclarationOrder) {
  ASSERT_EQ(form.controls().size(), 6u);
  EXPECT_EQ(form.controls()[0]->name(), "OKBtn");
  EXPECT_EQ(form.controls()[5]->name(), "Gauge1");
  EXPECT_EQ(&form.ok.form(), &form);
}

TEST_F(ControlsTest, SortedListKeepsByteOrderAndArrivalOrderOfEquals) {
  // Byte order puts "B" (66) before "a" (97) and 0x95 after 'b'; the second "a" lands after the
  // first one already there.
  for (const char* item : {"b", "a", "B", "a\x95", "ab", "a"}) form.sorted.Add(item);
  EXPECT_EQ(Items(form.sorted), (std::vector<std::string>{"B", "a", "a", "ab", "a\x95", "b"}));
  // Index 4 holds "a\x95"; adding "0" at index 0 shifts it, and the selection with it, to 5.
  form.sorted.SetItemIndex(4);
  EXPECT_EQ(form.sorted.Add("0"), 0);
  EXPECT_EQ(form.sorted.item_index(), 5) << "the selection follows its item";
}

TEST_F(ControlsTest, ManySortedInsertsStayOrdered) {
  // A pseudo-random order of 20,000 distinct lines, more than many chunks.
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const int k = (i * 7919) % n;
    char line[16];
    // Zero padding to eight digits makes byte order agree with numeric order, so item i must read
    // i.
    std::snprintf(line, sizeof line, "%08d", k);
    form.sorted.Add(line);
  }
  ASSERT_EQ(form.sorted.Count(), n);
  for (int i = 0; i < n; i += 997) {
    char line[16];
    std::snprintf(line, sizeof line, "%08d", i);
    EXPECT_EQ(form.sorted.Item(i), line);
  }
  // Deleting "00000000" moves every line down one, so the last one, 19999, sits at n - 2.
  form.sorted.Delete(0);
  EXPECT_EQ(form.sorted.Item(0), "00000001");
  EXPECT_EQ(form.sorted.IndexOfIgnoreCase("00019999"), n - 2);
}

// Traced: [one, two], then zero in front, three at the end (index 3 equals Count), then ONE
// replaces one.
TEST_F(ControlsTest, UnsortedListInsertsReplacesAndDeletes) {
  form.plain.Add("one");
  form.plain.Add("two");
  form.plain.Insert(0, "zero");
  form.plain.Insert(3, "three");
  form.plain.SetItem(1, "ONE");
  EXPECT_EQ(Items(form.plain), (std::vector<std::string>{"zero", "ONE", "two", "three"}));
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("one"), 1);
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("four"), -1);
  form.plain.SetItemIndex(2);
  // Deleting the selected item leaves nothing selected.
  form.plain.Delete(2);
  EXPECT_EQ(form.plain.item_index(), -1);
  // Index 3 is past the last of the three remaining items.
  EXPECT_THROW(form.plain.Item(3), RaisedError);
  EXPECT_THROW(form.plain.Delete(-1), RaisedError);
  // A selection out of range is refused and leaves -1.
  form.plain.SetItemIndex(7);
  EXPECT_EQ(form.plain.item_index(), -1);
  form.plain.Clear();
  EXPECT_EQ(form.plain.Count(), 0);
}

// The search without regard to case keeps what it learnt between calls: every
// kind of change after a first search must still give the first index.
TEST_F(ControlsTest, SearchWithoutCaseFollowsEveryChangeAfterAFirstSearch) {
  // Traced: after Delete(0) the list is [beta, ALPHA], so the case-blind match for alpha is now at
  // 1; after Insert it is [gamma, beta, ALPHA].
  form.plain.Add("Alpha");
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("ALPHA"), 0);
  form.plain.Add("beta");
  form.plain.Add("ALPHA");
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("Beta"), 1);
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("alpha"), 0);
  form.plain.Delete(0);
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("alpha"), 1);
  form.plain.Insert(0, "gamma");
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("beta"), 1);
  form.plain.SetItem(1, "delta");
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("beta"), -1);
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("DELTA"), 1);
  form.plain.Clear();
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("delta"), -1);
  form.plain.Add("delta");
  EXPECT_EQ(form.plain.IndexOfIgnoreCase("delta"), 0);
  EXPECT_EQ(form.plain.IndexOfIgnoreCase(std::string(300, 'd')), -1);
  // "a" sorts before "b", so the earlier answer 0 for "B" must become 1.
  form.sorted.Add("b");
  EXPECT_EQ(form.sorted.IndexOfIgnoreCase("B"), 0);
  form.sorted.Add("a");
  EXPECT_EQ(form.sorted.IndexOfIgnoreCase("B"), 1);
}

// Thousands of changes of every kind, against a plain vector: inserts that
// split chunks, deletes that empty them, lines that share their first 16
// bytes (the sort key) and differ after it, and enough replaced texts that
// the list reclaims the space of the old ones.
TEST_F(ControlsTest, ListsAgreeWithAPlainVectorThroughEveryKindOfChange) {
  // A fixed seed makes every run repeat the same steps.
  std::mt19937 random(1996);
  auto text = [&] {
    // Found-list lines of a few minutes: many share the date, the key.
    char line[48];
    // Only four minute values, so many lines share the leading date and time.
    std::snprintf(line, sizeof line, "1996.03.01 09:%02u  M%07u.HTM",
                  static_cast<unsigned>(random() % 4), static_cast<unsigned>(random() % 10000000));
    std::string result(line);
    // One line in eight is cut to 0..19 bytes and one in eight grows by up to 219 'x's.
    if (random() % 8 == 0) result.resize(random() % 20);  // short, even empty
    if (random() % 8 == 0) result += std::string(random() % 220, 'x');
    return result;
  };
  auto random_index = [&](std::size_t size) { return static_cast<int>(random() % size); };
  std::vector<std::string> plain;
  std::vector<std::string> sorted;
  for (int step = 0; step < 12000; ++step) {
    // Values 0..4 add, 5..6 delete, 7..9 replace; an empty sorted list forces an add, so a delete
    // always has a sorted line to remove.
    const unsigned op = random() % 10;
    if (op < 5 || sorted.empty()) {
      const std::string line = text();
      // upper_bound places a line after its equals, as Add does, so Add's returned index must
      // match the vector's.
      const auto place = std::upper_bound(
          sorted.begin(), sorted.end(), line,
          [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
      ASSERT_EQ(form.sorted.Add(line), place - sorted.begin()) << "step " << step;
      sorted.insert(place, line);
      const int at = random_index(plain.size() + 1);
      form.plain.Insert(at, line);
      plain.insert(plain.begin() + at, line);
    } else if (op < 7) {
      const int at = random_index(sorted.size());
      form.sorted.Delete(at);
      sorted.erase(sorted.begin() + at);
      if (!plain.empty()) {
        const int gone = random_index(plain.size());
        form.plain.Delete(gone);
        plain.erase(plain.begin() + gone);
      }
    } else if (!plain.empty()) {
      const int at = random_index(plain.size());
      plain[at] = std::string(200, static_cast<char>('a' + step % 26)) + text();
      // Cut to 255, as list items are ShortStrings.
      plain[at].resize(std::min<std::size_t>(plain[at].size(), 255));
      form.plain.SetItem(at, plain[at]);
    }
    // Checked every 1500 steps and after the last one.
    if (step % 1500 == 0 || step == 11999) {
      ASSERT_EQ(Items(form.sorted), sorted) << "step " << step;
      ASSERT_EQ(Items(form.plain), plain) << "step " << step;
    }
  }
  EXPECT_GT(form.sorted.Count(), 1000) << "enough lines for many chunks";
}

// Records what a list tells its observer.
class ListChanges : public ControlObserver {
 public:
  void ControlChanged(Control&, Change) override {}
  void ListChanged(ListBox&, const ListChange& change) override { changes.push_back(change); }
  std::vector<ListChange> changes;
};

// Lines added in a batch land where one Add each, in their order of arrival,
// would have put them: after equal lines already there and in arrival order
// among themselves. The list counts them at once and places them before any
// read, selection or other change, telling its observer once.
TEST_F(ControlsTest, BatchedLinesLandWhereAddWouldPutThem) {
  std::mt19937 random(2026);
  std::vector<std::string> expected;
  // Inserts after equal lines and returns the index the line took.
  auto reference_add = [&](const std::string& line) {
    const auto place = std::upper_bound(
        expected.begin(), expected.end(), line,
        [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
    const auto index = static_cast<int>(place - expected.begin());
    expected.insert(place, line);
    return index;
  };
  auto line = [&] {
    char text[48];
    // Three minute values and 400 file numbers make duplicates common.
    std::snprintf(text, sizeof text, "1996.03.01 09:%02u  M%03u.HTM",
                  static_cast<unsigned>(random() % 3), static_cast<unsigned>(random() % 400));
    return std::string(text);
  };
  for (int i = 0; i < 700; ++i) {
    const std::string added = line();
    form.sorted.Add(added);
    reference_add(added);
  }
  ListChanges observed;
  // Attached only after the first 700 lines, so only the batch's notices are recorded.
  form.sorted.SetObserver(&observed);

  form.sorted.BeginUpdate();
  // Tracks the lowest index any batched line took; later lines landing below it only come before
  // it, so it is where the placed block begins.
  int first = form.sorted.Count();
  for (int i = 0; i < 3000; ++i) {
    // Every tenth line repeats one already in the list, testing placement after equals.
    const std::string added = i % 10 == 0 ? expected[random() % expected.size()] : line();
    form.sorted.AddBatched(added);
    first = std::min(first, reference_add(added));
  }
  // The count includes the 3000 kept lines before they are placed.
  EXPECT_EQ(form.sorted.Count(), 3700);
  ASSERT_EQ(observed.changes.size(), 1u) << "kept aside until read";
  EXPECT_EQ(observed.changes[0].kind, ListChange::Kind::kBatched);
  observed.changes.clear();
  // Reading the items places the kept lines, with one insert notice covering all 3000 from the
  // first index.
  EXPECT_EQ(Items(form.sorted), expected);
  ASSERT_EQ(observed.changes.size(), 1u);
  EXPECT_EQ(observed.changes[0].kind, ListChange::Kind::kInserted);
  EXPECT_EQ(observed.changes[0].index, first);
  EXPECT_EQ(observed.changes[0].count, 3000);

  // A selection takes the kept lines first; with a line selected, lines go
  // in one by one so that the selection follows its line.
  form.sorted.AddBatched("0 before everything");
  reference_add("0 before everything");
  form.sorted.SetItemIndex(1);
  // Selecting placed the kept line at 0, so item 1 is what the reference holds there.
  EXPECT_EQ(form.sorted.Item(1), expected[1]);
  // The empty line sorts first and goes in at once, pushing the selection from 1 to 2.
  form.sorted.AddBatched("");
  reference_add("");
  EXPECT_EQ(form.sorted.item_index(), 2);
  // A delete and the end of the update place what was kept.
  form.sorted.SetItemIndex(-1);
  form.sorted.AddBatched(expected[100]);
  reference_add(expected[100]);
  // The delete places the kept line first, then removes index 0, the empty line.
  form.sorted.Delete(0);
  expected.erase(expected.begin());
  form.sorted.AddBatched("zzz");
  reference_add("zzz");
  observed.changes.clear();
  // "zzz" sorts last, so ending the update places it at Count - 1 with one notice.
  form.sorted.EndUpdate();
  ASSERT_EQ(observed.changes.size(), 1u);
  EXPECT_EQ(observed.changes[0].index, form.sorted.Count() - 1);
  EXPECT_EQ(Items(form.sorted), expected);

  // Outside an update a batched line goes in at once.
  observed.changes.clear();
  form.sorted.AddBatched("y");
  EXPECT_EQ(observed.changes.size(), 1u);
  // Detached because observed is destroyed at the end of the test, before the form.
  form.sorted.SetObserver(nullptr);
}

TEST_F(ControlsTest, ListItemsAreShortStrings) {
  form.plain.Add(std::string(300, 'u'));
  EXPECT_EQ(form.plain.Item(0).size(), 255u);
}

// Item(5) on the empty list raises; the handler stops before ++after, and the error is shown once
// as a message with the application's caption.
TEST_F(ControlsTest, RaisedErrorInUserEventIsShownAndEndsOnlyThatEvent) {
  int after = 0;
  form.ok.OnClick = [&] {
    form.plain.Item(5);
    ++after;
  };
  form.ok.Click();
  EXPECT_EQ(after, 0);
  ASSERT_EQ(ui.dialogs.messages.size(), 1u);
  EXPECT_EQ(ui.dialogs.messages[0].text, "List index out of bounds");
  EXPECT_EQ(ui.dialogs.messages[0].caption, "Ovelin");
}

TEST_F(ControlsTest, DisabledControlsTakeNoUserEvents) {
  int clicks = 0;
  form.ok.OnClick = [&] { ++clicks; };
  form.ok.SetEnabled(false);
  form.ok.Click();
  EXPECT_EQ(clicks, 0);
}

// Three settings of the edit give two notices. For the combo, setting items and text from code
// reports nothing; the user's selection and typing report one each, and selecting index 1 takes
// "creation" as the text.
TEST_F(ControlsTest, EditReportsEveryChangeComboOnlyTheUsers) {
  int edit_changes = 0;
  int combo_changes = 0;
  form.edit.OnChange = [&] { ++edit_changes; };
  form.combo.OnChange = [&] { ++combo_changes; };
  form.edit.SetText("a");
  form.edit.SetText("a");
  form.edit.UserSetText("ab");
  EXPECT_EQ(edit_changes, 2);
  form.combo.SetItems({"this morning", "creation"});
  form.combo.SetText("x");
  EXPECT_EQ(combo_changes, 0);
  form.combo.UserSelect(1);
  EXPECT_EQ(form.combo.text(), "creation");
  form.combo.UserSetText("typed");
  EXPECT_EQ(combo_changes, 2);
}

// Values below 0 or above the maximum 200 are dropped, so 50 stays and 50 of 200 reads as 25%.
TEST_F(ControlsTest, GaugeIgnoresPositionsOutOfRange) {
  form.gauge.SetMax(200);
  form.gauge.SetProgress(50);
  form.gauge.SetProgress(-256);
  form.gauge.SetProgress(201);
  EXPECT_EQ(form.gauge.progress(), 50);
  EXPECT_EQ(form.gauge.PercentText(), "25%");
}

// Showing a form that is already visible does not run OnShow again.
TEST_F(ControlsTest, ShowRunsOnShowOnlyWhenItWasHidden) {
  int shows = 0;
  form.OnShow = [&] { ++shows; };
  EXPECT_FALSE(form.visible());
  form.Show();
  form.Show();
  EXPECT_EQ(shows, 1);
  form.Close();
  EXPECT_FALSE(form.visible());
  form.Show();
  EXPECT_EQ(shows, 2);
}

// A handler that sets kNone keeps the form open; without a handler, closing the main form ends
// both the application and the fake loop.
TEST_F(ControlsTest, CloseHandlerMayRefuseAndMainFormEndsTheApplication) {
  ui.app.SetMainForm(&form);
  form.Show();
  form.OnClose = [](Form::CloseAction& action) { action = Form::CloseAction::kNone; };
  form.Close();
  EXPECT_TRUE(form.visible());
  EXPECT_FALSE(ui.app.terminated());
  form.OnClose = nullptr;
  form.Close();
  EXPECT_FALSE(form.visible());
  EXPECT_TRUE(ui.app.terminated());
  EXPECT_TRUE(ui.loop.terminated);
}

// A click on a button with a modal result closes the form and returns that result; a plain Close,
// or a loop that does nothing, returns kMrCancel. Each ShowModal is logged, three in all.
TEST_F(ControlsTest, ModalResultComesFromTheButtonPressed) {
  form.ok.SetModalResult(kMrOk);
  ui.loop.on_modal = [&](Form& f) {
    EXPECT_TRUE(f.visible());
    form.ok.Click();
  };
  EXPECT_EQ(form.ShowModal(), kMrOk);
  EXPECT_FALSE(form.visible());
  ui.loop.on_modal = [&](Form& f) { f.Close(); };
  EXPECT_EQ(form.ShowModal(), kMrCancel);
  ui.loop.on_modal = nullptr;
  EXPECT_EQ(form.ShowModal(), kMrCancel);
  EXPECT_EQ(ui.loop.modal_forms.size(), 3u);
}

// The handler changes the key through its reference; KeyPress returns the key as it stands
// afterwards, 0 when swallowed.
TEST_F(ControlsTest, KeyHandlerMaySwallowTheKey) {
  form.ok.OnKeyPress = [](char& key) {
    if (key == 'x') key = 0;
  };
  EXPECT_EQ(form.ok.KeyPress('x'), 0);
  EXPECT_EQ(form.ok.KeyPress('y'), 'y');
}

}  // namespace
}  // namespace ovelin::ui
