// A recording DDE client with a scripted server behind it: every connect,
// request, disconnect and program start is logged as one line, so a test can
// compare the whole traffic of an operation with the expected one.
#ifndef OVELIN_TESTS_SUPPORT_FAKE_DDE_H_
#define OVELIN_TESTS_SUPPORT_FAKE_DDE_H_

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dde.h"

namespace ovelin::testing {

class FakeDdeClient : public DdeClient {
 public:
  // Log lines:
  //   "connect SERVICE TOPIC" / "connect SERVICE TOPIC failed"
  //   "request ITEM"           (time-outs other than 1000 ms: "request ITEM (N ms)")
  //   "disconnect"
  //   "start COMMAND_LINE"     (a result below 32: "start COMMAND_LINE failed")
  // Misuse of the conversation is logged as well ("request without conversation",
  // "connect while connected", "disconnect without conversation").
  bool Connect(std::string_view service, std::string_view topic) override;
  bool Request(std::string_view item, int timeout_ms) override;
  void Disconnect() override;
  int StartProgram(std::string_view command_line) override;

  // The scripted server: while running, it answers service (without regard to
  // ASCII case) for each of topics.
  bool running = false;
  std::string service = "Netscape";
  std::set<std::string> topics = {"WWW_Activate", "WWW_OpenURL"};
  // When set, decides every connection instead; n counts the connect calls
  // from 1.
  std::function<bool(int n, std::string_view service, std::string_view topic)> accept;
  // What StartProgram returns, and whether a start brings the server up.
  int start_result = 33;
  bool start_runs_server = false;
  bool request_result = true;

  std::vector<std::string> log;
  int connects = 0;
  int starts = 0;
  bool connected = false;

  // Lines of log that begin with prefix.
  int Count(std::string_view prefix) const;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_FAKE_DDE_H_
