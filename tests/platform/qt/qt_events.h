// Synthetic user input for the Qt tests: mouse and keys sent the way the
// window system's events arrive, and waiting for the event loop.
#ifndef OVELIN_TESTS_PLATFORM_QT_QT_EVENTS_H_
#define OVELIN_TESTS_PLATFORM_QT_QT_EVENTS_H_

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <functional>

namespace ovelin::qt::testing {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton) {
  // A press and a move hold the button down; a release lets it go.
  const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), changed, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonPress, pos, button);
  SendMouse(widget, QEvent::MouseButtonRelease, pos, button);
}

inline void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
  Click(widget, widget->rect().center(), button);
}

// What a double click delivers: press, release, double-click press, release.
inline void DoubleClick(QWidget* widget, QPoint pos) {
  Click(widget, pos);
  SendMouse(widget, QEvent::MouseButtonDblClick, pos);
  SendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// A key pressed and released, delivered to the focused widget.
inline void Key(int key, const QString& text = {}) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

inline bool WaitUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Makes window the active window, so that keys reach its focused widget.
inline bool Activate(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  return WaitUntil([window] { return QApplication::activeWindow() == window; });
}

}  // namespace ovelin::qt::testing

#endif  // OVELIN_TESTS_PLATFORM_QT_QT_EVENTS_H_
