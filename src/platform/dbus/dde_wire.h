// DDE over the D-Bus session bus: how a DDE service, its topics and its items
// travel, shared by the client (DbusDdeClient) and the server (DdeServer).
//
//   DDE service  ->  a well-known bus name "org.ovelin.Dde.<element>". DDE
//                    service names match without regard to case, so the
//                    element is the name in ASCII lower case; every byte that
//                    is not a letter or digit, and a leading digit, becomes
//                    "_" and two upper-case hex digits ("Net scape" ->
//                    "net_20scape"). Distinct names give distinct bus names.
//                    An empty name, or one too long for a bus name, has none.
//                    A service offered for one Ovelin root has the element
//                    "root_" and a hash of the root's real path added, so that
//                    a program of one root never talks to the browser stand-in
//                    of another (which would show that root's files).
//   server       ->  the object "/" with the interface "org.ovelin.Dde":
//     Connect(topic: s) -> b        true when the server offers topic (topics
//                                   match without regard to ASCII case).
//     Request(topic: s, item: s) -> s
//                                   the item's data; the D-Bus error
//                                   "org.ovelin.Dde.Error.NoTopic" for a topic
//                                   the server does not offer, and
//                                   "org.ovelin.Dde.Error.NotProcessed" when
//                                   the server refuses the item.
//     Disconnect(topic: s)          no reply is expected.
//   conversation ->  lives in the client only: it is the bus name and topic
//                    that Connect accepted. Each call names the topic, so the
//                    server keeps no state per client.
//   text         ->  UTF-8 on the wire; Ovelin's CP1252 bytes are converted at
//                    both ends (every byte round-trips).
//
// Every call is made without auto-starting a service and with a bounded
// time-out, so a missing service fails at once and a hung one cannot hold the
// caller for long.
#ifndef OVELIN_PLATFORM_DBUS_DDE_WIRE_H_
#define OVELIN_PLATFORM_DBUS_DDE_WIRE_H_

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace ovelin::dbus {

inline constexpr char kDdeInterface[] = "org.ovelin.Dde";
inline constexpr char kDdePath[] = "/";
inline constexpr char kNoTopicError[] = "org.ovelin.Dde.Error.NoTopic";
inline constexpr char kNotProcessedError[] = "org.ovelin.Dde.Error.NotProcessed";

// The bus name of a DDE service (CP1252) offered for the Ovelin root at the
// host path root (any root when empty); nullopt when it has none.
std::optional<QString> DdeBusName(std::string_view service, std::string_view root = {});

QString ToWire(std::string_view cp1252);
std::string FromWire(const QString& text);

}  // namespace ovelin::dbus

#endif  // OVELIN_PLATFORM_DBUS_DDE_WIRE_H_
