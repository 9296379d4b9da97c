/*
 * Runs DbusDdeClient against a DdeServer that ServerThread runs on its own bus connection and
 * thread. The server logs each connect, request and disconnect. Tests compare that log only after
 * WaitForLog, because the server records it on its own thread. Other tests cover the mapping of
 * service names to bus names and the result codes StartProgram returns.
 */
#include "platform/dbus/dbus_dde_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "bus_fixture.h"
#include "platform/dbus/dde_wire.h"
#include "platform/host_dosfs.h"
#include "support/memory_fs.h"

namespace ovelin::dbus {
namespace {

using testing::ServerThread;
using testing::UniqueService;
using Log = std::vector<std::string>;

// Names are folded to lower case, and each byte a bus name cannot hold becomes an underscore and
// two hex digits: space gives _20 and '_' gives _5F. A leading digit is escaped too, so "2nd9"
// gives _32nd9.
TEST(DdeBusNameTest, FoldsCaseAndEscapesWhatABusNameCannotHold) {
  struct Case {
    std::string service;
    std::optional<QString> name;
  };
  const std::vector<Case> cases = {
      {"Netscape", "org.ovelin.Dde.netscape"},
      {"NETSCAPE", "org.ovelin.Dde.netscape"},
      {"Net scape", "org.ovelin.Dde.net_20scape"},
      {"a_b.c", "org.ovelin.Dde.a_5Fb_2Ec"},
      {"2nd9", "org.ovelin.Dde._32nd9"},
      {"caf\xE9", "org.ovelin.Dde.caf_E9"},
      {"", std::nullopt},
      {std::string(100, '-'), std::nullopt},  // 300 characters escaped: too long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    EXPECT_EQ(DdeBusName(c.service), c.name);
  }
}

class DbusDdeClientTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RequireSessionBus(); }

  testing::MemoryDosFileSystem fs;
  // The client shares the process's session bus connection; the server uses a connection of its
  // own from ServerThread.
  DbusDdeClient client{fs, QDBusConnection::sessionBus()};
  // Unique per process, so parallel test runs on one bus do not meet.
  const std::string service = UniqueService("Netscape");
};

TEST_F(DbusDdeClientTest, CarriesConversationsInOrderWithTheTextIntact) {
  ServerThread server(service, {"WWW_Activate", "WWW_OpenURL"});
  ASSERT_TRUE(server.Begin());

  // Service and topic names match without regard to case, as DDE's do.
  ASSERT_TRUE(client.Connect(UpperCase(service).str(), "www_activate"));
  EXPECT_TRUE(client.Request("0xFFFFFFFF", 1000));
  client.Disconnect();
  ASSERT_TRUE(client.Connect(service, "WWW_OpenURL"));
  EXPECT_TRUE(client.Request("http://x/caf\xE9\x95 a\tb,,-1,1,,,", 1000));
  client.Disconnect();

  // Six lines are expected: a connect, a request and a disconnect for each conversation.
  ASSERT_TRUE(server.WaitForLog(6));
  EXPECT_EQ(server.Log(), (Log{"connect WWW_Activate", "request WWW_Activate 0xFFFFFFFF",
                               "disconnect WWW_Activate", "connect WWW_OpenURL",
                               "request WWW_OpenURL http://x/caf\xE9\x95 a\tb,,-1,1,,,",
                               "disconnect WWW_OpenURL"}));
}

TEST_F(DbusDdeClientTest, RefusesTopicsTheServerDoesNotOfferAndRequestsWithoutConversation) {
  ServerThread server(service, {"WWW_Activate"},
                      [](const std::string& item, std::string*) { return item != "refused"; });
  ASSERT_TRUE(server.Begin());

  // A request with no conversation fails and never reaches the server's log.
  EXPECT_FALSE(client.Request("0xFFFFFFFF", 1000));
  // A topic the server does not offer fails to connect, and nothing is logged for it.
  EXPECT_FALSE(client.Connect(service, "WWW_OpenURL"));
  EXPECT_FALSE(client.Request("0xFFFFFFFF", 1000));
  ASSERT_TRUE(client.Connect(service, "WWW_Activate"));
  // The handler refuses this item: the request fails, but the server still logs it.
  EXPECT_FALSE(client.Request("refused", 1000));
  EXPECT_TRUE(client.Request("taken", 1000));
  client.Disconnect();
  EXPECT_FALSE(client.Request("after", 1000));

  ASSERT_TRUE(server.WaitForLog(4));
  EXPECT_EQ(server.Log(), (Log{"connect WWW_Activate", "request WWW_Activate refused",
                               "request WWW_Activate taken", "disconnect WWW_Activate"}));
}

TEST_F(DbusDdeClientTest, MissingServiceFailsWithoutWaitingForTheTimeOut) {
  // The connect time-out is 60 s, yet the test requires both failures within 30 s.
  DbusDdeClient patient(fs, QDBusConnection::sessionBus(), {.connect_timeout_ms = 60000});
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(patient.Connect(UniqueService("NoSuchService"), "WWW_Activate"));
  EXPECT_FALSE(patient.Connect("", "WWW_Activate"));
  EXPECT_LT(timer.elapsed(), 30000);
}

TEST_F(DbusDdeClientTest, RequestGivesUpAtItsTimeOut) {
  QSemaphore answer;
  ServerThread server(service, {"WWW_OpenURL"}, [&](const std::string&, std::string* data) {
    // Holds the request until the test lets it go, or for good measure at most 20 s.
    answer.tryAcquire(1, 20000);
    *data = "late";
    return true;
  });
  ASSERT_TRUE(server.Begin());
  ASSERT_TRUE(client.Connect(service, "WWW_OpenURL"));

  // The handler holds this request, so the 200 ms time-out expires first.
  EXPECT_FALSE(client.Request("slow", 200));
  // One for the held request, one for the next. The late reply is dropped
  // and the conversation goes on.
  answer.release(2);
  EXPECT_TRUE(client.Request("next", 5000));
  client.Disconnect();
}

// Builds a host root with a directory and a non-executable file. The expected codes are 2 for an
// empty, missing or directory path, 11 for a plain file, and 33 for a program that starts.
TEST(StartProgramTest, ReportsProgramsThatCannotStartWithTheOldCodes) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  HostDosFileSystem fs(root.path().toStdString());
  ASSERT_TRUE(fs.CreateRootSkeleton().ok());
  ASSERT_TRUE(QDir().mkpath(root.filePath("drive_c/dir")));
  QFile plain(root.filePath("drive_c/plain.txt"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  DbusDdeClient client(fs, QDBusConnection::sessionBus());

  struct Case {
    const char* command_line;
    int result;
  };
  for (const Case& c : {Case{"", 2}, Case{"   ", 2}, Case{"c:\\nowhere\\netscape", 2},
                        Case{"c:\\dir", 2}, Case{"C:\\PLAIN.TXT arg", 11},
                        Case{"Netscape WWW_Activate", 2}, Case{"/bin/true a b", 33}}) {
    SCOPED_TRACE(c.command_line);
    EXPECT_EQ(client.StartProgram(c.command_line), c.result);
  }
}

}  // namespace
}  // namespace ovelin::dbus
