// The server side of DDE over the D-Bus session bus (the wire is described in
// dde_wire.h): offers one service with a fixed set of topics and hands every
// request to a handler. Used by the browser stand-in and by tests.
#ifndef OVELIN_PLATFORM_DBUS_DDE_SERVER_H_
#define OVELIN_PLATFORM_DBUS_DDE_SERVER_H_

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovelin::dbus {

class DdeServer : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.ovelin.Dde")

 public:
  // Answers one request of item in topic (both CP1252, topic spelt as the
  // server offers it). True and *data for an answer; false refuses the item.
  using RequestHandler =
      std::function<bool(const std::string& topic, const std::string& item, std::string* data)>;
  using TopicObserver = std::function<void(const std::string& topic)>;

  // service and topics are CP1252. Calls are answered in the thread this
  // object lives in, which must run an event loop.
  DdeServer(std::string service, std::vector<std::string> topics, QDBusConnection bus,
            QObject* parent = nullptr);
  ~DdeServer() override;

  enum class StartResult { kStarted, kNameTaken, kFailed };
  // Offers the service: exports the object and takes the service's bus name.
  // kNameTaken when another program offers the service already; kFailed (and
  // *error) when the bus refuses. Nothing is left registered unless started.
  StartResult Start(QString* error = nullptr);
  // Withdraws the service; harmless when not started.
  void Stop();

  // The Ovelin root (a host path) the service is offered for; empty for
  // every root. Read by Start().
  std::string root;

  RequestHandler on_request;
  TopicObserver on_connect;     // a client opened a conversation on topic
  TopicObserver on_disconnect;  // a client closed one

 public Q_SLOTS:  // NOLINT: the D-Bus interface
  bool Connect(const QString& topic);
  QString Request(const QString& topic, const QString& item);
  Q_NOREPLY void Disconnect(const QString& topic);

 private:
  // The offered topic that topic names, if any.
  std::optional<std::string> Offered(const QString& topic) const;

  std::string service_;
  std::vector<std::string> topics_;
  QDBusConnection bus_;
  QString bus_name_;
  bool started_ = false;
};

}  // namespace ovelin::dbus

#endif  // OVELIN_PLATFORM_DBUS_DDE_SERVER_H_
