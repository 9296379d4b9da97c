// A whole application over fakes: an in-memory file system with a Windows
// directory, a recording DDE peer stand-in, a pinned clock and fake window
// services.
#ifndef OVELIN_TESTS_SUPPORT_APP_FIXTURE_H_
#define OVELIN_TESTS_SUPPORT_APP_FIXTURE_H_

#include <memory>
#include <string>
#include <vector>

#include "app/ovelin_app.h"
#include "platform/clock.h"
#include "platform/dde.h"
#include "support/fake_ui.h"
#include "support/memory_fs.h"

namespace ovelin::testing {

class PinnedClock : public Clock {
 public:
  DosDateTime Now() const override { return now; }
  DosDateTime now{1996, 5, 15, 10, 30, 0};  // a Wednesday
};

// A DDE peer that answers nobody unless told to, recording every call.
class SilentDde : public DdeClient {
 public:
  bool Connect(std::string_view service, std::string_view topic) override {
    calls.push_back("connect " + std::string(service) + " " + std::string(topic));
    return answers;
  }
  bool Request(std::string_view item, int) override {
    calls.push_back("request " + std::string(item));
    return answers;
  }
  void Disconnect() override { calls.push_back("disconnect"); }
  int StartProgram(std::string_view command_line) override {
    calls.push_back("start " + std::string(command_line));
    return 2;
  }
  bool answers = false;
  std::vector<std::string> calls;
};

inline constexpr char kWindowsDir[] = "C:\\WINDOWS";

// Owns the fakes and an application over them. CreateWindows() is left to the
// test, so that it can lay out files first.
class AppFixture {
 public:
  AppFixture()
      : app(Platform{fs, dde, clock, ui.services(), kWindowsDir, "C:\\OVELIN\\OVELIN.EXE"}) {
    fs.AddDirectory(kWindowsDir);
  }

  MemoryDosFileSystem fs;
  SilentDde dde;
  PinnedClock clock;
  FakeUi ui;
  OvelinApp app;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_APP_FIXTURE_H_
