/*
 * Connect turns the service (and the configured root) into a bus name, asks that server whether it
 * offers the topic, and keeps the bus name and topic as the one open conversation that Request and
 * Disconnect reuse. StartProgram launches a program detached and then polls the bus daemon until
 * the name of the last Connect has an owner. That name is remembered even when the Connect failed,
 * so the usual order is a refused Connect, then StartProgram, then Connect again. Every call
 * blocks the calling thread for at most its time-out.
 */
#include "platform/dbus/dbus_dde_client.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/dde_wire.h"

namespace ovelin::dbus {
namespace {

// The old platform's results of starting a program.
constexpr int kStarted = 33;
constexpr int kFileNotFound = 2;
constexpr int kCannotRun = 11;

constexpr int kPollMs = 50;
constexpr int kBusDaemonTimeoutMs = 1000;

// Splits at runs of spaces and tabs only, with no quoting: " a\tb " gives "a" and "b", and blank
// or empty text gives no words. A path that holds a blank is therefore split into two words.
std::vector<std::string> SplitAtBlanks(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t", pos);
    if (start == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
    words.emplace_back(text.substr(start, end - start));
    pos = end;
  }
  return words;
}

// Only the target is filled in here; each caller appends its own arguments with <<.
QDBusMessage Call(const QString& bus_name, const char* method) {
  QDBusMessage call = QDBusMessage::createMethodCall(bus_name, kDdePath, kDdeInterface,
                                                     QString::fromLatin1(method));
  // A service that is not running is simply not there: the bus must not try
  // to start one on its own.
  call.setAutoStartService(false);
  return call;
}

}  // namespace

DbusDdeClient::DbusDdeClient(DosFileSystem& fs, QDBusConnection bus)
    : DbusDdeClient(fs, std::move(bus), Options{}) {}

DbusDdeClient::DbusDdeClient(DosFileSystem& fs, QDBusConnection bus, Options options)
    : fs_(fs), bus_(std::move(bus)), options_(options) {}

DbusDdeClient::~DbusDdeClient() { Disconnect(); }

bool DbusDdeClient::Connect(std::string_view service, std::string_view topic) {
  // Closing first means a Connect that then fails leaves no conversation open.
  Disconnect();
  const std::optional<QString> name = DdeBusName(service, options_.root);
  // Set before the checks below, so a Connect refused because no server runs yet still names the
  // service that StartProgram waits for.
  awaited_name_ = name.value_or(QString());
  if (!name || !bus_.isConnected()) return false;

  QDBusMessage call = Call(*name, "Connect");
  call << ToWire(topic);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, options_.connect_timeout_ms);
  // Only a reply with exactly one argument, a Bool that is true, counts as acceptance; an error
  // reply, a time-out or a reply of any other shape is a refusal.
  const bool accepted =
      reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
      reply.arguments()[0].typeId() == QMetaType::Bool && reply.arguments()[0].toBool();
  if (!accepted) return false;
  open_ = true;
  bus_name_ = *name;
  topic_ = ToWire(topic);
  return true;
}

bool DbusDdeClient::Request(std::string_view item, int timeout_ms) {
  if (!open_) return false;
  QDBusMessage call = Call(bus_name_, "Request");
  // topic_ is the wire form stored by Connect, so the server matches the same spelling the client
  // first sent.
  call << topic_ << ToWire(item);
  // A time-out of 0 or less would mean the bus library's own long default.
  const QDBusMessage reply = bus_.call(call, QDBus::Block, std::max(timeout_ms, 1));
  // The data in the reply is of no use to the caller.
  return reply.type() == QDBusMessage::ReplyMessage;
}

void DbusDdeClient::Disconnect() {
  if (!open_) return;
  QDBusMessage call = Call(bus_name_, "Disconnect");
  call << topic_;
  // Sent without waiting: the server answers nothing, and messages to it
  // arrive in order, so a following Connect cannot overtake it.
  bus_.send(call);
  open_ = false;
  bus_name_.clear();
  topic_.clear();
}

int DbusDdeClient::StartProgram(std::string_view command_line) {
  const std::vector<std::string> words = SplitAtBlanks(command_line);
  if (words.empty()) return kFileNotFound;
  // A word that fs cannot map to a host path counts as a missing file.
  const std::optional<std::string> host = fs_.HostPath(words[0]);
  if (!host) return kFileNotFound;
  const QString program = QFile::decodeName(QByteArray::fromStdString(*host));
  const QFileInfo info(program);
  // A directory or a missing path gives kFileNotFound; a file without execute permission gives
  // kCannotRun.
  if (!info.isFile()) return kFileNotFound;
  if (!info.isExecutable()) return kCannotRun;

  QStringList arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments << ToWire(words[i]);
  QProcess process;
  process.setProgram(info.absoluteFilePath());
  process.setArguments(arguments);
  // The program runs in its own directory, whatever the caller's working directory is.
  process.setWorkingDirectory(info.absolutePath());
  if (!options_.root.empty()) {
    // The browser stand-in serves the root it is started for.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OVELIN_ROOT"),
                       QFile::decodeName(QByteArray::fromStdString(options_.root)));
    process.setProcessEnvironment(environment);
  }
  // The process is detached, so it outlives this QProcess and this object; a failure to launch
  // counts as kCannotRun.
  if (!process.startDetached()) return kCannotRun;

  // With no remembered name there is nothing to wait for. Each poll sleeps 50 ms and may itself
  // block up to 1000 ms, so the wait can exceed start_wait_ms by one daemon call; kStarted is
  // returned even if the name never appears.
  if (!awaited_name_.isEmpty()) {
    const QDeadlineTimer deadline(options_.start_wait_ms);
    while (!NameHasOwner(awaited_name_) && !deadline.hasExpired()) QThread::msleep(kPollMs);
  }
  return kStarted;
}

bool DbusDdeClient::NameHasOwner(const QString& name) {
  // Asks the bus daemon directly; an error reply or one of another shape counts as no owner.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  call << name;
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kBusDaemonTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
         reply.arguments()[0].toBool();
}

}  // namespace ovelin::dbus
