// The DDE client over the D-Bus session bus (the wire is described in
// dde_wire.h).
#ifndef OVELIN_PLATFORM_DBUS_DBUS_DDE_CLIENT_H_
#define OVELIN_PLATFORM_DBUS_DBUS_DDE_CLIENT_H_

#include <QDBusConnection>
#include <QString>
#include <string>
#include <string_view>

#include "platform/dde.h"
#include "platform/dosfs.h"

namespace ovelin::dbus {

class DbusDdeClient : public DdeClient {
 public:
  struct Options {
    // How long Connect waits for a server to accept or refuse the topic.
    int connect_timeout_ms = 2000;
    // How long StartProgram waits for the service of the last Connect to
    // appear on the bus once the program has started.
    int start_wait_ms = 5000;
    // The Ovelin root (a host path) whose browser is wanted: only a service
    // offered for it is used, and a program started for it learns the root
    // (OVELIN_ROOT). Empty: a service offered for any root.
    std::string root;
  };

  // fs maps the program of a command line to the host; bus is usually the
  // session bus. Calls block the calling thread (no event loop runs) for at
  // most their time-outs.
  DbusDdeClient(DosFileSystem& fs, QDBusConnection bus);
  DbusDdeClient(DosFileSystem& fs, QDBusConnection bus, Options options);
  ~DbusDdeClient() override;

  // Closes an open conversation first. Fails at once when no program owns
  // the service's bus name.
  bool Connect(std::string_view service, std::string_view topic) override;
  bool Request(std::string_view item, int timeout_ms) override;
  void Disconnect() override;
  // The command line's first blank-separated word is the program, a DOS path
  // mapped through fs (or a host path beginning with '/'); the other words
  // are its arguments, each passed as it stands. No shell is involved and no
  // search path is used. Returns 33 when the program started, 2 when there is
  // no such file, 11 when it could not be run. A started program counts as
  // ready once the service of the last Connect has an owner on the bus (or
  // start_wait_ms has passed), as the old platform returned only when the
  // started program was taking messages.
  int StartProgram(std::string_view command_line) override;

 private:
  bool NameHasOwner(const QString& name);

  DosFileSystem& fs_;
  QDBusConnection bus_;
  Options options_;
  bool open_ = false;
  QString bus_name_;  // of the open conversation
  QString topic_;
  QString awaited_name_;  // the service of the last Connect
};

}  // namespace ovelin::dbus

#endif  // OVELIN_PLATFORM_DBUS_DBUS_DDE_CLIENT_H_
