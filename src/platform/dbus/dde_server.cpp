/*
 * DdeServer exports itself at the DDE path and then takes the service's bus name; Stop undoes
 * both, and the destructor calls it. The bus delivers Connect, Request and Disconnect to the slots
 * in this object's thread. Each slot matches the topic against the fixed list without regard to
 * ASCII case and passes the server's own spelling to the handler set by the owner.
 */
#include "platform/dbus/dde_server.h"

#include <QDBusConnectionInterface>
#include <utility>

#include "platform/dbus/dde_wire.h"
#include "platform/text.h"

namespace ovelin::dbus {

DdeServer::DdeServer(std::string service, std::vector<std::string> topics, QDBusConnection bus,
                     QObject* parent)
    : QObject(parent),
      service_(std::move(service)),
      topics_(std::move(topics)),
      bus_(std::move(bus)) {}

DdeServer::~DdeServer() { Stop(); }

DdeServer::StartResult DdeServer::Start(QString* error) {
  // Any failure runs Stop, so an object already exported is withdrawn again before the result is
  // returned.
  auto fail = [&](const QString& message, StartResult result = StartResult::kFailed) {
    if (error != nullptr) *error = message;
    Stop();
    return result;
  };
  // A repeated Start on a running server succeeds without touching the bus.
  if (started_) return StartResult::kStarted;
  const std::optional<QString> name = DdeBusName(service_, root);
  if (!name) return fail(QStringLiteral("the service name cannot be offered on the bus"));
  if (!bus_.isConnected()) return fail(QStringLiteral("no session bus"));
  bus_name_ = *name;
  // Marked started before registering, so Stop inside fail withdraws whatever part of the
  // registration already happened.
  started_ = true;
  // The object is in place before the name is taken, so a client that sees
  // the name can always connect.
  if (!bus_.registerObject(QString::fromLatin1(kDdePath), this, QDBusConnection::ExportAllSlots)) {
    return fail(QStringLiteral("the DDE object cannot be exported"));
  }
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus_.interface()->registerService(bus_name_, QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid()) return fail(reply.error().message());
  // With no queueing, any answer other than ServiceRegistered means another connection holds the
  // name.
  if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    return fail(QStringLiteral("%1 is already offered by another program").arg(bus_name_),
                StartResult::kNameTaken);
  }
  return StartResult::kStarted;
}

void DdeServer::Stop() {
  if (!started_) return;
  started_ = false;
  bus_.unregisterObject(QString::fromLatin1(kDdePath));
  if (bus_.isConnected()) bus_.unregisterService(bus_name_);
}

// Linear scan, first match wins: with "Alpha" offered, "ALPHA" from the client yields "Alpha".
std::optional<std::string> DdeServer::Offered(const QString& topic) const {
  const std::string wanted = FromWire(topic);
  for (const std::string& offered : topics_) {
    if (EqualsIgnoreCase(offered, wanted)) return offered;
  }
  return std::nullopt;
}

bool DdeServer::Connect(const QString& topic) {
  const std::optional<std::string> offered = Offered(topic);
  // The observer hears only topics the server offers; the bool answer goes back to the client.
  if (offered && on_connect) on_connect(*offered);
  return offered.has_value();
}

QString DdeServer::Request(const QString& topic, const QString& item) {
  const std::optional<std::string> offered = Offered(topic);
  if (!offered) {
    // sendErrorReply makes the bus answer with this error instead of the return value, so the
    // empty string is never seen by the client.
    sendErrorReply(QString::fromLatin1(kNoTopicError), QStringLiteral("No such topic"));
    return {};
  }
  std::string data;
  // With no handler set, every item is refused.
  if (!on_request || !on_request(*offered, FromWire(item), &data)) {
    sendErrorReply(QString::fromLatin1(kNotProcessedError), QStringLiteral("Not processed"));
    return {};
  }
  return ToWire(data);
}

void DdeServer::Disconnect(const QString& topic) {
  const std::optional<std::string> offered = Offered(topic);
  // An unknown topic is ignored; the client expects no reply either way.
  if (offered && on_disconnect) on_disconnect(*offered);
}

}  // namespace ovelin::dbus
