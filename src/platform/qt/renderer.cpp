/*
 * Mirrors the ui model's forms and controls as Qt widgets and keeps the two in step both ways.
 * Render builds a View for every control of a form, creates its widget, moves it into its panel or
 * notebook page, builds the menus, connects the widgets' signals, applies every property, sets the
 * tab order and only then shows the window. Model changes come in through ControlChanged and
 * ListChanged and are written to the widgets by Apply; user input comes in through widget signals
 * and an application-wide event filter and is handed to the model. views_ maps controls to views
 * and controls_ maps widgets back to controls. A Syncing guard raises syncing_ while the renderer
 * writes to widgets, and the input handlers drop every signal that arrives meanwhile, so the
 * renderer's own updates never return to the model as user actions.
 */
#include "platform/qt/renderer.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <functional>

#include "platform/qt/list_view.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/widgets.h"
#include "platform/text.h"

namespace ovelin::qt {

using ui::Change;
using ui::ControlKind;

// Everything the renderer made for one model.
struct Renderer::View {
  // The model this view mirrors, set as soon as the view is made.
  ui::Control* control = nullptr;
  FormWindow* window = nullptr;  // a form's window
  QWidget* widget = nullptr;     // the control's widget (the window for a form)
  QWidget* container = nullptr;  // where contained controls go (form client area, panel)
  std::vector<QWidget*> pages;   // a notebook's pages
  QAction* action = nullptr;     // a menu item
  QMenu* menu = nullptr;         // a popup menu, or a menu item's submenu
  QMenuBar* menu_bar = nullptr;  // a main menu
  // A timer control's QTimer, parented to the form's window so that deleting the window frees it.
  QTimer* timer = nullptr;
  // A list box's item model, parented to its ListView; it batches lines, and it is flushed before
  // a row is selected.
  ListBoxModel* list_model = nullptr;
  // A radio group's buttons, each button's id being its item's index; ApplyRadioItems makes them
  // anew.
  QButtonGroup* radio_buttons = nullptr;
  // When the renderer last moved a form's window: the window system's late
  // reports of that move are not the user's.
  QElapsedTimer moved_by_model;
};

// Scope guard that raises syncing_ for its lifetime; guards nest because they count, and every
// user-input handler returns early while the count is above zero.
class Renderer::Syncing {
 public:
  explicit Syncing(Renderer& renderer) : renderer_(renderer) { ++renderer_.syncing_; }
  ~Syncing() { --renderer_.syncing_; }
  Syncing(const Syncing&) = delete;
  Syncing& operator=(const Syncing&) = delete;

 private:
  Renderer& renderer_;
};

namespace {

// How long after moving a window the renderer ignores reports of its
// position (the window system confirms moves late, and a stale confirmation
// must not pull a dragged window back).
constexpr qint64 kMoveSettleMs = 300;

// Unchecked downcast: each caller checks control.kind() before it picks T.
template <typename T>
T& As(ui::Control& control) {
  return static_cast<T&>(control);
}

// A hint as a tool tip: '\r' breaks lines; a text that Qt would take for
// markup is escaped so that it shows as written.
QString ToolTipText(std::string_view hint) {
  QString text = ToQString(hint);
  // CRLF is replaced first, so "a\r\nb" gives one line break rather than two; a lone '\r' then
  // becomes '\n' as well.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // A hint such as "<b>x</b>" would be drawn bold; escaping it and turning the breaks into <br>
  // inside a pre-spaced paragraph shows the text as typed, with its line breaks.
  if (Qt::mightBeRichText(text)) {
    text = QStringLiteral("<p style='white-space:pre'>") +
           text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
           QStringLiteral("</p>");
  }
  return text;
}

// A window caption: Qt would take "[*]" for its modified-document marker.
QString WindowTitle(std::string_view caption) {
  // Doubling the marker makes Qt show one literal "[*]".
  return ToQString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// Labels and panels show an '&' access letter as the old platform did: the
// '&' itself is not shown, "&&" shows one.
QString WithoutAccessMark(std::string_view caption) {
  const QString text = ToQString(caption);
  QString shown;
  shown.reserve(text.size());
  // Example: "&Save && Exit" becomes "Save & Exit"; a lone '&' at the end is dropped.
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
        shown += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

// Maps the old platform's font names: the Courier names to the system fixed-pitch font, "MS Sans
// Serif" and "System" to the application's families, any other name to a family of that name, and
// an empty name to Qt's default font.
QFont MakeFont(const ui::Font& font) {
  QFont made;
  if (EqualsIgnoreCase(font.name, "Courier New") || EqualsIgnoreCase(font.name, "Courier")) {
    made = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    made.setStyleHint(QFont::TypeWriter);
    made.setFixedPitch(true);
  } else if (EqualsIgnoreCase(font.name, "MS Sans Serif") ||
             EqualsIgnoreCase(font.name, "System")) {
    made.setFamilies(QApplication::font().families());
    made.setStyleHint(QFont::SansSerif);
  } else if (!font.name.empty()) {
    made.setFamily(ToQString(font.name));
    made.setStyleHint(QFont::SansSerif);
  }
  // A height of zero or below keeps the default size; only a positive height sets a pixel size.
  if (font.height > 0) made.setPixelSize(font.height);
  made.setBold(font.bold);
  return made;
}

// CustomizeWindowHint turns off the window system's default decorations, so a framed form gets
// only the buttons chosen here: close and system menu when system_menu is set, minimize and
// maximize when sizeable, otherwise minimize only when minimize_button is set.
Qt::WindowFlags FormFlags(const ui::Form& form) {
  Qt::WindowFlags flags = Qt::Window;
  if (form.border == ui::Form::Border::kNone) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (form.system_menu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.border == ui::Form::Border::kSizeable) {
      flags |= Qt::WindowMinMaxButtonsHint;
    } else if (form.minimize_button) {
      flags |= Qt::WindowMinimizeButtonHint;
    }
  }
  if (form.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

// Every button other than right and middle, including NoButton on mouse moves, reports as left.
ui::MouseButton ToMouseButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return ui::MouseButton::kRight;
    case Qt::MiddleButton:
      return ui::MouseButton::kMiddle;
    default:
      return ui::MouseButton::kLeft;
  }
}

// The character a key gives, as the old platform's key-press event saw it:
// printable characters of the code page, Enter (13) and Esc (27). 0 for the
// keys that give no character (and for Ctrl and Alt combinations).
char KeyChar(const QKeyEvent& event) {
  // A combination with Ctrl, Alt or Meta gives 0, so HandleKey leaves it to Qt and the menus'
  // short cuts.
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return 0;
  switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      break;
  }
  const QString text = event.text();
  // Only one character is taken, and not a control character or DEL.
  if (text.size() != 1 || text[0].unicode() < 0x20 || text[0].unicode() == 0x7f) return 0;
  const std::string bytes = FromQString(text);
  // FromQString turns the character into CP1252; a character that does not become exactly one byte
  // gives no key.
  if (bytes.size() != 1) return 0;
  if (bytes[0] == '?' && text[0] != QLatin1Char('?')) return 0;  // not in the code page
  return bytes[0];
}

// Controls whose left click the renderer makes from a press and a release;
// the others report clicks through their widget's own signals.
bool ClickedByRelease(ControlKind kind) {
  switch (kind) {
    case ControlKind::kForm:
    case ControlKind::kLabel:
    case ControlKind::kImage:
    case ControlKind::kPanel:
    case ControlKind::kGauge:
      return true;
    default:
      return false;
  }
}

// Only these kinds get a focus policy and a place in the tab chain that SetTabOrder builds.
bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton:
    case ControlKind::kEdit:
    case ControlKind::kComboBox:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioGroup:
    case ControlKind::kListBox:
      return true;
    default:
      return false;
  }
}

QString GaugeStyle(const ui::Gauge& gauge) {
  // The colors come from the model's strings as QColor parses them; an empty or unparsable one
  // gives blue for the bar and red for its background.
  QColor fore(ToQString(gauge.fore_color));
  QColor back(ToQString(gauge.back_color));
  if (!fore.isValid()) fore = Qt::blue;
  if (!back.isValid()) back = Qt::red;
  return QStringLiteral(
             "QProgressBar { background-color: %1; border: 1px solid gray; text-align: center; }"
             " QProgressBar::chunk { background-color: %2; }")
      .arg(back.name(), fore.name());
}

}  // namespace

// ---- Lifetime -----------------------------------------------------------------

Renderer::Renderer() {
  // A QApplication must exist before the renderer; the filter on qApp lets eventFilter see each
  // object's key, mouse, context menu and quit events before the object itself does.
  assert(qApp != nullptr);
  qApp->installEventFilter(this);
  // Every focus change, the user's or the renderer's own, reaches UserFocusChanged, which drops
  // those made while syncing.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { UserFocusChanged(now); });
}

Renderer::~Renderer() {
  // syncing_ is raised and never lowered again, so any signal sent while the widgets are torn down
  // is dropped.
  ++syncing_;
  if (qApp != nullptr) {
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
  }
  // The observers are detached first, so the model no longer calls into a renderer being
  // destroyed; only controls this renderer observes are detached.
  for (ui::Form* form : forms_) {
    form->SetObserver(nullptr);
    for (ui::Control* control : form->controls()) {
      if (control->observer() == this) control->SetObserver(nullptr);
    }
  }
  // Deleting a form's window deletes everything parented to it: its widgets, timers, menus and
  // actions. The View records themselves are owned by views_.
  for (ui::Form* form : forms_) delete Find(*form)->window;
}

// nullptr for a control never rendered, such as an item of a form not yet shown.
Renderer::View* Renderer::Find(const ui::Control& control) const {
  const auto it = views_.find(&control);
  return it == views_.end() ? nullptr : it->second.get();
}

// Besides each control's widget this maps the form's client area and each list's viewport, whose
// events the widget itself does not get.
ui::Control* Renderer::ControlOf(const QObject* object) const {
  const auto it = controls_.find(object);
  return it == controls_.end() ? nullptr : it->second;
}

// Each accessor returns nullptr when the control has no view, or when its view has no object of
// that kind.
QWidget* Renderer::Window(const ui::Form& form) const {
  const View* view = Find(form);
  return view == nullptr ? nullptr : view->window;
}

QWidget* Renderer::Widget(const ui::Control& control) const {
  const View* view = Find(control);
  return view == nullptr ? nullptr : view->widget;
}

QAction* Renderer::Action(const ui::MenuItem& item) const {
  const View* view = Find(item);
  return view == nullptr ? nullptr : view->action;
}

QMenu* Renderer::Menu(const ui::PopupMenu& menu) const {
  const View* view = Find(menu);
  return view == nullptr ? nullptr : view->menu;
}

QMenuBar* Renderer::MenuBar(const ui::MainMenu& menu) const {
  const View* view = Find(menu);
  return view == nullptr ? nullptr : view->menu_bar;
}

QTimer* Renderer::TimerOf(const ui::Timer& timer) const {
  const View* view = Find(timer);
  return view == nullptr ? nullptr : view->timer;
}

ListBoxModel* Renderer::ListModel(const ui::ListBox& list) const {
  const View* view = Find(list);
  return view == nullptr ? nullptr : view->list_model;
}

// ---- Building -----------------------------------------------------------------

void Renderer::Render(ui::Form& form) {
  // Rendering a form a second time does nothing.
  if (Find(form) != nullptr) return;
  // The signals that building sends (texts set, tabs added, selections made) are dropped rather
  // than reported to the model.
  Syncing syncing(*this);

  auto* window = new FormWindow(form);
  auto& form_view = *views_.emplace(&form, std::make_unique<View>()).first->second;
  form_view.control = &form;
  form_view.window = window;
  form_view.widget = window;
  form_view.container = window->client();
  // The window and its client area both map to the form, so events on either are the form's.
  controls_[window] = &form;
  controls_[window->client()] = &form;
  window->client()->setAttribute(Qt::WA_NoMousePropagation);
  // Mouse tracking makes MouseMove arrive without a button held.
  window->client()->setMouseTracking(true);

  // Every view exists before any is placed: a control may come before its panel or notebook in the
  // list, and PlaceInContainer looks up the parent's view.
  for (ui::Control* control : form.controls()) {
    auto& view = *views_.emplace(control, std::make_unique<View>()).first->second;
    view.control = control;
    CreateWidget(view, *window);
  }
  for (ui::Control* control : form.controls()) PlaceInContainer(*Find(*control));
  // Menus are built after all views exist, since each item needs its own view; input is connected
  // afterwards because a menu item's action exists only once BuildMenus made it.
  BuildMenus(form, *window);
  for (ui::Control* control : form.controls()) ConnectUserInput(*Find(*control));

  // The form's properties come first; its visibility is left out of ApplyAll and is applied last,
  // so the window appears only once every control is set.
  ApplyAll(form_view);
  for (ui::Control* control : form.controls()) ApplyAll(*Find(*control));
  // Bevels are frames drawn behind the controls they surround.
  for (ui::Control* control : form.controls()) {
    // lower() puts a bevel beneath every sibling in the stacking order.
    if (control->kind() == ControlKind::kBevel) Find(*control)->widget->lower();
  }
  SetTabOrder(form);

  // The callbacks look the view up on each call rather than keeping a pointer to it.
  window->on_moved = [this, &form] { UserMovedWindow(*Find(form)); };
  window->on_resized = [this, &form] { UserResizedWindow(*Find(form)); };
  form.SetObserver(this);
  for (ui::Control* control : form.controls()) control->SetObserver(this);
  forms_.push_back(&form);

  // The form's window is shown, if the form is visible, only after the observers are attached.
  Apply(form_view, Change::kVisible);
}

void Renderer::CreateWidget(View& view, FormWindow& window) {
  ui::Control& control = *view.control;
  // Every widget starts in the client area; PlaceInContainer moves the contained ones later.
  QWidget* parent = window.client();
  switch (control.kind()) {
    case ControlKind::kButton: {
      auto* button = new QPushButton(parent);
      // No button takes Enter on focus by itself; HandleKey decides which button Enter presses,
      // and only the kDefault role is drawn as the default.
      button->setAutoDefault(false);
      button->setDefault(As<ui::Button>(control).role() == ui::Button::Role::kDefault);
      button->setMouseTracking(true);
      view.widget = button;
      break;
    }
    case ControlKind::kLabel: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      view.widget = label;
      break;
    }
    case ControlKind::kBevel: {
      auto* bevel = new QFrame(parent);
      bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
      // The frame lets the mouse through to the controls it surrounds.
      bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
      view.widget = bevel;
      break;
    }
    case ControlKind::kPanel: {
      auto& panel = As<ui::Panel>(control);
      auto* widget = new PanelWidget(parent);
      using Style = ui::Panel::BevelStyle;
      const Style outer = panel.bevel_outer;
      const Style inner = panel.bevel_inner;
      // Example: outer raised and inner lowered give two lines drawn raised (the outer style
      // wins); both kNone give no frame, and the line width is then 1 only to stay positive.
      const int lines = (outer != Style::kNone ? 1 : 0) + (inner != Style::kNone ? 1 : 0);
      const Style shown = outer != Style::kNone ? outer : inner;
      widget->setFrameStyle(lines == 0
                                ? QFrame::NoFrame
                                : QFrame::Panel |
                                      (shown == Style::kLowered ? QFrame::Sunken : QFrame::Raised));
      widget->setLineWidth(qMax(lines, 1));
      view.widget = widget;
      // A panel holds the controls placed in it.
      view.container = widget;
      break;
    }
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(parent);
      // A typed text can never exceed what a ShortString holds.
      edit->setMaxLength(static_cast<int>(ShortString::kMaxLength));
      view.widget = edit;
      break;
    }
    case ControlKind::kComboBox: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      // The old combo boxes neither completed typed text nor kept it as an item.
      combo->setCompleter(nullptr);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->lineEdit()->setMaxLength(static_cast<int>(ShortString::kMaxLength));
      view.widget = combo;
      break;
    }
    case ControlKind::kCheckBox:
      view.widget = new QCheckBox(parent);
      break;
    case ControlKind::kRadioGroup: {
      auto* group = new QGroupBox(parent);
      // The layout belongs to the group box; ApplyRadioItems fills it with buttons.
      new QVBoxLayout(group);
      view.radio_buttons = new QButtonGroup(group);
      view.widget = group;
      break;
    }
    case ControlKind::kListBox: {
      auto* list_view = new ListView(parent);
      view.list_model = new ListBoxModel(As<ui::ListBox>(control), list_view);
      // Runs after the model flushed a batch of lines; it finds the view again and does nothing
      // when the control has none.
      view.list_model->on_flushed = [this, &control, list_view] {
        Syncing syncing(*this);
        View* current = Find(control);
        if (current == nullptr) return;
        // The selection moves to where its line went; the view stays where
        // the user left it, as it does when lines come one by one.
        const bool auto_scroll = list_view->hasAutoScroll();
        list_view->setAutoScroll(false);
        ApplyListSelection(*current);
        list_view->setAutoScroll(auto_scroll);
      };
      list_view->setModel(view.list_model);
      list_view->setUniformItemSizes(true);
      list_view->setSelectionMode(QAbstractItemView::SingleSelection);
      list_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
      list_view->setTextElideMode(Qt::ElideNone);
      list_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      // A scroll area's mouse events go to its viewport, not to the list view, so the viewport
      // maps to the list as well.
      controls_[list_view->viewport()] = &control;
      list_view->viewport()->setAttribute(Qt::WA_NoMousePropagation);
      view.widget = list_view;
      break;
    }
    case ControlKind::kNotebook: {
      auto& notebook = As<ui::Notebook>(control);
      auto* tabs = new QTabWidget(parent);
      for (const ShortString& page : notebook.pages()) {
        // A page has no parent until addTab takes it into the tab widget.
        auto* page_widget = new QWidget;
        tabs->addTab(page_widget, ToQString(page.view()));
        view.pages.push_back(page_widget);
      }
      view.widget = tabs;
      break;
    }
    case ControlKind::kGauge: {
      auto* bar = new QProgressBar(parent);
      bar->setAlignment(Qt::AlignCenter);
      view.widget = bar;
      break;
    }
    case ControlKind::kImage: {
      auto* picture = new PictureWidget(As<ui::Image>(control), parent);
      picture->setMouseTracking(true);
      view.widget = picture;
      break;
    }
    case ControlKind::kTimer:
      // A timer has no widget, so it has no entry in controls_.
      view.timer = new QTimer(&window);
      break;
    case ControlKind::kMenuItem:
    case ControlKind::kPopupMenu:
    case ControlKind::kMainMenu:
    case ControlKind::kForm:
      break;  // menus are built from their menus' item lists
  }
  // Every control with a widget is mapped, so the event filter can tell whose event it sees.
  if (view.widget != nullptr) {
    controls_[view.widget] = &control;
    // Each control takes its own mouse events, as the old controls did; none
    // passes them on to the control beneath.
    view.widget->setAttribute(Qt::WA_NoMousePropagation);
  }
}

// Moves a widget from the client area into its parent control's container: a panel, or a
// notebook's page chosen by control.page().
void Renderer::PlaceInContainer(View& view) {
  if (view.widget == nullptr) return;
  ui::Control& control = *view.control;
  const ui::Control* parent = control.parent();
  // A control with no parent, or whose parent is the form, stays where CreateWidget put it.
  if (parent == nullptr || parent == &control.form()) return;  // already in the client area
  View* container = Find(*parent);
  if (container == nullptr) return;
  QWidget* target = container->container;
  if (!container->pages.empty()) {
    // The page is clamped: page 5 of a three-page notebook goes to the last page, index 2, and a
    // negative page to the first.
    const int page = std::clamp(control.page(), 0, static_cast<int>(container->pages.size()) - 1);
    target = container->pages[static_cast<std::size_t>(page)];
  }
  // A parent with neither container nor pages, such as a button, leaves the widget in the client
  // area.
  if (target != nullptr) view.widget->setParent(target);
}

// Only the main menu the form names is attached to the window; any other main menu keeps a hidden
// bar.
void Renderer::BuildMenus(ui::Form& form, FormWindow& window) {
  for (ui::Control* control : form.controls()) {
    View& view = *Find(*control);
    if (control->kind() == ControlKind::kMainMenu) {
      view.menu_bar = new QMenuBar(&window);
      BuildMenuItems(view.menu_bar, As<ui::MainMenu>(*control).items(), window);
      if (form.main_menu == control) {
        window.SetMenuBar(view.menu_bar);
      } else {
        view.menu_bar->hide();
      }
    } else if (control->kind() == ControlKind::kPopupMenu) {
      view.menu = new QMenu(&window);
      BuildMenuItems(view.menu, As<ui::PopupMenu>(*control).items(), window);
    }
  }
}

// Walks the item tree: an item with subitems gets its own QMenu, whose action opens it, and
// recurses; a leaf gets a plain QAction.
void Renderer::BuildMenuItems(QWidget* menu, const std::vector<ui::MenuItem*>& items,
                              QWidget& window) {
  for (ui::MenuItem* item : items) {
    View* view = Find(*item);
    if (view == nullptr) continue;  // an item of another form
    if (!item->items().empty()) {
      view->menu = new QMenu(&window);
      view->action = view->menu->menuAction();
      BuildMenuItems(view->menu, item->items(), window);
    } else {
      view->action = new QAction(&window);
      // The window holds the item too, so that its short cut works while
      // the window is active and the menu is closed.
      window.addAction(view->action);
    }
    menu->addAction(view->action);
  }
}

// Builds the tab chain depth first: within one container the children go by tab_order, stable so
// equal orders keep their list order, and a panel's or notebook's children follow it directly.
void Renderer::SetTabOrder(ui::Form& form) {
  std::vector<QWidget*> chain;
  std::function<void(const ui::Control*)> visit = [&](const ui::Control* container) {
    std::vector<ui::Control*> children;
    for (ui::Control* control : form.controls()) {
      // Controls whose parent is the form count as top level, as do controls without a parent.
      const ui::Control* parent = control->parent() == &form ? nullptr : control->parent();
      if (parent == container) children.push_back(control);
    }
    std::stable_sort(
        children.begin(), children.end(),
        [](const ui::Control* a, const ui::Control* b) { return a->tab_order() < b->tab_order(); });
    for (ui::Control* child : children) {
      QWidget* widget = Widget(*child);
      if (widget == nullptr) continue;
      if (TakesFocus(child->kind())) {
        // A control without tab_stop can still take the focus by a click, but Tab passes it by.
        widget->setFocusPolicy(child->tab_stop() ? Qt::StrongFocus : Qt::ClickFocus);
        chain.push_back(widget);
      }
      // Containers are walked even though they take no focus themselves.
      if (child->kind() == ControlKind::kPanel || child->kind() == ControlKind::kNotebook) {
        visit(child);
      }
    }
  };
  visit(nullptr);
  // Consecutive pairs: A then B, B then C make the chain A, B, C.
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---- From the user to the model -------------------------------------------

void Renderer::ConnectUserInput(View& view) {
  ui::Control& control = *view.control;
  switch (control.kind()) {
    case ControlKind::kButton:
      // Each handler below checks syncing_, so it reports only changes the user made.
      connect(static_cast<QPushButton*>(view.widget), &QPushButton::clicked, this,
              [this, &control, widget = view.widget] {
                // A press that dragged the window is no click.
                if (dragged_ == widget) {
                  dragged_ = nullptr;
                  return;
                }
                if (syncing_ == 0) control.Click();
              });
      break;
    case ControlKind::kEdit: {
      auto& edit = As<ui::Edit>(control);
      auto* line = static_cast<QLineEdit*>(view.widget);
      // textEdited comes only from typing, never from setText.
      connect(line, &QLineEdit::textEdited, this, [this, &edit, line](const QString& text) {
        if (syncing_ > 0) return;
        // The model may keep another text than the one typed; the widget is set back to the
        // model's text under a guard.
        edit.UserSetText(FromQString(text));
        // Characters the code page cannot hold came back as '?'.
        Syncing syncing(*this);
        if (line->text() != ToQString(edit.text().view())) {
          line->setText(ToQString(edit.text().view()));
        }
      });
      break;
    }
    case ControlKind::kComboBox: {
      auto& combo = As<ui::ComboBox>(control);
      auto* box = static_cast<QComboBox*>(view.widget);
      connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, &combo](const QString& text) {
        if (syncing_ == 0) combo.UserSetText(FromQString(text));
      });
      // activated comes only when the user picks an item.
      connect(box, &QComboBox::activated, this, [this, &combo](int index) {
        if (syncing_ == 0) combo.UserSelect(index);
      });
      break;
    }
    case ControlKind::kCheckBox: {
      auto& check = As<ui::CheckBox>(control);
      auto* box = static_cast<QCheckBox*>(view.widget);
      // The model decides the state; setting the box to check.checked() undoes a toggle that the
      // model did not take.
      connect(box, &QCheckBox::clicked, this, [this, &check, box] {
        if (syncing_ > 0) return;
        check.Click();
        Syncing syncing(*this);
        box->setChecked(check.checked());
      });
      break;
    }
    case ControlKind::kRadioGroup: {
      auto& group = As<ui::RadioGroup>(control);
      connect(view.radio_buttons, &QButtonGroup::idClicked, this, [this, &group](int id) {
        if (syncing_ > 0) return;
        group.UserSelect(id);
        // The buttons are set back to the model's choice, whatever it chose.
        if (View* current = Find(group)) ApplyRadioIndex(*current);
      });
      break;
    }
    case ControlKind::kListBox: {
      auto& list = As<ui::ListBox>(control);
      auto* list_view = static_cast<ListView*>(view.widget);
      connect(list_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              [this, &list, list_view] {
                if (syncing_ > 0) return;
                const QModelIndexList rows = list_view->selectionModel()->selectedRows();
                // -1 when nothing is selected; the model hears only of a row that differs from its
                // own.
                const int row = rows.isEmpty() ? -1 : rows.first().row();
                if (row >= 0 && row != list.item_index()) list.UserSelect(row);
                // The old lists kept their line when the user clicked below
                // the last one: the model's selection stands.
                Syncing syncing(*this);
                // The model's selection is then imposed on the view, undoing any change the model
                // did not take.
                if (View* current = Find(list)) ApplyListSelection(*current);
              });
      // A press on the line already selected is a click as well (a press that
      // changes the selection was reported by the selection change).
      connect(list_view, &QAbstractItemView::pressed, this,
              [this, &list](const QModelIndex& index) {
                // list_press_row_ was set in HandleMouse on the same press, before the view
                // emitted pressed; resetting it keeps a stale row from counting on the next press.
                const int before = list_press_row_;
                list_press_row_ = kNoPress;
                if (syncing_ > 0 || !index.isValid()) return;
                // A press counts as a click only when the pressed row was already selected before
                // the press and still is.
                if (index.row() == before && index.row() == list.item_index()) {
                  list.UserSelect(index.row());
                }
              });
      list_view->on_double_click = [this, &list] {
        if (syncing_ == 0) list.DoubleClick();
      };
      break;
    }
    case ControlKind::kNotebook: {
      auto& notebook = As<ui::Notebook>(control);
      connect(static_cast<QTabWidget*>(view.widget), &QTabWidget::currentChanged, this,
              [this, &notebook](int index) {
                if (syncing_ == 0) notebook.SetPageIndex(index);
              });
      break;
    }
    case ControlKind::kTimer: {
      auto& timer = As<ui::Timer>(control);
      connect(view.timer, &QTimer::timeout, this, [&timer] { timer.Tick(); });
      break;
    }
    case ControlKind::kMenuItem:
      // Only leaf items report triggers; an item with a submenu only opens it.
      if (view.action != nullptr && view.menu == nullptr) {
        connect(view.action, &QAction::triggered, this, [this, &control] {
          if (syncing_ == 0) control.Click();
        });
      }
      break;
    default:
      break;
  }
}

// Returning true keeps the event from its object.
bool Renderer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return HandleKey(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return HandleMouse(watched, event);
    case QEvent::ContextMenu: {
      // A control with a popup menu opens it when the right button goes up
      // (HandleMouse); the widget's own context menu must not open instead.
      const ui::Control* control = ControlOf(watched);
      // Only controls with a popup menu have their context menu event eaten.
      return control != nullptr && control->popup_menu() != nullptr;
    }
    case QEvent::Quit:
      // Only a quit request sent to the application object is taken.
      return watched == qApp && HandleQuitRequest();
    default:
      return false;
  }
}

bool Renderer::HandleQuitRequest() {
  // The application is reached through the first rendered form; with no forms or no main form Qt
  // handles the request as usual.
  ui::Form* main_form = forms_.empty() ? nullptr : forms_.front()->app().main_form();
  if (main_form == nullptr) return false;
  // Qt would answer by asking each visible window to close and give up at
  // the first that refuses; a form's window never closes (the form hides or
  // refuses), so the program would stay with its windows hidden one by one.
  // A request to end the program is the main form's close instead, which
  // saves what it saves and ends the program, or keeps it when it must.
  if (!main_form->app().terminated()) main_form->Close();
  // With a main form the request is always taken, so Qt's own quit handling never runs.
  return true;
}

bool Renderer::HandleKey(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A key travels up from the focused widget to its parents; it is the
  // focused control's key only once.
  QWidget* focus = QApplication::focusWidget();
  // With a focused widget only the event at that widget counts; with none, only one that reaches a
  // form's window.
  if (focus != nullptr ? widget != focus : dynamic_cast<FormWindow*>(widget) == nullptr) {
    return false;
  }
  ui::Control* control = nullptr;
  // Walks up to the nearest widget that maps to a control, stopping at a menu bar or at a
  // top-level window that is not a control's.
  for (QWidget* w = widget; w != nullptr && control == nullptr; w = w->parentWidget()) {
    if (qobject_cast<QMenuBar*>(w) != nullptr) return false;  // keys that walk the menus
    control = ControlOf(w);
    if (control == nullptr && w->isWindow()) return false;  // a menu, a dialog: not ours
  }
  if (control == nullptr) return false;
  const char key = KeyChar(*static_cast<QKeyEvent*>(event));
  // Keys that give no character go on to Qt.
  if (key == 0) return false;

  // For a key on the form itself the form is the control.
  ui::Form& form = control->kind() == ControlKind::kForm ? As<ui::Form>(*control) : control->form();
  // Enter and Esc press the window's buttons before any control sees them:
  // Enter the focused button, or else the default one; Esc the cancel one.
  if (key == '\r' || key == '\x1b') {
    ui::Button* button = nullptr;
    if (key == '\x1b') {
      // Esc presses the form's cancel button; Enter a focused button, else the form's default one.
      button = form.CancelButton();
    } else if (control->kind() == ControlKind::kButton) {
      button = &As<ui::Button>(*control);
    } else {
      button = form.DefaultButton();
    }
    QWidget* button_widget = button == nullptr ? nullptr : Widget(*button);
    // A hidden or disabled button takes no key; the key then goes to the control's KeyPress.
    if (button_widget != nullptr && button_widget->isVisible() && button_widget->isEnabled()) {
      button->Click();
      return true;
    }
  }
  // KeyPress returns the key as it left it; 0 eats the event, anything else lets Qt deliver the
  // original key.
  return control->KeyPress(key) == 0;
}

// Reports mouse events to the control in its widget's coordinates and makes clicks, drags and
// popups from them.
bool Renderer::HandleMouse(QObject* watched, QEvent* event) {
  ui::Control* control = ControlOf(watched);
  if (control == nullptr || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // A control in a disabled container takes no mouse input either.
  if (!widget->isEnabled()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  const QPoint pos = mouse->position().toPoint();
  const ui::MouseButton button = ToMouseButton(mouse->button());
  const bool is_list = control->kind() == ControlKind::kListBox;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        // The left press is recorded for the release: which widget, and where on the screen, to
        // tell a click from a drag.
        pressed_ = widget;
        press_global_ = mouse->globalPosition().toPoint();
        dragged_ = nullptr;
      }
      if (is_list) {
        // The row selected before a left press, which the list's pressed handler compares with the
        // row pressed; other buttons record no press.
        list_press_row_ =
            mouse->button() == Qt::LeftButton ? As<ui::ListBox>(*control).item_index() : kNoPress;
      }
      control->MouseDown(button, pos.x(), pos.y());
      // The old lists did not move their selection on a right click.
      return is_list && mouse->button() != Qt::LeftButton;
    case QEvent::MouseButtonDblClick:
      // The second press of a double click is a press as well.
      if (mouse->button() == Qt::LeftButton) pressed_ = widget;
      control->MouseDown(button, pos.x(), pos.y());
      // Lists report double clicks through their own on_double_click; other widget kinds get none
      // from here.
      if (mouse->button() == Qt::LeftButton && ClickedByRelease(control->kind())) {
        control->DoubleClick();
      }
      return is_list && mouse->button() != Qt::LeftButton;
    case QEvent::MouseMove:
      control->MouseMove(pos.x(), pos.y());
      return false;
    case QEvent::MouseButtonRelease: {
      control->MouseUp(button, pos.x(), pos.y());
      const bool inside = widget->rect().contains(pos);
      if (mouse->button() == Qt::LeftButton) {
        // The toolbar is moved by dragging its pictures and buttons; a
        // release after such a drag must not also run their commands.
        const bool moved = (mouse->globalPosition().toPoint() - press_global_).manhattanLength() >=
                           QApplication::startDragDistance();
        if (moved && pressed_ == widget) dragged_ = widget;
        // A click needs the press and the release on the same widget and the release inside it.
        const bool clicked = pressed_ == widget && inside && !moved;
        pressed_ = nullptr;
        if (clicked && ClickedByRelease(control->kind())) control->Click();
        return false;
      }
      // A right release inside a control with a popup menu opens the menu and is eaten.
      if (mouse->button() == Qt::RightButton && inside && control->popup_menu() != nullptr) {
        ShowPopup(*control, mouse->globalPosition().toPoint());
        return true;
      }
      // Lists eat their other releases, as they ate the presses.
      return is_list;
    }
    default:
      return false;
  }
}

void Renderer::ShowPopup(ui::Control& control, const QPoint& global_pos) {
  ui::PopupMenu* popup = control.popup_menu();
  // The model hears of the popup first; then the menu, if it was built, opens at the pointer's
  // screen position.
  popup->UserPopup();
  if (QMenu* menu = Menu(*popup)) menu->popup(global_pos);
}

void Renderer::UserFocusChanged(QWidget* now) {
  // Focus set by the renderer is not the user's and is not reported back.
  if (syncing_ > 0 || now == nullptr) return;
  // Walks up to the first widget that maps to a control, within the same window; a focused form is
  // not reported.
  for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
    ui::Control* control = ControlOf(w);
    if (control != nullptr) {
      if (control->kind() != ControlKind::kForm) control->form().SetFocus(control);
      return;
    }
    if (w->isWindow()) return;
  }
}

void Renderer::UserMovedWindow(View& view) {
  if (syncing_ > 0 || !view.window->isVisible()) return;
  // Example: the renderer moves the window at t=0; a report at 120 ms is ignored, a report at 400
  // ms is the user's drag.
  if (view.moved_by_model.isValid() && view.moved_by_model.elapsed() < kMoveSettleMs) return;
  const QPoint pos = view.window->pos();
  As<ui::Form>(*view.control).UserMove(pos.x(), pos.y());
}

void Renderer::UserResizedWindow(View& view) {
  auto& form = As<ui::Form>(*view.control);
  // Only sizeable forms take the user's size.
  if (syncing_ > 0 || !view.window->isVisible() || form.border != ui::Form::Border::kSizeable) {
    return;
  }
  QSize size = view.window->size();
  // With client_size the model's height is the client area's, so the menu bar's height is taken
  // off; otherwise the model keeps the outer frame's size. The position stays as the model has it.
  if (form.client_size) {
    size.rheight() -= view.window->MenuHeight();
  } else {
    size = view.window->frameGeometry().size();
  }
  form.SetBounds({form.left(), form.top(), size.width(), size.height()});
}

// ---- From the model to the widgets ----------------------------------------

void Renderer::ControlChanged(ui::Control& control, Change change) {
  View* view = Find(control);
  if (view == nullptr) return;
  // The widgets' signals sent by this update are dropped, so the change does not come back.
  Syncing syncing(*this);
  Apply(*view, change);
}

void Renderer::ListChanged(ui::ListBox& list, const ui::ListChange& change) {
  View* view = Find(list);
  if (view == nullptr || view->list_model == nullptr) return;
  Syncing syncing(*this);
  // The view moves its selection on its own when the selected line goes;
  // the list's selection is the one that counts (a batch of added lines
  // puts it back when it is told).
  if (view->list_model->Apply(change)) ApplyListSelection(*view);
}

void Renderer::ApplyAll(View& view) {
  if (view.control->kind() == ControlKind::kForm) {
    // A form's style comes first, since it sets the window flags and the bounds; visibility is
    // left to the end of Render.
    for (Change change : {Change::kStyle, Change::kFont, Change::kCaption, Change::kHint,
                          Change::kEnabled, Change::kBounds}) {
      Apply(view, change);
    }
    return;
  }
  // Items come before the item index, so the index names a line that exists; visibility comes
  // last, after the widget has its size.
  for (Change change :
       {Change::kFont, Change::kCaption, Change::kText, Change::kItems, Change::kItemIndex,
        Change::kChecked, Change::kPicture, Change::kGaugeRange, Change::kReadOnly, Change::kHint,
        Change::kEnabled, Change::kPageIndex, Change::kTimer, Change::kBounds, Change::kVisible}) {
    Apply(view, change);
  }
}

void Renderer::Apply(View& view, Change change) {
  ui::Control& control = *view.control;
  const ControlKind kind = control.kind();
  // A menu item is refreshed whole on any change.
  if (kind == ControlKind::kMenuItem) {
    if (view.action != nullptr) ApplyMenuItem(view);
    return;
  }
  switch (change) {
    case Change::kCaption:
      ApplyCaption(view);
      break;
    case Change::kText:
      if (kind == ControlKind::kEdit) {
        auto* line = static_cast<QLineEdit*>(view.widget);
        const QString text = ToQString(As<ui::Edit>(control).text().view());
        // The text is set only when it differs, so a text equal to what the user typed keeps the
        // cursor where it was.
        if (line->text() != text) line->setText(text);
      } else if (kind == ControlKind::kComboBox) {
        auto* box = static_cast<QComboBox*>(view.widget);
        const QString text = ToQString(As<ui::ComboBox>(control).text().view());
        if (box->currentText() != text) box->setEditText(text);
      }
      break;
    case Change::kEnabled:
      if (view.widget != nullptr) view.widget->setEnabled(control.enabled());
      // A timer's enabled state starts or stops it.
      if (kind == ControlKind::kTimer) ApplyTimer(view);
      break;
    case Change::kVisible:
      if (kind == ControlKind::kForm) {
        ApplyFormVisible(view);
      } else if (view.widget != nullptr) {
        view.widget->setVisible(control.visible());
      }
      break;
    case Change::kBounds:
      ApplyBounds(view);
      break;
    case Change::kHint:
      ApplyHint(view);
      break;
    case Change::kFont:
      ApplyFont(view);
      break;
    case Change::kPicture:
      if (kind == ControlKind::kButton) {
        auto* button = static_cast<QPushButton*>(view.widget);
        const std::string& picture = As<ui::Button>(control).picture();
        button->setIcon(PictureIcon(picture));
        const QSize natural = PictureSize(picture);
        // The icon shows at the picture's own size when that size is known.
        if (natural.isValid()) button->setIconSize(natural);
      } else if (kind == ControlKind::kImage) {
        view.widget->update();
      }
      break;
    case Change::kChecked:
      if (kind == ControlKind::kCheckBox) {
        static_cast<QCheckBox*>(view.widget)->setChecked(As<ui::CheckBox>(control).checked());
      }
      break;
    case Change::kItems:
      if (kind == ControlKind::kComboBox) {
        auto& combo = As<ui::ComboBox>(control);
        auto* box = static_cast<QComboBox*>(view.widget);
        // The list is made anew, and the edit text is set back after it, since clearing and adding
        // items change it.
        box->clear();
        for (const ShortString& item : combo.items()) box->addItem(ToQString(item.view()));
        box->setEditText(ToQString(combo.text().view()));
      } else if (kind == ControlKind::kRadioGroup) {
        ApplyRadioItems(view);
      }
      break;
    case Change::kItemIndex:
      if (kind == ControlKind::kListBox) {
        ApplyListSelection(view);
        const int row = As<ui::ListBox>(control).item_index();
        if (row >= 0) {
          // The selected line is scrolled into view.
          static_cast<QListView*>(view.widget)->scrollTo(view.list_model->index(row));
        }
      } else if (kind == ControlKind::kRadioGroup) {
        ApplyRadioIndex(view);
      }
      break;
    case Change::kGaugeRange:
    case Change::kGaugeProgress:
    case Change::kGaugeShowText:
      if (kind == ControlKind::kGauge) {
        auto& gauge = As<ui::Gauge>(control);
        auto* bar = static_cast<QProgressBar*>(view.widget);
        // An empty range would turn the bar into a busy indicator.
        if (gauge.max() > gauge.min()) {
          bar->setRange(gauge.min(), gauge.max());
          bar->setValue(gauge.progress());
        } else {
          bar->setRange(0, 1);
          bar->setValue(0);
        }
        bar->setTextVisible(gauge.show_text());
        bar->setFormat(ToQString(gauge.PercentText()));
        bar->setStyleSheet(GaugeStyle(gauge));
      }
      break;
    case Change::kReadOnly:
      if (kind == ControlKind::kEdit) {
        static_cast<QLineEdit*>(view.widget)->setReadOnly(As<ui::Edit>(control).read_only());
      }
      break;
    case Change::kTimer:
      if (kind == ControlKind::kTimer) ApplyTimer(view);
      break;
    case Change::kPageIndex:
      if (kind == ControlKind::kNotebook) {
        static_cast<QTabWidget*>(view.widget)
            ->setCurrentIndex(As<ui::Notebook>(control).page_index());
      }
      break;
    case Change::kBringToFront:
      if (kind == ControlKind::kForm && control.visible()) {
        FormWindow* window = view.window;
        // A minimized window is restored before it is raised and activated.
        if (window->isMinimized()) window->showNormal();
        window->raise();
        window->activateWindow();
      }
      break;
    case Change::kFocus:
      if (kind == ControlKind::kForm) {
        const ui::Control* focused = As<ui::Form>(control).focused();
        if (QWidget* widget = focused == nullptr ? nullptr : Widget(*focused)) {
          widget->setFocus(Qt::OtherFocusReason);
        }
      }
      break;
    case Change::kShortCut:
      break;  // menu items only, above
    case Change::kUpdating:
      if (kind == ControlKind::kListBox && !As<ui::ListBox>(control).updating()) {
        // Once updating ends, the lines batched meanwhile reach the view.
        view.list_model->Flush();
      }
      break;
    case Change::kStyle:
      if (kind == ControlKind::kForm) ApplyFormStyle(view);
      break;
  }
}

void Renderer::ApplyBounds(View& view) {
  ui::Control& control = *view.control;
  if (control.kind() == ControlKind::kForm) {
    ApplyFormBounds(view);
    return;
  }
  if (view.widget == nullptr) return;
  const ui::Rect& r = control.bounds();
  // Example: a label with width 0 takes its caption's size and keeps only its position.
  if (control.kind() == ControlKind::kLabel && (r.width <= 0 || r.height <= 0)) {
    // A label given no size takes the size of its caption.
    view.widget->adjustSize();
    view.widget->move(r.left, r.top);
    return;
  }
  // Negative sizes are clamped to 0.
  view.widget->setGeometry(r.left, r.top, qMax(r.width, 0), qMax(r.height, 0));
}

void Renderer::ApplyFormBounds(View& view) {
  auto& form = As<ui::Form>(*view.control);
  FormWindow* window = view.window;
  // Both sides are at least 1 pixel.
  QSize size(qMax(form.width(), 1), qMax(form.height(), 1));
  // With client_size the model's size is the client area's, and the menu bar adds to the window;
  // otherwise the model's size is the frame's, and the frame is taken off once it is known.
  // Example: model 400x300 and frame 10 wider and 35 taller than the window give a window of
  // 390x265.
  if (form.client_size) {
    size.rheight() += window->MenuHeight();
  } else if (window->isVisible()) {
    // The outer size holds the window system's frame.
    size -= window->frameGeometry().size() - window->geometry().size();
    size = size.expandedTo(QSize(1, 1));
  }
  // A sizeable form drops the fixed size that a non-sizeable style set; other forms are fixed at
  // their size.
  if (form.border == ui::Form::Border::kSizeable) {
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(size);
  } else {
    window->setFixedSize(size);
  }
  // The window moves only when its position differs, and the time of the move is kept for
  // UserMovedWindow.
  if (window->pos() != QPoint(form.left(), form.top())) {
    view.moved_by_model.start();
    window->move(form.left(), form.top());
  }
}

void Renderer::ApplyFormVisible(View& view) {
  auto& form = As<ui::Form>(*view.control);
  FormWindow* window = view.window;
  if (!form.visible()) {
    window->hide();
    return;
  }
  // Showing a window already shown changes nothing.
  if (window->isVisible()) return;
  // Modality is set before show, as Qt applies it when the window is shown; MakeModal hides and
  // shows again for this reason.
  window->setWindowModality(form.modal() ? Qt::ApplicationModal : Qt::NonModal);
  if (form.placement == ui::Form::Placement::kScreenCenter) {
    CenterOnScreen(view);
  } else {
    KeepOnScreen(view);
  }
  window->show();
  // The frame and the menu bar have their real sizes only now.
  ApplyFormBounds(view);
  // Centering is done again now that the frame's real size is known.
  if (form.placement == ui::Form::Placement::kScreenCenter) CenterOnScreen(view);
  if (const ui::Control* focused = form.focused()) {
    if (QWidget* widget = Widget(*focused)) widget->setFocus(Qt::OtherFocusReason);
  }
}

void Renderer::KeepOnScreen(View& view) {
  // A position saved on a larger or second screen may lie outside every
  // screen now; the user could never reach the window again.
  auto& form = As<ui::Form>(*view.control);
  // The form's rectangle; as long as it touches any screen it is left where it is.
  const QRect wanted(form.left(), form.top(), qMax(form.width(), 1), qMax(form.height(), 1));
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->geometry().intersects(wanted)) return;
  }
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return;
  const QRect area = primary->availableGeometry();
  // Example: a primary screen available at (0,0)-(1919,1039) and an 800x600 form at (3000,200)
  // give left qBound(0,3000,1119)=1119 and top 200.
  const int left =
      qBound(area.left(), wanted.left(), qMax(area.left(), area.right() - wanted.width()));
  const int top =
      qBound(area.top(), wanted.top(), qMax(area.top(), area.bottom() - wanted.height()));
  // The new place goes to the model as the user's move.
  form.UserMove(left, top);
}

void Renderer::CenterOnScreen(View& view) {
  FormWindow* window = view.window;
  QScreen* screen =
      window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The frame's size, as the window currently has it, is centered on the screen's available area,
  // and the model hears of the new place as the user's move.
  QRect frame(QPoint(0, 0), window->frameGeometry().size());
  frame.moveCenter(screen->availableGeometry().center());
  As<ui::Form>(*view.control).UserMove(frame.left(), frame.top());
}

void Renderer::ApplyFormStyle(View& view) {
  auto& form = As<ui::Form>(*view.control);
  FormWindow* window = view.window;
  const Qt::WindowFlags flags = FormFlags(form);
  if (window->windowFlags() != flags) {
    const bool shown = window->isVisible();
    // setWindowFlags hides the window, so one shown before is shown again.
    window->setWindowFlags(flags);  // hides the window
    if (shown) window->show();
  }
  // Bounds are applied again because the border decides between a fixed and a sizeable window;
  // hints again because show_hint may have changed for all the form's controls.
  ApplyFormBounds(view);
  ApplyHint(view);
  for (ui::Control* control : form.controls()) {
    if (View* child = Find(*control)) ApplyHint(*child);
  }
}

void Renderer::ApplyCaption(View& view) {
  ui::Control& control = *view.control;
  const std::string_view caption = control.caption().view();
  switch (control.kind()) {
    case ControlKind::kForm:
      view.window->setWindowTitle(WindowTitle(caption));
      break;
    case ControlKind::kButton:
      // Buttons and check boxes hand '&' to Qt, which makes the following letter their access key;
      // labels and panels strip it.
      static_cast<QPushButton*>(view.widget)->setText(ToQString(caption));
      break;
    case ControlKind::kLabel:
      static_cast<QLabel*>(view.widget)->setText(WithoutAccessMark(caption));
      // A label without a size takes the new caption's size.
      if (control.width() <= 0 || control.height() <= 0) ApplyBounds(view);
      break;
    case ControlKind::kPanel:
      static_cast<PanelWidget*>(view.widget)->SetCaption(WithoutAccessMark(caption));
      break;
    case ControlKind::kCheckBox:
      static_cast<QCheckBox*>(view.widget)->setText(ToQString(caption));
      break;
    case ControlKind::kRadioGroup:
      static_cast<QGroupBox*>(view.widget)->setTitle(ToQString(caption));
      break;
    default:
      break;
  }
}

void Renderer::ApplyHint(View& view) {
  ui::Control& control = *view.control;
  const bool shown = control.form().show_hint;
  // With show_hint off every tool tip is cleared.
  const QString tip = shown ? ToolTipText(control.hint().view()) : QString();
  if (control.kind() == ControlKind::kForm) {
    // A form's hint shows over its client area.
    view.window->client()->setToolTip(tip);
  } else if (view.widget != nullptr) {
    view.widget->setToolTip(tip);
  }
}

void Renderer::ApplyFont(View& view) {
  if (view.widget == nullptr) return;
  const ui::Font& font = view.control->font();
  // A control without a font of its own takes its container's, as the old
  // controls did.
  view.widget->setFont(font == ui::Font{} ? QFont() : MakeFont(font));
  // A label without a size takes the size its caption has in the new font.
  if (view.control->kind() == ControlKind::kLabel) ApplyBounds(view);
}

void Renderer::ApplyListSelection(View& view) {
  auto& list = As<ui::ListBox>(*view.control);
  auto* list_view = static_cast<QListView*>(view.widget);
  QItemSelectionModel* selection = list_view->selectionModel();
  const int row = list.item_index();
  if (row < 0) {
    // Clearing only when something is selected or current spares a needless selection change.
    if (selection->hasSelection() || selection->currentIndex().isValid()) selection->clear();
    return;
  }
  // The view must know the selected line's row.
  view.list_model->Flush();
  const QModelIndex index = view.list_model->index(row);
  // The view already shows exactly this row as current and as the one selection, so nothing is
  // done.
  if (selection->currentIndex() == index && selection->isSelected(index) &&
      selection->selectedIndexes().size() == 1) {
    return;
  }
  // ClearAndSelect leaves this row as the only selection and makes it current.
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void Renderer::ApplyRadioItems(View& view) {
  auto& group = As<ui::RadioGroup>(*view.control);
  auto* box = static_cast<QGroupBox*>(view.widget);
  // The old buttons are removed from the group before they are deleted.
  for (QAbstractButton* button : view.radio_buttons->buttons()) {
    view.radio_buttons->removeButton(button);
    delete button;
  }
  int id = 0;
  for (const ShortString& item : group.items()) {
    auto* button = new QRadioButton(ToQString(item.view()), box);
    box->layout()->addWidget(button);
    // The ids are the item indexes: items "a", "b" give buttons 0 and 1.
    view.radio_buttons->addButton(button, id++);
  }
  ApplyRadioIndex(view);
}

void Renderer::ApplyRadioIndex(View& view) {
  const int index = As<ui::RadioGroup>(*view.control).item_index();
  // button() gives nullptr for -1 and for any index beyond the items.
  if (QAbstractButton* button = view.radio_buttons->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item chosen: an exclusive group cannot uncheck its last button.
  view.radio_buttons->setExclusive(false);
  for (QAbstractButton* button : view.radio_buttons->buttons()) button->setChecked(false);
  view.radio_buttons->setExclusive(true);
}

void Renderer::ApplyTimer(View& view) {
  auto& timer = As<ui::Timer>(*view.control);
  // A change of interval restarts a running timer, as on the old platform.
  if (timer.enabled() && timer.interval() > 0) {
    // An interval of 0 or below stops the timer like disabling it.
    view.timer->start(timer.interval());
  } else {
    view.timer->stop();
  }
}

void Renderer::ApplyMenuItem(View& view) {
  auto& item = As<ui::MenuItem>(*view.control);
  QAction* action = view.action;
  action->setSeparator(item.IsSeparator());
  // A separator shows no text.
  if (!item.IsSeparator()) action->setText(ToQString(item.caption().view()));
  // The short cut is read in portable form, such as "Ctrl+S", and works anywhere in the window,
  // since BuildMenuItems added each leaf's action to the window.
  action->setShortcut(
      QKeySequence::fromString(ToQString(item.shortcut()), QKeySequence::PortableText));
  action->setShortcutContext(Qt::WindowShortcut);
  action->setEnabled(item.enabled());
  action->setVisible(item.visible());
  // The item's hint is its status tip.
  action->setStatusTip(ToQString(item.hint().view()));
}

void Renderer::MakeModal(const ui::Form& form) {
  View* view = Find(form);
  // A form not rendered, or already application modal, is left alone.
  if (view == nullptr || view->window->windowModality() == Qt::ApplicationModal) return;
  Syncing syncing(*this);
  const bool shown = view->window->isVisible();
  // A shown window is hidden and shown again so that the new modality takes effect.
  if (shown) view->window->hide();
  view->window->setWindowModality(Qt::ApplicationModal);
  if (shown) view->window->show();
}

}  // namespace ovelin::qt
