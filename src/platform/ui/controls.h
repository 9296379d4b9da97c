// Control models: exactly the state Ovelin's windows read and write, and the
// events they handle. A window class derives from Form and holds its controls
// as members; the controls register with the form in the order they are
// constructed. One renderer (platform/qt) shows any form; tests drive the
// models directly.
//
// Two kinds of entry points:
// - setters (SetCaption, SetText, Add, ...) are what window code calls; they
//   change state and tell the observer, and raise no user event (except as
//   noted for Edit::SetText, which the old platform also reported);
// - User* methods and Click/DoubleClick/KeyPress/Mouse* are what the user does
//   (called by the renderer and by tests). They run the handlers inside
//   Application::RunEvent, which shows a RaisedError in a message box.
#ifndef OVELIN_PLATFORM_UI_CONTROLS_H_
#define OVELIN_PLATFORM_UI_CONTROLS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "platform/ui/services.h"

namespace ovelin::ui {

class Application;
class Control;
class Form;
class ListBox;

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
  std::string name;  // empty: the platform's default
  int height = 0;    // pixels; 0: the default
  bool bold = false;
  friend bool operator==(const Font&, const Font&) = default;
};

enum class MouseButton { kLeft, kRight, kMiddle };

enum class ControlKind {
  kForm,
  kButton,
  kLabel,
  kBevel,
  kPanel,
  kEdit,
  kComboBox,
  kCheckBox,
  kRadioGroup,
  kListBox,
  kNotebook,
  kGauge,
  kImage,
  kTimer,
  kMenuItem,
  kPopupMenu,
  kMainMenu,
};

// What changed, for the renderer.
enum class Change {
  kCaption,
  kText,
  kEnabled,
  kVisible,
  kBounds,
  kHint,
  kFont,
  kPicture,
  kChecked,
  kItems,  // a combo box's or radio group's items (list boxes: ListChange)
  kItemIndex,
  kGaugeRange,
  kGaugeProgress,
  kGaugeShowText,
  kReadOnly,
  kTimer,  // interval or enabled
  kPageIndex,
  kBringToFront,
  kFocus,  // the form's focused control
  kShortCut,
  kStyle,     // border, stay-on-top and other form styles
  kUpdating,  // a list box's update began or ended
};

struct ListChange {
  // kBatched: lines have been kept aside (ListBox::AddBatched); they are
  // told as kInserted once placed (PlaceBatched).
  enum class Kind { kInserted, kRemoved, kChanged, kReset, kBatched };
  Kind kind = Kind::kReset;
  int index = 0;  // the item concerned (not used by kReset and kBatched)
  // kInserted: how many items went in, the first at index and the others at
  // higher indexes, not necessarily next to each other.
  int count = 1;
};

class ControlObserver {
 public:
  virtual ~ControlObserver() = default;
  virtual void ControlChanged(Control& control, Change change) = 0;
  virtual void ListChanged(ListBox& list, const ListChange& change) = 0;
};

using Handler = std::function<void()>;
using KeyHandler = std::function<void(char& key)>;  // set key to 0 to swallow it
using MouseHandler = std::function<void(MouseButton button, int x, int y)>;
using MoveHandler = std::function<void(int x, int y)>;

class PopupMenu;

class Control {
 public:
  // Registers the control with form (a Form registers with nobody).
  Control(Form* form, ControlKind kind, std::string name, Rect bounds);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  Form& form() const { return *form_; }

  // The container the control lies in (a Panel, a Notebook or the form) and,
  // in a notebook, the page. Positions are relative to the container.
  Control* parent() const { return parent_; }
  int page() const { return page_; }
  void SetParent(Control* parent, int page = 0) {
    parent_ = parent;
    page_ = page;
  }

  const Rect& bounds() const { return bounds_; }
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void SetBounds(const Rect& bounds);
  void SetLeft(int left) { SetBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
  void SetTop(int top) { SetBounds({bounds_.left, top, bounds_.width, bounds_.height}); }

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const ShortString& hint() const { return hint_; }
  void SetHint(std::string_view hint);
  const ShortString& caption() const { return caption_; }
  void SetCaption(std::string_view caption);
  const Font& font() const { return font_; }
  void SetFont(const Font& font);
  int tab_order() const { return tab_order_; }
  void SetTabOrder(int order) { tab_order_ = order; }
  bool tab_stop() const { return tab_stop_; }
  void SetTabStop(bool stop) { tab_stop_ = stop; }
  PopupMenu* popup_menu() const { return popup_menu_; }
  void SetPopupMenu(PopupMenu* menu) { popup_menu_ = menu; }

  Handler OnClick;
  Handler OnDblClick;
  KeyHandler OnKeyPress;
  MouseHandler OnMouseDown;
  MoveHandler OnMouseMove;
  MouseHandler OnMouseUp;

  // What the user does. Disabled controls take no user events.
  virtual void Click();
  void DoubleClick();
  // Returns the key as the handler left it (0 when swallowed).
  char KeyPress(char key);
  void MouseDown(MouseButton button, int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(MouseButton button, int x, int y);

  void SetObserver(ControlObserver* observer) { observer_ = observer; }
  ControlObserver* observer() const { return observer_; }

 protected:
  void Notify(Change change);
  // Runs handler as one user event of this control's application.
  void RunEvent(const Handler& handler);

 private:
  Form* form_;
  ControlKind kind_;
  std::string name_;
  Rect bounds_;
  Control* parent_ = nullptr;
  int page_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  ShortString hint_;
  ShortString caption_;
  Font font_;
  int tab_order_ = 0;
  bool tab_stop_ = true;
  PopupMenu* popup_menu_ = nullptr;
  ControlObserver* observer_ = nullptr;
};

// A push button, with an optional picture (a picture name the renderer knows).
class Button : public Control {
 public:
  enum class Role { kNormal, kDefault, kCancel };  // Enter / Esc press it
  Button(Form& form, std::string name, Rect bounds, std::string_view caption = {});

  const std::string& picture() const { return picture_; }
  void SetPicture(std::string picture);
  Role role() const { return role_; }
  void SetRole(Role role) { role_ = role; }
  // When not kMrNone, a click sets the form's modal result (before OnClick).
  int modal_result() const { return modal_result_; }
  void SetModalResult(int result) { modal_result_ = result; }

  void Click() override;

 private:
  std::string picture_;
  Role role_ = Role::kNormal;
  int modal_result_ = kMrNone;
};

class Label : public Control {
 public:
  Label(Form& form, std::string name, Rect bounds, std::string_view caption);
};

class Bevel : public Control {
 public:
  Bevel(Form& form, std::string name, Rect bounds);
};

class Panel : public Control {
 public:
  enum class BevelStyle { kNone, kLowered, kRaised };
  Panel(Form& form, std::string name, Rect bounds);
  BevelStyle bevel_inner = BevelStyle::kNone;
  BevelStyle bevel_outer = BevelStyle::kRaised;
};

class Edit : public Control {
 public:
  Edit(Form& form, std::string name, Rect bounds, std::string_view text = {});

  const ShortString& text() const { return text_; }
  // Sets the text and, when it differs, raises OnChange: the old platform's
  // edit fields reported every change of their text, typed or set.
  void SetText(std::string_view text);
  bool read_only() const { return read_only_; }
  void SetReadOnly(bool read_only);

  Handler OnChange;
  // The user typed: the field now holds text.
  void UserSetText(std::string_view text);

 private:
  ShortString text_;
  bool read_only_ = false;
};

class ComboBox : public Control {
 public:
  ComboBox(Form& form, std::string name, Rect bounds);

  const std::vector<ShortString>& items() const { return items_; }
  void SetItems(std::vector<ShortString> items);
  const ShortString& text() const { return text_; }
  // Sets the text without raising OnChange (the old platform's combo boxes
  // reported only the user's changes).
  void SetText(std::string_view text);

  Handler OnChange;
  void UserSetText(std::string_view text);  // typed into the edit part
  void UserSelect(int index);               // picked from the list

 private:
  std::vector<ShortString> items_;
  ShortString text_;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& form, std::string name, Rect bounds, std::string_view caption);
  bool checked() const { return checked_; }
  void SetChecked(bool checked);
  // The user toggled the box: the state flips, then OnClick runs.
  void Click() override;

 private:
  bool checked_ = false;
};

class RadioGroup : public Control {
 public:
  RadioGroup(Form& form, std::string name, Rect bounds, std::string_view caption);
  const std::vector<ShortString>& items() const { return items_; }
  void SetItems(std::vector<ShortString> items);
  int item_index() const { return item_index_; }
  void SetItemIndex(int index);
  void UserSelect(int index);

 private:
  std::vector<ShortString> items_;
  int item_index_ = -1;
};

// A list of short strings, sorted (by CompareText: byte codes, a prefix
// first; equal items keep their order of arrival) or in the order added.
// Single selection: item_index() is -1 for none. Sized for 100,000 items:
// Add, Insert, Delete and Item are logarithmic or better.
class ListBox : public Control {
 public:
  ListBox(Form& form, std::string name, Rect bounds, bool sorted);
  ~ListBox() override;

  bool sorted() const { return sorted_; }
  // Pixels per line when shown; 0: as the font needs.
  int item_height = 0;

  int Count() const;
  // The item at index; raises "List index out of bounds" when there is none.
  ShortString Item(int index) const;
  // Adds text (at its sorted place, or at the end); returns its index.
  int Add(std::string_view text);
  // Adds text as Add does, without telling where. While the list is
  // updating and nothing is selected, a sorted list keeps such lines aside
  // and places them all in one pass (observers hear of them then, in one
  // change) before the list is next read, selected or changed otherwise, or
  // the update ends; Count() counts them at once.
  void AddBatched(std::string_view text);
  // Inserts text before index (index == Count() appends). Meant for unsorted
  // lists; in a sorted list the item still goes to its sorted place.
  void Insert(int index, std::string_view text);
  void Delete(int index);
  // Replaces the item in place (unsorted lists).
  void SetItem(int index, std::string_view text);
  void Clear();
  // The first index from the top whose item equals text without regard to
  // ASCII case; -1 when none.
  int IndexOfIgnoreCase(std::string_view text) const;

  int item_index() const { return item_index_; }
  // Selects index; an index outside the list clears the selection (as the
  // old platform's list did). Raises no event.
  void SetItemIndex(int index);
  // The user selected a line: selection, then OnClick.
  void UserSelect(int index);

  // Brackets a run of changes (calls nest). The list itself stays exact at
  // every moment; a renderer may show the lines added meanwhile in batches,
  // at the latest when messages next run and when the outermost EndUpdate
  // comes.
  void BeginUpdate();
  void EndUpdate();
  bool updating() const { return update_depth_ > 0; }
  // Places the lines that AddBatched kept aside. Reading the list does it
  // too; a renderer calls it before it shows the list.
  void PlaceBatched();

 private:
  struct Storage;
  void NotifyList(ListChange::Kind kind, int index, int count = 1);
  // Reading the list places the lines kept aside: they are part of its
  // value already, and placing them changes nothing a reader can see.
  void PlaceBatchedForRead() const { const_cast<ListBox*>(this)->PlaceBatched(); }

  bool sorted_;
  int item_index_ = -1;
  int update_depth_ = 0;
  std::unique_ptr<Storage> storage_;
};

class Notebook : public Control {
 public:
  Notebook(Form& form, std::string name, Rect bounds, std::vector<ShortString> pages);
  const std::vector<ShortString>& pages() const { return pages_; }
  int page_index() const { return page_index_; }
  void SetPageIndex(int index);

 private:
  std::vector<ShortString> pages_;
  int page_index_ = 0;
};

class Gauge : public Control {
 public:
  Gauge(Form& form, std::string name, Rect bounds);
  int min() const { return min_; }
  int max() const { return max_; }
  int progress() const { return progress_; }
  bool show_text() const { return show_text_; }
  void SetMax(int max);
  void SetMin(int min);
  // A position outside min..max is ignored.
  void SetProgress(int progress);
  void SetShowText(bool show);
  // Percentage text as the gauge shows it ("42%").
  std::string PercentText() const;

  std::string fore_color = "blue";
  std::string back_color = "red";

 private:
  int min_ = 0;
  int max_ = 100;
  int progress_ = 0;
  bool show_text_ = true;
};

class Image : public Control {
 public:
  Image(Form& form, std::string name, Rect bounds, std::string picture);
  const std::string& picture() const { return picture_; }
  void SetPicture(std::string picture);
  bool stretch = false;
  bool center = false;

 private:
  std::string picture_;
};

// A timer: while enabled, the message loop calls Tick() every interval ms.
class Timer : public Control {
 public:
  Timer(Form& form, std::string name, int interval_ms);
  int interval() const { return interval_; }
  void SetInterval(int interval_ms);
  bool enabled_timer() const { return enabled(); }

  Handler OnTimer;
  // One tick (does nothing while disabled).
  void Tick();

 private:
  int interval_;
};

class MenuItem : public Control {
 public:
  // parent: the menu or item it belongs to.
  MenuItem(Control& parent, std::string name, std::string_view caption,
           std::string_view shortcut = {});
  const std::string& shortcut() const { return shortcut_; }
  bool IsSeparator() const { return caption().view() == "-"; }
  const std::vector<MenuItem*>& items() const { return items_; }
  void AddItem(MenuItem* item) { items_.push_back(item); }

 private:
  std::string shortcut_;  // "Ctrl+Q", "Del"; empty: none
  std::vector<MenuItem*> items_;
};

class PopupMenu : public Control {
 public:
  PopupMenu(Form& form, std::string name);
  const std::vector<MenuItem*>& items() const { return items_; }
  void AddItem(MenuItem* item) { items_.push_back(item); }

  Handler OnPopup;
  // The menu is about to open (runs OnPopup); the renderer then shows it.
  void UserPopup();

 private:
  std::vector<MenuItem*> items_;
};

class MainMenu : public Control {
 public:
  MainMenu(Form& form, std::string name);
  const std::vector<MenuItem*>& items() const { return items_; }
  void AddItem(MenuItem* item) { items_.push_back(item); }

 private:
  std::vector<MenuItem*> items_;
};

// A top-level window. Created hidden; Show() makes it visible and brings it to
// the front; closing hides it (or ends the application for the main form).
class Form : public Control {
 public:
  enum class Border { kNone, kSingle, kSizeable, kDialog };
  enum class Placement { kDesigned, kScreenCenter };
  enum class CloseAction { kNone, kHide, kFree };

  Form(Application& app, std::string name, Rect bounds);

  Application& app() const { return app_; }
  const std::vector<Control*>& controls() const { return controls_; }
  void Register(Control* control) { controls_.push_back(control); }

  Border border = Border::kSingle;
  Placement placement = Placement::kDesigned;
  bool always_on_top = false;
  bool show_hint = true;
  bool client_size = true;   // bounds give the client area, not the outer frame
  bool key_preview = false;  // the form's OnKeyPress sees keys before its controls
  bool system_menu = true;
  bool minimize_button = false;
  MainMenu* main_menu = nullptr;

  void Show();
  void Hide();
  // Asks the form to close: OnClose may change the action (kNone refuses).
  // A RaisedError from OnClose is shown and keeps the form open.
  void Close();
  // Shows the form modally and returns its modal result (kMrCancel when it
  // was closed without one).
  int ShowModal();
  int modal_result() const { return modal_result_; }
  void SetModalResult(int result);
  bool modal() const { return modal_; }

  Control* focused() const { return focused_; }
  void SetFocus(Control* control);

  // The default (Enter) and cancel (Esc) buttons, or nullptr.
  Button* DefaultButton() const;
  Button* CancelButton() const;

  Handler OnShow;
  std::function<void(CloseAction& action)> OnClose;

  // The user moved the window (the position is the form's, not a control's).
  void UserMove(int left, int top);

 private:
  Application& app_;
  std::vector<Control*> controls_;
  Control* focused_ = nullptr;
  int modal_result_ = kMrNone;
  bool modal_ = false;
};

// The application: its title, its services and its main form. Owns the rule
// by which errors raised inside a user event are shown.
class Application {
 public:
  explicit Application(Services services) : services_(services) {}

  const ShortString& title() const { return title_; }
  void SetTitle(std::string_view title) { title_ = title; }
  Services& services() { return services_; }

  Form* main_form() const { return main_form_; }
  void SetMainForm(Form* form) { main_form_ = form; }
  bool terminated() const { return terminated_; }
  void Terminate();

  // A modal message box with the application's title as caption.
  int MessageBox(std::string_view text, MessageButtons buttons = MessageButtons::kOk,
                 MessageIcon icon = MessageIcon::kNone);
  void ShowMessage(std::string_view text) { MessageBox(text); }
  void ProcessMessages() { services_.loop.ProcessMessages(); }
  bool PassDue() { return services_.loop.PassDue(); }
  void SetCursor(Cursor cursor) { services_.loop.SetCursor(cursor); }

  // Runs one user event (a message of the message loop). A RaisedError that
  // leaves it ends the event and is shown in a message box. Window code that
  // runs another window's command calls the handler itself, not a user entry
  // point, so an error there ends the whole command, as on the old platform.
  void RunEvent(const Handler& handler);

 private:
  Services services_;
  ShortString title_;
  Form* main_form_ = nullptr;
  bool terminated_ = false;
};

}  // namespace ovelin::ui

#endif  // OVELIN_PLATFORM_UI_CONTROLS_H_
