/*
 * Implements the recording DDE client, where every call appends exactly one log line. Connect
 * decides success through the accept callback when one is set, otherwise through the scripted
 * server, and stores the outcome in connected. That flag decides whether Request reaches the
 * server and which line Disconnect logs. A successful StartProgram can set running, so connects
 * made after it succeed.
 */
#include "support/fake_dde.h"

#include <string>

#include "platform/text.h"

namespace ovelin::testing {

bool FakeDdeClient::Connect(std::string_view wanted_service, std::string_view topic) {
  if (connected) log.push_back("connect while connected");
  ++connects;
  bool ok = false;
  if (accept) {
    ok = accept(connects, wanted_service, topic);
  } else {
    ok = running && EqualsIgnoreCase(wanted_service, service) &&
         topics.count(std::string(topic)) != 0;
  }
  std::string line = "connect " + std::string(wanted_service) + " " + std::string(topic);
  if (!ok) line += " failed";
  log.push_back(line);
  // A failed connect also clears connected, so a failed connect made during a conversation ends
  // that conversation.
  connected = ok;
  return ok;
}

bool FakeDdeClient::Request(std::string_view item, int timeout_ms) {
  if (!connected) {
    log.push_back("request without conversation");
    return false;
  }
  std::string line = "request " + std::string(item);
  // The usual 1000 ms is left out of the line so most expected logs stay short; a 500 ms request
  // logs "request ITEM (500 ms)".
  if (timeout_ms != 1000) line += " (" + std::to_string(timeout_ms) + " ms)";
  log.push_back(line);
  return request_result;
}

void FakeDdeClient::Disconnect() {
  log.push_back(connected ? "disconnect" : "disconnect without conversation");
  connected = false;
}

int FakeDdeClient::StartProgram(std::string_view command_line) {
  ++starts;
  std::string line = "start " + std::string(command_line);
  if (start_result < 32) line += " failed";
  log.push_back(line);
  // A failed start (result below 32) leaves running as it was.
  if (start_result >= 32 && start_runs_server) running = true;
  return start_result;
}

int FakeDdeClient::Count(std::string_view prefix) const {
  int count = 0;
  for (const std::string& line : log) {
    // substr clamps to the line's length, so shorter lines simply fail to match; the prefix
    // "connect" also counts failed connects and "connect while connected" lines.
    if (std::string_view(line).substr(0, prefix.size()) == prefix) ++count;
  }
  return count;
}

}  // namespace ovelin::testing
