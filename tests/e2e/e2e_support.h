// Helpers of the end-to-end tests: the built programs, bounded waits, a
// watcher that answers the message boxes the windows show, a sample root on
// disk, and the browser stand-in's record.
#ifndef OVELIN_TESTS_E2E_E2E_SUPPORT_H_
#define OVELIN_TESTS_E2E_E2E_SUPPORT_H_

#include <gtest/gtest.h>
#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbus/dde_wire.h"

namespace ovelin::e2e {

// The built programs.
inline constexpr char kProgram[] = OVELIN_PROGRAM;
inline constexpr char kStandin[] = OVELIN_BROWSER_STANDIN;
inline constexpr char kMakeSample[] = OVELIN_MAKE_SAMPLE;

// Lets the event loop run until condition holds; its last value. The limit is
// generous: it only bounds a test that went wrong.
inline bool WaitFor(const std::function<bool()>& condition, int limit_ms = 20000) {
  const QDeadlineTimer deadline(limit_ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

// A message box or file dialog as the user saw it.
struct SeenMessage {
  QString caption;
  QString text;  // a file dialog's: its name filters, one a line
  QStringList buttons;
  bool file_dialog = false;
};

// Watches for the application's message boxes and file dialogs (they are
// modal and run their own event loop) and notes each: a message box is
// confirmed with its default button, as a user who reads it, or with the
// button captioned `answer` where it has one; a file dialog is cancelled.
class MessageBoxWatcher {
 public:
  MessageBoxWatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
  }

  const std::vector<SeenMessage>& seen() const { return seen_; }
  QString answer;
  void Clear() { seen_.clear(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const SeenMessage& message : seen_) texts.push_back(message.text.toStdString());
    return texts;
  }

 private:
  void Look() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* files = qobject_cast<QFileDialog*>(widget);
          files != nullptr && files->isVisible() && !answered_.contains(files)) {
        answered_.push_back(files);
        seen_.push_back({files->windowTitle(), files->nameFilters().join('\n'), {}, true});
        files->reject();
        continue;
      }
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible() || answered_.contains(box)) continue;
      answered_.push_back(box);
      SeenMessage message{box->windowTitle(), box->text(), {}};
      for (QAbstractButton* button : box->buttons()) message.buttons << button->text();
      seen_.push_back(message);
      QAbstractButton* pressed = box->defaultButton();
      for (QAbstractButton* button : box->buttons()) {
        if (!answer.isEmpty() && button->text() == answer) pressed = button;
      }
      if (pressed == nullptr && !box->buttons().isEmpty()) pressed = box->buttons().first();
      if (pressed != nullptr) pressed->click();
    }
    answered_.removeAll(nullptr);
  }

  QTimer timer_;
  QList<QPointer<QDialog>> answered_;
  std::vector<SeenMessage> seen_;
};

// A file's bytes; empty when it cannot be read.
inline std::string ReadHostFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// The lines of a file, without their line ends.
inline std::vector<std::string> ReadLines(const QString& path) {
  std::vector<std::string> lines;
  for (const QByteArray& line : QByteArray::fromStdString(ReadHostFile(path)).split('\n')) {
    if (!line.isEmpty()) lines.push_back(line.toStdString());
  }
  return lines;
}

// Writes a fresh sample root with the sample-root generator; its output
// when that fails.
inline std::string MakeSampleRoot(const QString& root, const QStringList& options = {}) {
  QProcess maker;
  maker.setProcessChannelMode(QProcess::MergedChannels);
  maker.start(QString::fromUtf8(kMakeSample), QStringList(options) << root);
  if (!maker.waitForFinished(120000) || maker.exitStatus() != QProcess::NormalExit ||
      maker.exitCode() != 0) {
    return "ovelin-make-sample failed: " + maker.readAll().toStdString();
  }
  return {};
}

// Whether a program owns the bus name of a DDE service offered for the
// Ovelin root at root (for any root when empty).
inline bool ServiceRuns(const std::string& service, const std::string& root = {}) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
  call << *dbus::DdeBusName(service, root);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// Ends the stand-in of root that a test had started through the launcher
// (it stays on the bus, as Netscape would), and waits until it has left.
inline void EndStandin(const std::string& root, const std::string& service = "Netscape") {
  if (!ServiceRuns(service, root)) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", "GetConnectionUnixProcessID");
  call << *dbus::DdeBusName(service, root);
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  if (reply.type() != QDBusMessage::ReplyMessage) return;
  ::kill(static_cast<pid_t>(reply.arguments().value(0).toUInt()), SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return !ServiceRuns(service, root); }));
}

}  // namespace ovelin::e2e

#endif  // OVELIN_TESTS_E2E_E2E_SUPPORT_H_
