/*
 * Claim exports this object and then tries to own the instance name without queueing. The owner
 * keeps both until destruction and hears later starts through Activate. A start that loses the
 * race withdraws its object and calls Activate on the owner instead, waiting at most timeout_ms.
 */
#include "platform/dbus/single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace ovelin::dbus {

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

SingleInstance::~SingleInstance() {
  if (!owner_) return;
  bus_.unregisterService(QString::fromLatin1(kInstanceName));
  bus_.unregisterObject(QString::fromLatin1(kInstancePath));
}

SingleInstance::ClaimResult SingleInstance::Claim(QString* error, int timeout_ms) {
  // Repeated calls by the owner succeed without touching the bus.
  if (owner_) return ClaimResult::kFirst;
  if (!bus_.isConnected() || bus_.interface() == nullptr) return ClaimResult::kNoBus;
  const QString name = QString::fromLatin1(kInstanceName);
  // The object is in place before the name is taken, so that a second start
  // that sees the name can always reach it.
  if (!bus_.registerObject(QString::fromLatin1(kInstancePath), this,
                           QDBusConnection::ExportAllSlots)) {
    // Failing to export is reported like having no bus: this start runs alone.
    return ClaimResult::kNoBus;
  }
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
      bus_.interface()->registerService(name, QDBusConnectionInterface::DontQueueService,
                                        QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    owner_ = true;
    return ClaimResult::kFirst;
  }
  // Withdrawn on both failure paths, so a start that does not own the name exports nothing.
  bus_.unregisterObject(QString::fromLatin1(kInstancePath));
  if (!reply.isValid()) {
    // The bus refused the name itself (a policy): this start runs alone.
    if (error != nullptr) *error = reply.error().message();
    return ClaimResult::kNoBus;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(name, QString::fromLatin1(kInstancePath),
                                     QString::fromLatin1(kInstanceInterface), "Activate");
  // If the owner has gone meanwhile, the call fails instead of starting a service.
  call.setAutoStartService(false);
  const QDBusMessage answer = bus_.call(call, QDBus::Block, timeout_ms);
  // Any reply counts; an error or a time-out gives kNoAnswer with its message.
  if (answer.type() == QDBusMessage::ReplyMessage) return ClaimResult::kActivated;
  if (error != nullptr) *error = answer.errorMessage();
  return ClaimResult::kNoAnswer;
}

void SingleInstance::Activate() {
  // With no handler the call still returns normally, so the second start reports kActivated.
  if (on_activate) on_activate();
}

}  // namespace ovelin::dbus
