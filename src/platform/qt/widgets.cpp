/*
 * Gives the renderer three Qt widgets: a form window, a captioned panel and a picture. FormWindow
 * keeps an optional menu bar above a client widget and re-lays them out whenever the bar changes
 * or the window is resized. A window-manager close is ignored and handed to the form's Close. Move
 * and resize callbacks run after Qt's own handling. PanelWidget paints its caption centred over
 * the frame, and PictureWidget draws the image's named picture stretched, centred or at the top
 * left.
 */
#include "platform/qt/widgets.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QPainter>

#include "platform/qt/pictures.h"

namespace ovelin::qt {

// ---- FormWindow ---------------------------------------------------------------

FormWindow::FormWindow(ui::Form& form) : form_(form), client_(new QWidget(this)) {
  // Each window stays alive until the renderer goes, whatever the user does.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void FormWindow::SetMenuBar(QMenuBar* menu_bar) {
  menu_bar_ = menu_bar;
  // Laying out at once moves the client area below a new bar, or back to the top when the bar is
  // cleared with nullptr.
  Arrange();
}

int FormWindow::MenuHeight() const {
  // A menu bar that the desktop shows elsewhere takes no room in the window.
  if (menu_bar_ == nullptr || menu_bar_->isNativeMenuBar()) return 0;
  // Arrange gives the bar exactly this height, so the hint decides where the client area starts.
  return menu_bar_->sizeHint().height();
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The form decides: it hides, refuses, or ends the program.
  event->ignore();
  form_.Close();
}

void FormWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (on_moved) on_moved();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Arranged before on_resized runs, so the handler sees the client area already fitted to the new
  // size.
  Arrange();
  if (on_resized) on_resized();
}

void FormWindow::Arrange() {
  const int menu_height = MenuHeight();
  if (menu_bar_ != nullptr) menu_bar_->setGeometry(0, 0, width(), menu_height);
  // qMax keeps the client height from going negative, e.g. a 20-pixel bar in a 10-pixel window
  // leaves a client height of 0.
  client_->setGeometry(0, menu_height, width(), qMax(height() - menu_height, 0));
}

// ---- PanelWidget --------------------------------------------------------------

void PanelWidget::SetCaption(const QString& caption) {
  // An unchanged caption schedules no repaint.
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

void PanelWidget::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  // The disabled colour group dims the caption while the panel is disabled.
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

// ---- PictureWidget ------------------------------------------------------------

PictureWidget::PictureWidget(const ui::Image& image, QWidget* parent)
    : QWidget(parent), image_(image) {}

void PictureWidget::paintEvent(QPaintEvent*) {
  const std::string& name = image_.picture();
  // An unknown picture name leaves the widget blank.
  if (!HasPicture(name)) return;
  QPainter painter(this);
  if (image_.stretch) {
    DrawPicture(name, painter, rect());
    return;
  }
  // Unstretched, the picture keeps its natural size, placed at the origin unless it is to be
  // centred.
  QRect target(QPoint(0, 0), PictureSize(name));
  if (image_.center) target.moveCenter(rect().center());
  DrawPicture(name, painter, target);
}

}  // namespace ovelin::qt
