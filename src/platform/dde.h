// The client side of a DDE conversation with the browser: the four operations
// the browser link needs. The real one speaks over the D-Bus session bus
// (platform/dbus); tests use a recording fake.
#ifndef OVELIN_PLATFORM_DDE_H_
#define OVELIN_PLATFORM_DDE_H_

#include <string_view>

namespace ovelin {

class DdeClient {
 public:
  virtual ~DdeClient() = default;
  // Opens the one conversation with service and topic; false when no server
  // answers. Texts are CP1252.
  virtual bool Connect(std::string_view service, std::string_view topic) = 0;
  // One synchronous request of item in the open conversation; the reply, if
  // any, is dropped. False when it failed or timed out.
  virtual bool Request(std::string_view item, int timeout_ms) = 0;
  // Ends the open conversation, if any.
  virtual void Disconnect() = 0;
  // Runs command_line shown minimised and not activated. The old platform's
  // convention: a result of 32 or more means the program started.
  virtual int StartProgram(std::string_view command_line) = 0;
};

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_DDE_H_
