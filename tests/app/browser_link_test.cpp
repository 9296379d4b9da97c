/*
 * Tests BrowserLink's ShowURL against a fake DDE client, an in-memory file system and a fake UI,
 * reading the fake's log of connects, requests, starts and disconnects. The cases cover which
 * targets are sent and in what form: URLs unchanged, existing files as file URLs, items cut to 255
 * characters. They also check how the name of the program to start is derived. Further cases cover
 * the bounded retries when Netscape is absent or refuses a conversation, which end in a single
 * "Unable to Open Link to Netscape" message.
 */
#include "app/browser_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_dde.h"
#include "support/fake_ui.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using testing::FakeDdeClient;
using testing::FakeUi;
using testing::MemoryDosFileSystem;
using Log = std::vector<std::string>;

constexpr char kProgram[] = "c:\\netscape\\netscape.exe";
constexpr char kNoLink[] = "Unable to Open Link to Netscape";

// The whole traffic of one successful ShowURL with Netscape running.
Log Delivered(const std::string& item) {
  // A delivery is two conversations: WWW_Activate with the request 0xFFFFFFFF, then WWW_OpenURL
  // with the item itself.
  return {"connect Netscape WWW_Activate", "request 0xFFFFFFFF", "disconnect",
          "connect Netscape WWW_OpenURL",  "request " + item,    "disconnect"};
}

class BrowserLinkTest : public ::testing::Test {
 protected:
  // The fake server runs by default, so a plain ShowURL delivers at once.
  BrowserLinkTest() { dde.running = true; }

  void Show(std::string_view target, std::string_view program = kProgram) {
    link.ShowURL(target, ShortString(program));
  }

  FakeDdeClient dde;
  MemoryDosFileSystem fs;
  FakeUi ui;
  BrowserLink link{dde, fs, ui.app};
};

TEST_F(BrowserLinkTest, SendsUrlsUnchangedInNetscapesOrder) {
  for (const char* url :
       {"http://www.example.com/a.html", "HTTP://WWW.EXAMPLE.COM/A B", "ftp://ftp.example.com/pub/",
        "FtP://x", "file:///C|/NOT/THERE.HTM", "http://example.com/a,b?c=1,,-1"}) {
    SCOPED_TRACE(url);
    dde.log.clear();
    Show(url);
    // The item is the URL followed by ",,-1,1,,,", with case, spaces and commas left as they were.
    EXPECT_EQ(dde.log, Delivered(std::string(url) + ",,-1,1,,,"));
  }
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BrowserLinkTest, EndsQuietlyForTargetsThatAreNoUrlAndNoExistingFile) {
  fs.AddDirectory("C:\\NETSCAPE");
  for (const char* target :
       {"ftp:/ftp.example.com/pub/", "mailto:someone@example.com", "mailto://someone@example.com",
        "", "http:/www.example.com", "C:\\NOFILE.HTM", "C:\\NETSCAPE", "telnet://host"}) {
    SCOPED_TRACE(target);
    // Single-slash schemes, mailto, telnet, an empty target, a missing file and a directory all
    // give no DDE traffic and no message.
    Show(target);
  }
  EXPECT_TRUE(dde.log.empty());
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BrowserLinkTest, SendsAnExistingFileAsFileUrlWithNothingEscaped) {
  struct Case {
    const char* path;
    const char* url;
  };
  for (const Case& c :
       {Case{"C:\\MY DOCS\\A.HTM", "file:///C|/MY DOCS/A.HTM"},
        Case{"c:\\netscape\\cache\\OVELIN$$.HTM", "file:///c|/netscape/cache/OVELIN$$.HTM"},
        Case{"C:\\A%20#1.HTM", "file:///C|/A%20#1.HTM"},
        Case{"/home/user/a b.htm", "file:////home/user/a b.htm"},
        Case{"D:/CACHE/M0ABC.HTM", "file:///D|/CACHE/M0ABC.HTM"}}) {
    SCOPED_TRACE(c.path);
    fs.AddFile(c.path, "<html>");
    dde.log.clear();
    Show(c.path);
    EXPECT_EQ(dde.log, Delivered(std::string(c.url) + ",,-1,1,,,"));
  }
}

TEST_F(BrowserLinkTest, CutsTheItemTo255CharactersButNeverTheUrl) {
  const std::string url250 = "http://" + std::string(243, 'x');
  const std::string url255 = "http://" + std::string(248, 'y');
  // url250 is 250 characters, so its 259-character item is cut to 255, which keeps ",,-1,". url255
  // already fills 255, so the whole suffix is dropped but the URL stays whole.
  for (const auto& [target, item] : {std::pair{url250, url250 + ",,-1,"}, {url255, url255}}) {
    SCOPED_TRACE(target.size());
    dde.log.clear();
    Show(target);
    ASSERT_EQ(dde.log.size(), 6u);
    EXPECT_EQ(dde.log[4], "request " + item);
  }
  // A local path so long that its URL would not fit: cut, it would name
  // another file, so it is refused with a message.
  const std::string path = "C:\\" + std::string(250, 'p');
  fs.AddFile(path, "");
  dde.log.clear();
  Show(path);
  EXPECT_EQ(dde.log, std::vector<std::string>{});
  ASSERT_EQ(ui.dialogs.MessageTexts().size(), 1u);
  // The path is 253 characters and its file URL 11 + 250 = 261. The message quotes the first 60
  // characters (11 + 49) followed by "...".
  EXPECT_EQ(ui.dialogs.MessageTexts()[0], "file:///C|/" + std::string(49, 'p') +
                                              "...  is too long to be shown (261 "
                                              "characters; at most 255)");
}

TEST_F(BrowserLinkTest, StartsThePathOfNetscapeProgramCutAtTheFirstDot) {
  struct Case {
    const char* program;
    const char* service_application;
    const char* command_line;
  };
  // A start_result of 2 makes every start fail, so in each row the start entry is the second log
  // line.
  dde.running = false;
  dde.start_result = 2;
  // One link for every row: each call takes the program it is given.
  for (const Case& c :
       {Case{kProgram, "c:\\netscape\\netscape", "c:\\netscape\\netscape"},
        Case{"c:\\netscape.2\\netscape.exe", "c:\\netscape", "c:\\netscape"},
        Case{"/opt/browser/run", "/opt/browser/run", "/opt/browser/run"},
        Case{"", "", "Netscape WWW_Activate"}, Case{".exe", "", "Netscape WWW_Activate"}}) {
    SCOPED_TRACE(c.program);
    dde.log.clear();
    Show("http://x/", c.program);
    // The program is cut at its first dot, even a dot in a directory name:
    // "c:\\netscape.2\\netscape.exe" gives "c:\\netscape". When the cut leaves nothing, the log
    // shows "Netscape WWW_Activate" as the started command.
    EXPECT_EQ(link.ServiceApplication(), c.service_application);
    ASSERT_GE(dde.log.size(), 2u);
    EXPECT_EQ(dde.log[1], std::string("start ") + c.command_line + " failed");
  }
}

TEST_F(BrowserLinkTest, GivesUpAfterThreeAttemptsWhenNetscapeDoesNotStart) {
  dde.running = false;
  dde.start_result = 2;
  Show("http://x/");
  // Each of the three attempts is a failed WWW_Activate connect followed by a failed start. After
  // that comes a single OK message captioned "Ovelin".
  const Log attempt = {"connect Netscape WWW_Activate failed",
                       "start c:\\netscape\\netscape failed"};
  Log expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), attempt.begin(), attempt.end());
  EXPECT_EQ(dde.log, expected);
  ASSERT_EQ(ui.dialogs.messages.size(), 1u);
  EXPECT_EQ(ui.dialogs.messages[0].text, kNoLink);
  EXPECT_EQ(ui.dialogs.messages[0].caption, "Ovelin");
  EXPECT_EQ(ui.dialogs.messages[0].buttons, ui::MessageButtons::kOk);
}

TEST_F(BrowserLinkTest, ConnectsOnceMoreAfterEachStartThatSucceeds) {
  dde.running = false;
  Show("http://x/");
  // Starts succeed here but no server appears, so each attempt connects before and after its
  // start: 3 starts and 6 failed connects.
  EXPECT_EQ(dde.starts, 3);
  EXPECT_EQ(dde.Count("connect Netscape WWW_Activate failed"), 6);
  EXPECT_EQ(ui.dialogs.MessageTexts(), Log{kNoLink});
}

TEST_F(BrowserLinkTest, StartsNetscapeAndSendsTheUrlOnceItAnswers) {
  dde.running = false;
  // With start_runs_server the server answers after the start, so the normal delivery follows the
  // failed connect and the start.
  dde.start_runs_server = true;
  Show("http://x/");
  Log expected = {"connect Netscape WWW_Activate failed", "start c:\\netscape\\netscape"};
  const Log delivered = Delivered("http://x/,,-1,1,,,");
  expected.insert(expected.end(), delivered.begin(), delivered.end());
  EXPECT_EQ(dde.log, expected);
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BrowserLinkTest, IgnoresRequestsThatFailOrTimeOut) {
  // A failed request leaves the log the same as a success and raises no message.
  dde.request_result = false;
  Show("http://x/");
  EXPECT_EQ(dde.log, Delivered("http://x/,,-1,1,,,"));
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

TEST_F(BrowserLinkTest, RepeatsAnAttemptWhoseOpenUrlConversationFailsOnlyABoundedNumberOfTimes) {
  // Only WWW_Activate is accepted, so every WWW_OpenURL connect fails.
  dde.topics = {"WWW_Activate"};
  Show("http://x/");
  // Each attempt: the first round and three repetitions; each round's
  // WWW_OpenURL connect fails, starts the program and fails again.
  constexpr int kRounds = BrowserLink::kAttempts * (1 + BrowserLink::kOpenUrlRepetitions);
  EXPECT_EQ(dde.Count("request 0xFFFFFFFF"), kRounds);
  EXPECT_EQ(dde.Count("connect Netscape WWW_OpenURL failed"), 2 * kRounds);
  EXPECT_EQ(dde.starts, kRounds);
  EXPECT_EQ(dde.Count("request http"), 0);
  EXPECT_EQ(dde.Count("disconnect without"), 0);
  EXPECT_EQ(ui.dialogs.MessageTexts(), Log{kNoLink});
}

TEST_F(BrowserLinkTest, RepeatedAttemptSendsTheUrlWhenNetscapeTakesItLater) {
  int open_url_connects = 0;
  dde.accept = [&](int, std::string_view, std::string_view topic) {
    // Each round tries WWW_OpenURL twice, before and after a start. Connects 1 to 4 therefore fail
    // in rounds one and two, and the fifth, in round three, succeeds: three activate requests and
    // one URL request.
    return topic == "WWW_Activate" || ++open_url_connects > 4;
  };
  Show("http://x/");
  EXPECT_EQ(dde.Count("request 0xFFFFFFFF"), 3);
  EXPECT_EQ(dde.Count("request http://x/,,-1,1,,,"), 1);
  EXPECT_EQ(dde.log.back(), "disconnect");
  EXPECT_TRUE(ui.dialogs.messages.empty());
}

}  // namespace
}  // namespace ovelin
