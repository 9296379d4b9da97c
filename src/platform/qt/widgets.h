// The few widgets the renderer needs that Qt has no exact match for: a form's
// window with its client area, a panel with a centred caption, and a picture.
#ifndef OVELIN_PLATFORM_QT_WIDGETS_H_
#define OVELIN_PLATFORM_QT_WIDGETS_H_

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/controls.h"

class QMenuBar;

namespace ovelin::qt {

// A form's top-level window: an optional menu bar over the client area, in
// which the controls lie. Closing it from the window manager asks the form
// (which hides itself or ends the program), and never closes the widget.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(ui::Form& form);

  ui::Form& form() const { return form_; }
  QWidget* client() const { return client_; }
  QMenuBar* menu_bar() const { return menu_bar_; }
  void SetMenuBar(QMenuBar* menu_bar);
  // The height the menu bar takes above the client area (0 without one).
  int MenuHeight() const;

  // Called when the window moved or was resized, by the user or otherwise.
  std::function<void()> on_moved;
  std::function<void()> on_resized;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();

  ui::Form& form_;
  QWidget* client_;
  QMenuBar* menu_bar_ = nullptr;
};

// A panel: a frame raised or lowered, with its caption in the middle.
class PanelWidget : public QFrame {
 public:
  explicit PanelWidget(QWidget* parent) : QFrame(parent) {}
  const QString& caption() const { return caption_; }
  void SetCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// An image control: its picture at its natural size in the top left corner,
// centred, or stretched over the whole control, as the model says.
class PictureWidget : public QWidget {
 public:
  PictureWidget(const ui::Image& image, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ui::Image& image_;
};

}  // namespace ovelin::qt

#endif  // OVELIN_PLATFORM_QT_WIDGETS_H_
