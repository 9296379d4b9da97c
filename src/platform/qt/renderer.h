// The one renderer of Ovelin's windows: it turns a ui::Form with its controls
// into a top-level Qt window and keeps the two in step. Window code changes
// the models; the renderer, as every control's observer, shows the change.
// What the user does to a widget goes to the model's user entry points
// (Click, UserSetText, UserSelect, KeyPress, MouseDown, ...), which run the
// window's handlers.
#ifndef OVELIN_PLATFORM_QT_RENDERER_H_
#define OVELIN_PLATFORM_QT_RENDERER_H_

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/controls.h"

class QAction;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;

namespace ovelin::qt {

class FormWindow;
class ListBoxModel;

class Renderer : public QObject, public ui::ControlObserver {
 public:
  // Needs a QApplication.
  Renderer();
  // Stops observing the rendered forms and closes their windows. The forms
  // must still exist: destroy the renderer before the windows' models.
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Builds form's window and a widget for each of its controls, shows the
  // window when the form is visible, and observes form and controls from now
  // on. Containers (parent(), page()) must be set before. Rendering a form a
  // second time does nothing.
  void Render(ui::Form& form);

  // The Qt side of a rendered model, or nullptr.
  QWidget* Window(const ui::Form& form) const;
  QWidget* Widget(const ui::Control& control) const;
  QAction* Action(const ui::MenuItem& item) const;
  QMenu* Menu(const ui::PopupMenu& menu) const;
  QMenuBar* MenuBar(const ui::MainMenu& menu) const;
  QTimer* TimerOf(const ui::Timer& timer) const;
  ListBoxModel* ListModel(const ui::ListBox& list) const;

  // Makes form's window application-modal, showing it again when it was
  // already shown without that (a window's modality holds from its showing).
  void MakeModal(const ui::Form& form);

  void ControlChanged(ui::Control& control, ui::Change change) override;
  void ListChanged(ui::ListBox& list, const ui::ListChange& change) override;

 protected:
  // Keys, mouse and context-menu events of every rendered widget pass here.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct View;
  class Syncing;

  View* Find(const ui::Control& control) const;
  ui::Control* ControlOf(const QObject* object) const;

  void CreateWidget(View& view, FormWindow& window);
  void PlaceInContainer(View& view);
  void BuildMenus(ui::Form& form, FormWindow& window);
  void BuildMenuItems(QWidget* menu, const std::vector<ui::MenuItem*>& items, QWidget& window);
  void SetTabOrder(ui::Form& form);
  void ConnectUserInput(View& view);

  void ApplyAll(View& view);
  void Apply(View& view, ui::Change change);
  void ApplyBounds(View& view);
  void ApplyFormBounds(View& view);
  void ApplyFormVisible(View& view);
  void ApplyFormStyle(View& view);
  void KeepOnScreen(View& view);
  void CenterOnScreen(View& view);
  void ApplyCaption(View& view);
  void ApplyHint(View& view);
  void ApplyFont(View& view);
  void ApplyListSelection(View& view);
  void ApplyRadioItems(View& view);
  void ApplyRadioIndex(View& view);
  void ApplyTimer(View& view);
  void ApplyMenuItem(View& view);

  // A request to end the application (the desktop's session ending, a
  // quit() anywhere) goes to the main form's close, as Exit does.
  bool HandleQuitRequest();
  bool HandleKey(QObject* watched, QEvent* event);
  bool HandleMouse(QObject* watched, QEvent* event);
  void ShowPopup(ui::Control& control, const QPoint& global_pos);
  void UserFocusChanged(QWidget* now);
  void UserMovedWindow(View& view);
  void UserResizedWindow(View& view);

  std::unordered_map<const ui::Control*, std::unique_ptr<View>> views_;
  // The widgets that stand for a control (a list's viewport stands for the
  // list, a form's client area for the form).
  std::unordered_map<const QObject*, ui::Control*> controls_;
  std::vector<ui::Form*> forms_;
  // Above 0 while the renderer itself changes widgets: the signals that
  // changes raise are then not the user's.
  int syncing_ = 0;
  // The widget a left button went down on, for clicks on widgets that have
  // no click of their own (the form, labels, pictures, panels).
  QPointer<QWidget> pressed_;
  // Where that press happened on the screen, and the widget whose press
  // turned into a drag (its button must not click on release).
  QPoint press_global_;
  QPointer<QWidget> dragged_;
  // The selected line of a list when the left button last went down on it.
  static constexpr int kNoPress = -2;
  int list_press_row_ = kNoPress;
};

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_RENDERER_H_
