// Helpers for tests on the session bus: a DDE server in a thread of its own
// (the client under test blocks the main thread while it waits), unique
// service names, and bounded waits.
#ifndef OVELIN_TESTS_PLATFORM_DBUS_BUS_FIXTURE_H_
#define OVELIN_TESTS_PLATFORM_DBUS_BUS_FIXTURE_H_

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/dde_server.h"
#include "platform/dbus/dde_wire.h"

namespace ovelin::testing {

// A service name no other test process on the bus uses.
inline std::string UniqueService(const std::string& base) {
  return base + std::to_string(QCoreApplication::applicationPid());
}

inline bool NameHasOwner(const QString& name) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
  call << name;
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// Polls condition for up to ms milliseconds; its last value.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
  const QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

inline void RequireSessionBus() {
  ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
      << "these tests need a session bus: run them under dbus-run-session";
}

// A DdeServer on its own connection and thread, logging what it receives:
// "connect TOPIC", "request TOPIC ITEM", "disconnect TOPIC".
class ServerThread : public QThread {
 public:
  // Answers a request in the server's thread; the default answers "ok".
  using Handler = std::function<bool(const std::string& item, std::string* data)>;

  ServerThread(std::string service, std::vector<std::string> topics, Handler handler = {})
      : service_(std::move(service)), topics_(std::move(topics)), handler_(std::move(handler)) {}
  ~ServerThread() override { Stop(); }

  // False when the server could not offer its service.
  bool Begin() {
    start();
    ready_.acquire();
    return started_;
  }
  void Stop() {
    quit();
    wait();
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  bool WaitForLog(std::size_t lines) {
    return WaitFor([&] { return Log().size() >= lines; });
  }

 protected:
  void run() override {
    const QString connection_name = QString::fromStdString("server-" + service_);
    {
      QDBusConnection bus =
          QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name);
      dbus::DdeServer server(service_, topics_, bus);
      server.on_connect = [&](const std::string& topic) { Add("connect " + topic); };
      server.on_disconnect = [&](const std::string& topic) { Add("disconnect " + topic); };
      server.on_request = [&](const std::string& topic, const std::string& item,
                              std::string* data) {
        Add("request " + topic + " " + item);
        if (handler_) return handler_(item, data);
        *data = "ok";
        return true;
      };
      started_ = server.Start() == dbus::DdeServer::StartResult::kStarted;
      ready_.release();
      if (started_) exec();
    }
    QDBusConnection::disconnectFromBus(connection_name);
  }

 private:
  void Add(std::string line) {
    std::lock_guard lock(mutex_);
    log_.push_back(std::move(line));
  }

  std::string service_;
  std::vector<std::string> topics_;
  Handler handler_;
  QSemaphore ready_;
  bool started_ = false;
  std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_PLATFORM_DBUS_BUS_FIXTURE_H_
