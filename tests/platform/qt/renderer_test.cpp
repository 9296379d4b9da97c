/*
 * Tests the Qt Renderer, which turns ui model forms and controls into Qt widgets. Model changes
 * must show in the widgets. User input must reach the model's handlers: mouse, keys, combo and
 * check box signals, menus, timers, window close and quit requests. List views must stay in step
 * with their ListBox, with rows read on demand and lines added during an update sent in batches.
 * Small forms imitate the application's dialog, URL list, toolbar, found list and options windows.
 * Each test renders a form, drives Qt widgets with qt_events' synthetic input, and checks both the
 * model and the widgets.
 */
#include "platform/qt/renderer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/qt/list_view.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/widgets.h"
#include "platform/status.h"
#include "support/fake_ui.h"

namespace ovelin::qt {
namespace {

using qt::testing::Activate;
using qt::testing::Click;
using qt::testing::Key;
using qt::testing::SendMouse;
using qt::testing::WaitUntil;

// A dialog like the search dialog: fields, a default and a cancel button.
class DialogForm : public ui::Form {
 public:
  // OK is the default button and returns kMrOk; Cancel is the cancel button and returns kMrCancel.
  // The Enter and Esc tests rely on these roles.
  explicit DialogForm(ui::Application& app) : Form(app, "Dialog", {100, 80, 300, 160}) {
    SetCaption("Find documents with...");
    border = Border::kDialog;
    ok.SetRole(ui::Button::Role::kDefault);
    ok.SetModalResult(ui::kMrOk);
    cancel.SetRole(ui::Button::Role::kCancel);
    cancel.SetModalResult(ui::kMrCancel);
    since.SetItems({"this morning", "yesterday", "creation"});
    since.SetText("this morning");
  }
  // A zero width and height and a '&' access mark, so the renderer must hide the mark and size the
  // label from its caption.
  ui::Label label{*this, "Label2", {14, 15, 0, 0}, "&Directory:"};
  ui::Edit dir{*this, "Dir", {80, 13, 200, 20}, "c:\\netscape\\cache"};
  ui::ComboBox since{*this, "FDateC1", {68, 40, 145, 21}};
  ui::CheckBox case_sens{*this, "CaseSens", {72, 70, 171, 17}, "Case Sensitive"};
  ui::Gauge gauge{*this, "Gauge1", {8, 95, 280, 16}};
  ui::Button ok{*this, "OKBtn", {62, 120, 100, 27}, "&OK"};
  ui::Button cancel{*this, "CancelBtn", {180, 120, 77, 23}, "Cancel"};
};

// A window like the URL list window: a list, a menu bar, a popup and a timer.
class ListForm : public ui::Form {
 public:
  // The popup is attached to the list only, so the stop button has none. Item height 16 is what
  // the row-height and paging checks use. The timer stays off until a test enables it.
  explicit ListForm(ui::Application& app) : Form(app, "Gather", {56, 111, 334, 240}) {
    SetCaption("Gather URLs");
    list.SetPopupMenu(&popup);
    list.item_height = 16;
    timer.SetEnabled(false);
  }
  ui::ListBox list{*this, "GatherL", {0, 0, 334, 200}, false};
  ui::Button stop{*this, "StopBtn", {4, 205, 60, 25}, "Stop"};
  ui::PopupMenu popup{*this, "PopupMenu1"};
  ui::MenuItem search{popup, "Search", "&Search Cache..."};
  ui::MenuItem clip_menu{popup, "ClipMenu", "Clipboard URL"};
  ui::MenuItem separator{popup, "N1", "-"};
  ui::MenuItem quit{popup, "Quit", "E&xit", "Ctrl+Q"};
  ui::MainMenu main_menu{*this, "MainMenu1"};
  ui::MenuItem file{main_menu, "File", "&File"};
  ui::MenuItem close_window{file, "CloseWindow1", "Close &Window", "Ctrl+W"};
  ui::MenuItem edit{main_menu, "Edit", "&Edit"};
  ui::MenuItem delete_item{edit, "Delete1", "Delete", "Del"};
  // Interval of 10 ms, which TimerTicksWhileEnabled checks.
  ui::Timer timer{*this, "TimerG", 10};
};

// A strip like the toolbar: no border, on top, dragged by its buttons.
class StripForm : public ui::Form {
 public:
  // The hint's lone '\r' must become a line break in the tooltip. The loop runs in the constructor
  // body, after every member control is built, so each control gets the popup.
  explicit StripForm(ui::Application& app) : Form(app, "Bar1", {544, 45, 86, 27}) {
    border = Border::kNone;
    always_on_top = true;
    SetHint("Left mouse for list\rRight mouse for menu");
    left_btn.SetPicture("placeholder.square");
    left_btn.SetHint("Previous");
    for (ui::Control* control : controls()) control->SetPopupMenu(&popup);
    SetPopupMenu(&popup);
  }
  ui::Button left_btn{*this, "LeftBtn", {1, 0, 27, 27}};
  ui::Image picture{*this, "Image1", {30, 0, 27, 27}, "placeholder.ball"};
  ui::PopupMenu popup{*this, "PopupMenu1"};
  ui::MenuItem item{popup, "Search", "&Search Cache..."};
};

class RendererTest : public ::testing::Test {
 protected:
  // Placeholder pictures are registered before any form is rendered, so names such as
  // "placeholder.ball" resolve.
  RendererTest() {
    RegisterPlaceholderPictures();
    app.SetTitle("Ovelin");
  }

  ovelin::testing::FakeDialogs dialogs;
  ovelin::testing::FakeClipboard clipboard;
  ovelin::testing::FakeSounds sounds;
  MessageLoop loop{0};
  // Declared after the services it is given, so they are built first.
  ui::Application app{ui::Services{dialogs, clipboard, sounds, loop}};
};

// The button must show the model's caption and bounds, run OnClick, and set the form's modal
// result from its own. Once disabled in the model, it ignores clicks.
TEST_F(RendererTest, ClickOnButtonRunsItsHandler) {
  DialogForm form(app);
  int clicks = 0;
  form.ok.OnClick = [&] { ++clicks; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();

  auto* button = qobject_cast<QPushButton*>(renderer.Widget(form.ok));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "&OK");
  EXPECT_EQ(button->geometry(), QRect(62, 120, 100, 27));
  Click(button);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.modal_result(), ui::kMrOk);

  form.ok.SetEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  Click(button);
  EXPECT_EQ(clicks, 1) << "a disabled button takes no clicks";
}

// An exception thrown by a handler must come out as a message through the dialogs service, not
// escape the click.
TEST_F(RendererTest, ErrorInHandlerIsShownAndDoesNotEscape) {
  DialogForm form(app);
  form.ok.OnClick = [] { throw RaisedError("List index out of bounds"); };
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  Click(renderer.Widget(form.ok));
  EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{"List index out of bounds"});
}

TEST_F(RendererTest, ModelChangesShowInWidgets) {
  DialogForm form(app);
  Renderer renderer;
  renderer.Render(form);

  auto* window = renderer.Window(form);
  EXPECT_EQ(window->windowTitle(), "Find documents with...");
  // Qt reads [*] in a title as the modified-marker placeholder and shows [*][*] as a literal [*],
  // so the doubled text keeps the caption's [*] visible.
  form.SetCaption("c:\\netscape\\cache [*]");
  EXPECT_EQ(window->windowTitle(), "c:\\netscape\\cache [*][*]") << "no modified marker";

  auto* button = qobject_cast<QPushButton*>(renderer.Widget(form.cancel));
  form.cancel.SetCaption("Close");
  EXPECT_EQ(button->text(), "Close");
  form.cancel.SetVisible(false);
  EXPECT_TRUE(button->isHidden());
  form.cancel.SetBounds({10, 20, 30, 40});
  EXPECT_EQ(button->geometry(), QRect(10, 20, 30, 40));

  auto* label = qobject_cast<QLabel*>(renderer.Widget(form.label));
  EXPECT_EQ(label->text(), "Directory:") << "the access mark is not shown";
  EXPECT_GT(label->width(), 0) << "a label without a size takes its caption's";

  auto* edit = qobject_cast<QLineEdit*>(renderer.Widget(form.dir));
  EXPECT_EQ(edit->text(), "c:\\netscape\\cache");
  // The model holds single-byte code page text, and the widget must receive it as Unicode.
  form.dir.SetText("d:\\caf\xe9");
  EXPECT_EQ(edit->text(), QString::fromUtf8("d:\\caf\xc3\xa9")) << "CP1252 shown as Unicode";
  form.dir.SetReadOnly(true);
  EXPECT_TRUE(edit->isReadOnly());

  auto* combo = qobject_cast<QComboBox*>(renderer.Widget(form.since));
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "this morning");
  form.since.SetText("1996.01.01 00:00");
  EXPECT_EQ(combo->currentText(), "1996.01.01 00:00");

  auto* check = qobject_cast<QCheckBox*>(renderer.Widget(form.case_sens));
  form.case_sens.SetChecked(true);
  EXPECT_TRUE(check->isChecked());

  auto* bar = qobject_cast<QProgressBar*>(renderer.Widget(form.gauge));
  // 100 out of a maximum of 400 shows as 25%.
  form.gauge.SetMax(400);
  form.gauge.SetProgress(100);
  EXPECT_EQ(bar->maximum(), 400);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_EQ(bar->text(), "25%");
  form.gauge.SetShowText(false);
  EXPECT_FALSE(bar->isTextVisible());
}

// Typed keys pass through OnKeyPress, which may zero a key to swallow it, then into the model,
// which raises OnChange once per change.
TEST_F(RendererTest, TypingInEditUpdatesModelAndRaisesOnChange) {
  DialogForm form(app);
  std::vector<std::string> changes;
  form.dir.OnChange = [&] { changes.push_back(form.dir.text().str()); };
  form.dir.OnKeyPress = [](char& key) {
    if (key == 'x') key = 0;
  };
  form.SetFocus(&form.dir);
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  ASSERT_TRUE(Activate(renderer.Window(form)));
  auto* edit = qobject_cast<QLineEdit*>(renderer.Widget(form.dir));
  ASSERT_EQ(QApplication::focusWidget(), edit);
  // Selecting all lets the first key replace the preset directory, so the model's text starts from
  // "d".
  edit->selectAll();

  Key(Qt::Key_D, "d");
  Key(Qt::Key_X, "x");
  Key(Qt::Key_E, QString::fromUtf8("\xc3\xa9"));
  EXPECT_EQ(form.dir.text(), "d\xe9");
  EXPECT_EQ(changes, (std::vector<std::string>{"d", "d\xe9"})) << "x was swallowed";
  EXPECT_EQ(edit->text(), QString::fromUtf8("d\xc3\xa9"));

  // A character the code page cannot hold becomes '?' in the model, and the
  // field shows what the model holds.
  Key(Qt::Key_unknown, QString::fromUtf8("\xe2\x82\xac\xe2\x86\x92").right(1));
  EXPECT_EQ(form.dir.text(), "d\xe9?");
  EXPECT_EQ(edit->text(), QString::fromUtf8("d\xc3\xa9?"));
}

// activated is the signal a pick from the drop-down sends, and textEdited is what typing sends.
// Each must update the model's text and raise OnChange, two in all.
TEST_F(RendererTest, ComboAndCheckBoxReportTheUser) {
  DialogForm form(app);
  int combo_changes = 0;
  int check_clicks = 0;
  form.since.OnChange = [&] { ++combo_changes; };
  form.case_sens.OnClick = [&] { ++check_clicks; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();

  auto* combo = qobject_cast<QComboBox*>(renderer.Widget(form.since));
  emit combo->activated(1);  // what choosing an item from the list gives
  EXPECT_EQ(form.since.text(), "yesterday");
  emit combo->lineEdit()->textEdited("a week ago");
  EXPECT_EQ(form.since.text(), "a week ago");
  EXPECT_EQ(combo_changes, 2);

  auto* check = qobject_cast<QCheckBox*>(renderer.Widget(form.case_sens));
  Click(check);
  EXPECT_TRUE(form.case_sens.checked());
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(check_clicks, 1);
}

// Esc reaches the cancel button and Enter the default button, both ahead of the focused field's
// OnKeyPress.
TEST_F(RendererTest, EnterPressesDefaultButtonAndEscTheCancelButton) {
  DialogForm form(app);
  std::vector<std::string> log;
  form.ok.OnClick = [&] { log.push_back("ok"); };
  form.cancel.OnClick = [&] { log.push_back("cancel"); };
  // std::to_string of a char prints its number, so Enter logs as "key 13".
  form.dir.OnKeyPress = [&](char& key) { log.push_back("key " + std::to_string(key)); };
  form.SetFocus(&form.dir);
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  ASSERT_TRUE(Activate(renderer.Window(form)));

  Key(Qt::Key_Escape, "\x1b");
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(log, (std::vector<std::string>{"cancel", "ok"}))
      << "the buttons take Enter and Esc before the field sees them";

  // Enter on a focused button presses that button.
  log.clear();
  form.SetFocus(&form.cancel);
  ASSERT_EQ(QApplication::focusWidget(), renderer.Widget(form.cancel));
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(log, std::vector<std::string>{"cancel"});

  // Without a usable default button, Enter is a key press of the control.
  log.clear();
  // A disabled default button no longer takes Enter, so the field receives it as a key press.
  form.ok.SetEnabled(false);
  form.SetFocus(&form.dir);
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(log, std::vector<std::string>{"key 13"});
}

// With key_preview set, the form's OnKeyPress runs first. Zeroing 'v' there keeps it from the
// check box, while 'd' reaches both.
TEST_F(RendererTest, FormKeyPreviewSeesKeysFirst) {
  DialogForm form(app);
  form.key_preview = true;
  std::vector<std::string> log;
  form.OnKeyPress = [&](char& key) {
    log.push_back(std::string("form ") + key);
    if (key == 'v') key = 0;
  };
  form.case_sens.OnKeyPress = [&](char& key) { log.push_back(std::string("check ") + key); };
  form.SetFocus(&form.case_sens);
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  ASSERT_TRUE(Activate(renderer.Window(form)));
  Key(Qt::Key_V, "v");
  Key(Qt::Key_D, "d");
  EXPECT_EQ(log, (std::vector<std::string>{"form v", "form d", "check d"}));
}

// A 100000-line list must be shown through the model without reading every line. After a repaint
// fewer than 2000 reads have been made, and selecting the last line scrolls it into view.
TEST_F(RendererTest, ListOfHundredThousandLinesIsReadOnDemand) {
  ListForm form(app);
  for (int i = 0; i < 100000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, " http://host/page%06d.htm", i);
    form.list.Add(line);
  }
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  auto* view = qobject_cast<QListView*>(renderer.Widget(form.list));
  ASSERT_NE(view, nullptr);
  ListBoxModel* model = renderer.ListModel(form.list);
  ASSERT_EQ(view->model(), model);
  EXPECT_EQ(model->rowCount(), 100000);
  QCoreApplication::processEvents();

  form.list.SetItemIndex(99999);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->currentIndex().row(), 99999);
  EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(model->index(99999))))
      << "the selected line is scrolled into view";
  EXPECT_EQ(view->visualRect(model->index(0)).height(), 16) << "the list's item height";
  view->viewport()->repaint();
  EXPECT_LT(model->item_reads(), 2000) << "only the lines shown are read";
  EXPECT_EQ(model->data(model->index(99999), Qt::DisplayRole).toString(),
            " http://host/page099999.htm");
}

// User clicks select a line and raise OnClick. Changes the program makes move or clear the
// selection in both model and view, and raise no event.
TEST_F(RendererTest, ListChangesAndSelectionStayInStep) {
  ListForm form(app);
  for (const char* line : {" a", " b", " c"}) form.list.Add(line);
  std::vector<int> clicks;
  int double_clicks = 0;
  form.list.OnClick = [&] { clicks.push_back(form.list.item_index()); };
  form.list.OnDblClick = [&] { ++double_clicks; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  auto* view = qobject_cast<QListView*>(renderer.Widget(form.list));
  ListBoxModel* model = renderer.ListModel(form.list);
  QCoreApplication::processEvents();

  // The user selects a line, then clicks it again: two clicks, one line.
  const QPoint second = view->visualRect(model->index(1)).center();
  // A second click on the already selected line still raises OnClick, giving {1, 1}.
  Click(view->viewport(), second);
  Click(view->viewport(), second);
  EXPECT_EQ(form.list.item_index(), 1);
  EXPECT_EQ(clicks, (std::vector<int>{1, 1}));
  qt::testing::DoubleClick(view->viewport(), second);
  EXPECT_EQ(double_clicks, 1);

  // A click below the last line keeps the selection.
  Click(view->viewport(), QPoint(5, view->viewport()->height() - 2));
  EXPECT_EQ(form.list.item_index(), 1);
  EXPECT_EQ(view->currentIndex().row(), 1);

  // Lines inserted, replaced and deleted by the model; the selection
  // follows the model and raises no event.
  clicks.clear();
  // Inserting above the selected line moves the selection from row 1 to row 2.
  form.list.Insert(0, " first");
  EXPECT_EQ(model->rowCount(), 4);
  EXPECT_EQ(view->currentIndex().row(), 2);
  form.list.SetItem(2,
                    "\x95"
                    "b");
  EXPECT_EQ(model->data(model->index(2), Qt::DisplayRole).toString(),
            QString::fromUtf8("\xe2\x80\xa2"
                              "b"));
  // Deleting the selected line leaves no line selected (-1) and the view with no selection.
  form.list.Delete(2);
  EXPECT_EQ(form.list.item_index(), -1);
  EXPECT_FALSE(view->selectionModel()->hasSelection());
  form.list.SetItemIndex(2);
  EXPECT_EQ(view->currentIndex().row(), 2);
  form.list.Clear();
  EXPECT_EQ(model->rowCount(), 0);
  // None of the program's changes raised OnClick.
  EXPECT_TRUE(clicks.empty());
}

// Lines added while the form is shown, with events run every 50 additions, must all reach the
// model: 500 rows.
TEST_F(RendererTest, ListGrowingWhileShownKeepsCount) {
  ListForm form(app);
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  for (int i = 0; i < 500; ++i) {
    form.list.Add(" line");
    if (i % 50 == 0) QCoreApplication::processEvents();
  }
  EXPECT_EQ(renderer.ListModel(form.list)->rowCount(), 500);
}

// Renders form and shows it laid out; list's view and model.
struct ShownList {
  // The list's widget cast to QListView, null if it is some other widget, and the model the
  // renderer gives the list.
  QListView* view;
  ListBoxModel* model;
};
// Events run once after showing, so the view is laid out before callers measure rows.
ShownList ShowList(Renderer& renderer, ui::Form& form, const ui::ListBox& list) {
  renderer.Render(form);
  form.Show();
  QCoreApplication::processEvents();
  return {qobject_cast<QListView*>(renderer.Widget(list)), renderer.ListModel(list)};
}

// Every row the view knows shows the list's line at that row now.
void ExpectShownRowsAreTheListsLines(const ui::ListBox& list, ListBoxModel& model) {
  // Every 97th row from 0 is compared, a sample that keeps the check short on lists of a thousand
  // lines or more.
  for (int row = 0; row < model.rowCount(); row += 97) {
    EXPECT_EQ(FromQString(model.data(model.index(row), Qt::DisplayRole).toString()),
              list.Item(row).view())
        << "row " << row;
  }
}

// While a list updates, the lines added reach the view in batches: when
// messages run or the update ends, and before any other change. The list
// stays exact all along; the view's selection and scroll position hold.
TEST_F(RendererTest, LinesAddedDuringAnUpdateReachTheViewInBatches) {
  ListForm form(app);
  for (int i = 0; i < 1000; ++i) form.list.Add("line " + std::to_string(i));
  form.list.SetItemIndex(500);
  Renderer renderer;
  const auto [view, model] = ShowList(renderer, form, form.list);
  view->verticalScrollBar()->setValue(480);
  const int scrolled = view->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);

  form.list.BeginUpdate();
  for (int i = 0; i < 300; ++i) {
    // Insert positions spread over the list. With Count at 1000, the first insert goes at 0; the
    // next goes at 7919 % 1002, which is 905. The insert at 0 already moves the selected line past
    // 500.
    form.list.Insert((i * 7919) % form.list.Count(), "inserted " + std::to_string(i));
    form.list.Add("added " + std::to_string(i));
  }
  // Inside BeginUpdate the lines are held back until messages run, so the model still shows 1000
  // rows.
  EXPECT_EQ(model->rowCount(), 1000) << "no message has run yet";
  EXPECT_GT(form.list.item_index(), 500) << "the list itself is exact";

  // One pass of events tells the view all held-back lines at once.
  QCoreApplication::processEvents();
  EXPECT_EQ(model->rowCount(), form.list.Count());
  EXPECT_EQ(view->currentIndex().row(), form.list.item_index()) << "the selected line stays";
  EXPECT_EQ(view->verticalScrollBar()->value(), scrolled) << "the view is not thrown to the top";
  ExpectShownRowsAreTheListsLines(form.list, *model);

  // A delete, a replacement and a clear among kept lines, with no line
  // selected (nothing else makes the view learn of them first).
  form.list.SetItemIndex(-1);
  form.list.Add("kept");
  form.list.Insert(0, "kept first");
  form.list.Delete(form.list.Count() - 3);
  // The delete makes the held-back additions reach the view before it does, so the counts agree at
  // once.
  EXPECT_EQ(model->rowCount(), form.list.Count());
  form.list.Add("kept again");
  form.list.SetItem(3, "replaced");
  // The replacement also goes through at once, with "replaced" at row 3.
  EXPECT_EQ(model->rowCount(), form.list.Count());
  EXPECT_EQ(model->data(model->index(3), Qt::DisplayRole).toString(), "replaced");
  ExpectShownRowsAreTheListsLines(form.list, *model);
  form.list.Add("lost");
  form.list.Clear();
  // Clear drops the held-back "lost" line along with all the rest.
  EXPECT_EQ(model->rowCount(), 0);

  // A line selected among kept lines is told first, and shown, as the
  // listing selects its newest line before its update ends.
  for (int i = 0; i < 100; ++i) form.list.Add("after the clear " + std::to_string(i));
  form.list.SetItemIndex(99);
  EXPECT_EQ(view->currentIndex().row(), 99);
  EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(model->index(99))));
  form.list.Insert(0, "last");
  // EndUpdate tells the view the last insert, and the selection moves from row 99 to row 100 with
  // it.
  form.list.EndUpdate();
  EXPECT_EQ(model->rowCount(), 101) << "the end of the update tells the last lines";
  EXPECT_EQ(view->currentIndex().row(), 100);
  form.list.Add("outside an update");
  EXPECT_EQ(model->rowCount(), 102) << "told at once";
}

// A window like the found window: a sorted list.
class SortedListForm : public ui::Form {
 public:
  explicit SortedListForm(ui::Application& app) : Form(app, "Found", {3, 94, 632, 383}) {
    list.item_height = 14;
  }
  ui::ListBox list{*this, "FoundL", {11, 10, 606, 243}, true};
};

// Lines a sorted list kept aside reach the view placed, at the next pass.
TEST_F(RendererTest, BatchedLinesOfASortedListReachTheViewPlaced) {
  SortedListForm form(app);
  for (int i = 0; i < 200; ++i) form.list.Add("line " + std::to_string(i * 5));
  Renderer renderer;
  ListBoxModel* model = ShowList(renderer, form, form.list).model;

  form.list.BeginUpdate();
  // 500 batched lines with values (i * 7919) % 1000 fall among the existing ones. The list counts
  // 700 at once, while the model stays at 200 until events run.
  for (int i = 0; i < 500; ++i) form.list.AddBatched("line " + std::to_string((i * 7919) % 1000));
  EXPECT_EQ(form.list.Count(), 700);
  EXPECT_EQ(model->rowCount(), 200);
  QCoreApplication::processEvents();
  EXPECT_EQ(model->rowCount(), 700);
  ExpectShownRowsAreTheListsLines(form.list, *model);
  // The "more" lines sort after every "line" line because 'm' follows 'l', so after EndUpdate
  // "more 9" is row 709.
  for (int i = 0; i < 10; ++i) form.list.AddBatched("more " + std::to_string(i));
  form.list.EndUpdate();
  EXPECT_EQ(model->rowCount(), 710);
  EXPECT_EQ(model->data(model->index(709), Qt::DisplayRole).toString(), "more 9");
}

// The view places lines by their row alone: keys, clicks and scrolling must
// land on the line the user sees.
TEST_F(RendererTest, KeysClicksAndScrollingFindTheLineShown) {
  ListForm form(app);
  for (int i = 0; i < 1000; ++i) form.list.Add("line " + std::to_string(i));
  std::vector<int> clicks;
  form.list.OnClick = [&] { clicks.push_back(form.list.item_index()); };
  Renderer renderer;
  const auto [view, model] = ShowList(renderer, form, form.list);
  ASSERT_TRUE(Activate(renderer.Window(form)));
  view->setFocus();
  QCoreApplication::processEvents();
  // The number of 16-pixel lines that fit the viewport, which is how far PageDown is expected to
  // move.
  const int page = view->viewport()->height() / 16;
  ASSERT_GT(page, 2);

  auto shown = [&](int row) {
    return view->viewport()->rect().contains(view->visualRect(model->index(row)));
  };
  // Keyboard moves raise OnClick as well, so each of the five keys adds its new row to clicks.
  Key(Qt::Key_End);
  EXPECT_EQ(form.list.item_index(), 999);
  EXPECT_TRUE(shown(999));
  Key(Qt::Key_Home);
  EXPECT_EQ(form.list.item_index(), 0);
  Key(Qt::Key_Down);
  EXPECT_EQ(form.list.item_index(), 1);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(form.list.item_index(), page);
  EXPECT_TRUE(shown(page));
  Key(Qt::Key_Up);
  EXPECT_EQ(form.list.item_index(), page - 1);
  EXPECT_EQ(clicks, (std::vector<int>{999, 0, 1, page, page - 1}));

  // Scrolling to 300 leaves row 305 on screen. The row found at its centre, and the row a click
  // there selects, must both be 305; a point left of the viewport finds no row.
  view->verticalScrollBar()->setValue(300);
  QCoreApplication::processEvents();
  const QRect line = view->visualRect(model->index(305));
  ASSERT_TRUE(view->viewport()->rect().contains(line));
  EXPECT_EQ(view->indexAt(line.center()).row(), 305);
  Click(view->viewport(), line.center());
  EXPECT_EQ(form.list.item_index(), 305);
  EXPECT_FALSE(view->indexAt(QPoint(-1, line.center().y())).isValid());

  // The list shrinks under the scrolled view: the view keeps to the lines.
  for (int i = 999; i >= 10; --i) form.list.Delete(i);
  QCoreApplication::processEvents();
  EXPECT_TRUE(shown(9));
  EXPECT_FALSE(view->indexAt(QPoint(5, view->viewport()->height() - 2)).isValid());
}

// The handler stops the timer on its third tick, and changing the interval of a stopped timer must
// not start it.
TEST_F(RendererTest, TimerTicksWhileEnabled) {
  ListForm form(app);
  int ticks = 0;
  form.timer.OnTimer = [&] {
    if (++ticks == 3) form.timer.SetEnabled(false);
  };
  Renderer renderer;
  renderer.Render(form);
  QTimer* timer = renderer.TimerOf(form.timer);
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  form.timer.SetEnabled(true);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 10);
  // WaitUntil runs events, which is what lets the 10 ms timer tick.
  EXPECT_TRUE(WaitUntil([&] { return ticks >= 3; }));
  EXPECT_FALSE(timer->isActive()) << "the handler stopped it";
  form.timer.SetInterval(500);
  EXPECT_FALSE(timer->isActive());
}

// OnPopup runs before the menu appears and can change it, here by disabling an item. "-" becomes a
// separator, and "Ctrl+Q" becomes the action's shortcut.
TEST_F(RendererTest, RightClickRunsOnPopupAndShowsTheMenu) {
  ListForm form(app);
  int popups = 0;
  form.popup.OnPopup = [&] {
    ++popups;
    form.clip_menu.SetEnabled(false);
  };
  int searches = 0;
  form.search.OnClick = [&] { ++searches; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  QMenu* menu = renderer.Menu(form.popup);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_TRUE(menu->actions()[2]->isSeparator());
  EXPECT_EQ(renderer.Action(form.quit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

  auto* view = qobject_cast<QListView*>(renderer.Widget(form.list));
  Click(view->viewport(), QPoint(10, 10), Qt::RightButton);
  EXPECT_EQ(popups, 1);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_FALSE(renderer.Action(form.clip_menu)->isEnabled())
      << "OnPopup ran before the menu showed";
  menu->hide();

  renderer.Action(form.search)->trigger();
  EXPECT_EQ(searches, 1);

  // A right click on a control without a popup menu opens none.
  Click(renderer.Widget(form.stop), Qt::RightButton);
  // The stop button has no popup menu, so a right click on it runs no OnPopup.
  EXPECT_EQ(popups, 1);
}

// The main menu becomes a menu bar with one action per top-level item, each holding its submenu.
// The model's bounds size the client area, and the window adds the menu bar's height on top.
TEST_F(RendererTest, MainMenuIsTheMenuBarAboveTheClientArea) {
  ListForm form(app);
  int closes = 0;
  form.close_window.OnClick = [&] { ++closes; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  QMenuBar* bar = renderer.MenuBar(form.main_menu);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "&File");
  ASSERT_NE(bar->actions()[0]->menu(), nullptr);
  EXPECT_EQ(renderer.Action(form.delete_item)->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(renderer.Action(form.close_window)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
  renderer.Action(form.close_window)->trigger();
  EXPECT_EQ(closes, 1);

  auto* window = static_cast<FormWindow*>(renderer.Window(form));
  EXPECT_EQ(window->client()->size(), QSize(334, 240)) << "the bounds give the client area";
  EXPECT_EQ(window->height(), 240 + window->MenuHeight());
}

// ShowModal runs until the form closes. A timer firing inside it clicks OK, giving kMrOk; a close
// from the window manager gives kMrCancel.
TEST_F(RendererTest, ModalFormReturnsTheResultOfItsOkButton) {
  DialogForm form(app);
  Renderer renderer;
  renderer.Render(form);
  // The loop needs the renderer to run Qt events while ShowModal waits.
  loop.SetRenderer(&renderer);
  QWidget* window = renderer.Window(form);
  bool modal_while_shown = false;
  QTimer::singleShot(0, [&] {
    modal_while_shown = window->isVisible() && window->windowModality() == Qt::ApplicationModal;
    Click(renderer.Widget(form.ok));
  });
  EXPECT_EQ(form.ShowModal(), ui::kMrOk);
  EXPECT_TRUE(modal_while_shown);
  EXPECT_FALSE(window->isVisible());

  // Closed by the window manager: the form's close gives Cancel.
  QTimer::singleShot(0, [&] { window->close(); });
  EXPECT_EQ(form.ShowModal(), ui::kMrCancel);
  EXPECT_FALSE(window->isVisible());
  // The renderer is a local that the fixture's loop outlives, so the loop drops its pointer before
  // the test ends.
  loop.SetRenderer(nullptr);
}

// A close from the window manager asks OnClose: kNone keeps both the form and the window shown,
// while kHide hides both.
TEST_F(RendererTest, WindowManagerCloseAsksTheForm) {
  ListForm form(app);
  ui::Form::CloseAction answer = ui::Form::CloseAction::kNone;
  form.OnClose = [&](ui::Form::CloseAction& action) { action = answer; };
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  QWidget* window = renderer.Window(form);
  window->close();
  EXPECT_TRUE(form.visible());
  EXPECT_TRUE(window->isVisible()) << "the form refused";
  answer = ui::Form::CloseAction::kHide;
  window->close();
  EXPECT_FALSE(form.visible());
  EXPECT_FALSE(window->isVisible());
}

// However the application is asked to end, the main form decides as its
// Exit does; once it agrees the program ends with the other windows open.
// (Qt's own answer asks each window to close and gives up at the first that
// only hides.)
TEST_F(RendererTest, AQuitRequestIsTheMainFormsCloseAndEndsWithWindowsOpen) {
  StripForm strip(app);
  ListForm first(app);
  ListForm second(app);
  ListForm third(app);
  ui::Form::CloseAction answer = ui::Form::CloseAction::kNone;
  int closes = 0;
  strip.OnClose = [&](ui::Form::CloseAction& action) {
    ++closes;
    action = answer;
  };
  app.SetMainForm(&strip);
  Renderer renderer;
  for (ui::Form* form : std::vector<ui::Form*>{&strip, &first, &second, &third}) {
    renderer.Render(*form);
    form->Show();
  }
  // Timers given scope as their context are dropped with it, so none fires after the test ends.
  QObject scope;
  // The first quit request reaches the main form's OnClose, which refuses with kNone.
  QTimer::singleShot(0, &scope, [] { QCoreApplication::quit(); });
  // After 100 ms, one close has been asked and the strip is still shown. The form now agrees with
  // kFree, and quit is requested again.
  QTimer::singleShot(100, &scope, [&] {
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(strip.visible()) << "the main form refused";
    answer = ui::Form::CloseAction::kFree;
    QCoreApplication::quit();
  });
  // If the loop is still running after 10 s, it exits with 2, so the check below fails instead of
  // hanging.
  QTimer::singleShot(10000, &scope, [] { QCoreApplication::exit(2); });
  EXPECT_EQ(loop.Run(), 0);
  // Two quit requests gave two OnClose calls; the app ends while the other three forms are still
  // visible.
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(app.terminated());
  for (const ui::Form* form : {&first, &second, &third}) EXPECT_TRUE(form->visible());
}

// A kNone border gives a frameless window, and always_on_top gives a stay-on-top one, sized to the
// bounds. A dialog border gets neither flag and a fixed size.
TEST_F(RendererTest, FramelessStayOnTopFormGetsThoseFlags) {
  StripForm strip(app);
  DialogForm dialog(app);
  Renderer renderer;
  renderer.Render(strip);
  renderer.Render(dialog);
  const Qt::WindowFlags flags = renderer.Window(strip)->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(renderer.Window(strip)->size(), QSize(86, 27));

  const Qt::WindowFlags dialog_flags = renderer.Window(dialog)->windowFlags();
  EXPECT_FALSE(dialog_flags.testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(dialog_flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(renderer.Window(dialog)->minimumSize(), renderer.Window(dialog)->maximumSize())
      << "a dialog border is not sizeable";

  // Styles are set before a window shows; a later change takes effect
  // when the form announces it.
  dialog.always_on_top = true;
  // always_on_top was changed after rendering, so announcing kStyle is what makes the renderer set
  // the flags again.
  renderer.ControlChanged(dialog, ui::Change::kStyle);
  EXPECT_TRUE(renderer.Window(dialog)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Handlers like the toolbar's move the strip by the pointer's travel since the press. A press at
// (5,6) and a move to (15,10) is 10 right and 4 down, taking the strip from (544,45) to (554,49).
TEST_F(RendererTest, MouseOnButtonsReachesTheModelAndDragsTheWindow) {
  StripForm strip(app);
  // The toolbar's dragging, in short.
  bool dragging = false;
  int start_x = 0;
  int start_y = 0;
  std::vector<std::string> log;
  // Every press is logged, but only the left button starts a drag.
  auto down = [&](ui::MouseButton button, int x, int y) {
    log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    if (button != ui::MouseButton::kLeft) return;
    dragging = true;
    start_x = x;
    start_y = y;
  };
  // Moves are not logged, so the log holds only the press and the release.
  auto move = [&](int x, int y) {
    if (dragging) strip.SetBounds({strip.left() + x - start_x, strip.top() + y - start_y, 86, 27});
  };
  auto up = [&](ui::MouseButton, int, int) {
    log.push_back("up");
    dragging = false;
  };
  for (ui::Control* control :
       {static_cast<ui::Control*>(&strip.left_btn), static_cast<ui::Control*>(&strip.picture),
        static_cast<ui::Control*>(&strip)}) {
    control->OnMouseDown = down;
    control->OnMouseMove = move;
    control->OnMouseUp = up;
  }
  int form_clicks = 0;
  strip.OnClick = [&] { ++form_clicks; };
  strip.picture.OnClick = [&] { ++form_clicks; };
  Renderer renderer;
  renderer.Render(strip);
  strip.Show();
  QWidget* window = renderer.Window(strip);
  QWidget* button = renderer.Widget(strip.left_btn);

  SendMouse(button, QEvent::MouseButtonPress, QPoint(5, 6));
  SendMouse(button, QEvent::MouseMove, QPoint(15, 10));
  SendMouse(button, QEvent::MouseButtonRelease, QPoint(15, 10));
  EXPECT_EQ(log, (std::vector<std::string>{"down 5,6", "up"}));
  EXPECT_EQ(strip.left(), 554);
  EXPECT_EQ(strip.top(), 49);
  EXPECT_EQ(window->pos(), QPoint(554, 49));

  // The picture and the bare window take clicks made of press and release.
  Click(renderer.Widget(strip.picture), QPoint(3, 3));
  EXPECT_EQ(form_clicks, 1);
  // Point (84,20) on the 86-pixel client lies right of both controls, so the click reaches the
  // bare form and runs its OnClick. The form's own OnMouseUp logs "up".
  Click(static_cast<FormWindow*>(window)->client(), QPoint(84, 20));
  EXPECT_EQ(form_clicks, 2);
  EXPECT_EQ(log.back(), "up");
}

// A hint's '\r' becomes '\n' in the tooltip, and the text is escaped so '<' and '>' show as
// written. A control without a hint gets no tooltip of its own. Setting show_hint to false and
// announcing kStyle clears every tooltip.
TEST_F(RendererTest, HintsBecomeToolTipsWithLineBreaks) {
  StripForm strip(app);
  Renderer renderer;
  renderer.Render(strip);
  auto* window = static_cast<FormWindow*>(renderer.Window(strip));
  EXPECT_EQ(window->client()->toolTip(), "Left mouse for list\nRight mouse for menu");
  EXPECT_EQ(renderer.Widget(strip.left_btn)->toolTip(), "Previous");
  EXPECT_TRUE(renderer.Widget(strip.picture)->toolTip().isEmpty()) << "the window's hint shows";
  strip.left_btn.SetHint("a <b> c");
  EXPECT_TRUE(renderer.Widget(strip.left_btn)->toolTip().contains("a &lt;b&gt; c"));

  strip.show_hint = false;
  renderer.ControlChanged(strip, ui::Change::kStyle);
  EXPECT_TRUE(window->client()->toolTip().isEmpty());
  EXPECT_TRUE(renderer.Widget(strip.left_btn)->toolTip().isEmpty());
}

// A registered picture name gives the button an icon, and an unknown name gives none.
// PicturePixmap scales a known picture to the size asked and returns a null pixmap for an unknown
// name.
TEST_F(RendererTest, ButtonPicturesComeFromTheRegistry) {
  StripForm strip(app);
  Renderer renderer;
  renderer.Render(strip);
  auto* button = qobject_cast<QPushButton*>(renderer.Widget(strip.left_btn));
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
  strip.left_btn.SetPicture("no such picture");
  EXPECT_TRUE(button->icon().isNull());
  EXPECT_TRUE(PicturePixmap("no such picture", QSize(8, 8)).isNull());
  EXPECT_EQ(PicturePixmap("placeholder.ball", QSize(8, 8)).size(), QSize(8, 8));
}

// A notebook with a control on its second page, a panel holding a label.
class PagesForm : public ui::Form {
 public:
  // The edit goes on page 1 of the notebook and the label inside the panel; the form is placed at
  // the screen centre when shown.
  explicit PagesForm(ui::Application& app) : Form(app, "Options", {0, 0, 427, 224}) {
    placement = Placement::kScreenCenter;
    cache_dir.SetParent(&book, 1);
    count.SetParent(&panel);
    panel.SetCaption("57 Files");
    panel.bevel_inner = ui::Panel::BevelStyle::kLowered;
    panel.bevel_outer = ui::Panel::BevelStyle::kLowered;
    count.SetFont({"Courier New", 11, true});
  }
  ui::Edit cache_dir{*this, "NSCache", {10, 30, 300, 20}};
  ui::Notebook book{*this, "OptionsBk", {0, 0, 427, 190}, {"Options", "Directories"}};
  ui::Panel panel{*this, "NDocs", {56, 195, 160, 21}};
  ui::Label count{*this, "Count", {2, 2, 50, 15}, "12"};
};

// Children lie in their container's widget at their own bounds, so the edit sits at (10, 30)
// inside the second tab page.
TEST_F(RendererTest, ControlsLieInTheirContainers) {
  PagesForm form(app);
  Renderer renderer;
  renderer.Render(form);
  auto* tabs = qobject_cast<QTabWidget*>(renderer.Widget(form.book));
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(renderer.Widget(form.cache_dir)->parentWidget(), tabs->widget(1));
  EXPECT_EQ(renderer.Widget(form.cache_dir)->pos(), QPoint(10, 30));
  EXPECT_EQ(renderer.Widget(form.count)->parentWidget(), renderer.Widget(form.panel));
  EXPECT_EQ(static_cast<PanelWidget*>(renderer.Widget(form.panel))->caption(), "57 Files");

  // The model's "Courier New" font must come out fixed-pitch, 11 pixels high and bold.
  const QFont font = renderer.Widget(form.count)->font();
  EXPECT_TRUE(font.fixedPitch() || font.styleHint() == QFont::TypeWriter);
  EXPECT_EQ(font.pixelSize(), 11);
  EXPECT_TRUE(font.bold());

  form.book.SetPageIndex(1);
  EXPECT_EQ(tabs->currentIndex(), 1);
  tabs->setCurrentIndex(0);  // as the user's click on the tab does
  // The user's tab change is written back to the model's page index.
  EXPECT_EQ(form.book.page_index(), 0);
}

TEST_F(RendererTest, ScreenCentredFormIsCentredWhenShown) {
  PagesForm form(app);
  Renderer renderer;
  renderer.Render(form);
  form.Show();
  QWidget* window = renderer.Window(form);
  const QRect area = window->screen()->availableGeometry();
  // Centred to within one pixel, which allows for halving an odd difference.
  EXPECT_LE(std::abs(window->frameGeometry().center().x() - area.center().x()), 1);
  EXPECT_LE(std::abs(window->frameGeometry().center().y() - area.center().y()), 1);
  EXPECT_EQ(QPoint(form.left(), form.top()), window->pos()) << "the model knows where it is";
}

}  // namespace
}  // namespace ovelin::qt
