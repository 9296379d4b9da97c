// One Ovelin per desktop session: the running program owns a well-known name
// on the session bus, and a second start asks it to bring its toolbar to the
// front instead of opening a second toolbar (which would also write the same
// "OVELIN.INI" and URL list at exit).
#ifndef OVELIN_PLATFORM_DBUS_SINGLE_INSTANCE_H_
#define OVELIN_PLATFORM_DBUS_SINGLE_INSTANCE_H_

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>

namespace ovelin::dbus {

inline constexpr char kInstanceName[] = "org.ovelin.Ovelin";
inline constexpr char kInstancePath[] = "/org/ovelin/Ovelin";
inline constexpr char kInstanceInterface[] = "org.ovelin.Ovelin";

class SingleInstance : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.ovelin.Ovelin")

 public:
  explicit SingleInstance(QDBusConnection bus, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class ClaimResult {
    kFirst,      // this program now owns the name: it is the one that runs
    kActivated,  // another owns it and has been asked to come to the front
    kNoAnswer,   // another owns it but did not answer (*error says why)
    kNoBus,      // no session bus: every start runs on its own
  };
  // Takes the name, or asks its owner to come to the front. Waits at most
  // timeout_ms for that owner's answer.
  ClaimResult Claim(QString* error = nullptr, int timeout_ms = 5000);

  // Runs in the owner's thread when a later start asks it to come forward.
  std::function<void()> on_activate;

 public Q_SLOTS:  // NOLINT: the D-Bus interface
  void Activate();

 private:
  QDBusConnection bus_;
  bool owner_ = false;
};

}  // namespace ovelin::dbus

#endif  // OVELIN_PLATFORM_DBUS_SINGLE_INSTANCE_H_
