#include "standin.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_link.h"
#include "bus_fixture.h"
#include "launcher.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/dbus/dde_wire.h"
#include "platform/host_dosfs.h"
#include "support/fake_ui.h"

namespace ovelin::standin {
namespace {

using Lines = std::vector<std::string>;
using testing::WaitFor;

constexpr char kStandin[] = OVELIN_BROWSER_STANDIN;

TEST(StandinItemTest, TakesTheUrlFromTheItemAlsoWhenTheArgumentListWasCut) {
  // Each URL's length is in its name; each item below with a cut list is 255 bytes long. For
  // example, 247 URL bytes plus ",,-1,1,," (8 bytes) make 255.
  const std::string url247 = "http://" + std::string(240, 'a');
  const std::string url250 = "http://" + std::string(243, 'b');
  const std::string url254 = "http://" + std::string(247, 'c');
  const std::string url255 = "http://" + std::string(248, 'd');
  struct Case {
    std::string item;
    std::string url;
  };
  // At 255 bytes, any leading part of the trailing list is dropped, down to a lone comma. Shorter
  // items only lose the whole list, so a trailing ",b" stays part of the URL.
  const std::vector<Case> cases = {
      {"http://x/,,-1,1,,,", "http://x/"},
      {"http://x/a,b?c=,,-1,1,,,", "http://x/a,b?c="},
      {"file:///C|/MY DOCS/A.HTM,,-1,1,,,", "file:///C|/MY DOCS/A.HTM"},
      {url247 + ",,-1,1,,", url247},
      {url250 + ",,-1,", url250},
      {url254 + ",", url254},
      {url255, url255},
      // Short items were never cut: what is not the whole list is the URL's.
      {"http://x/a,", "http://x/a,"},
      {"http://x/a,b", "http://x/a,b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(UrlFromItem(c.item), c.url);
  }
}

TEST(StandinItemTest, TurnsDosStyleFileUrlsIntoHostFileUrls) {
  const std::map<std::string, std::string> host = {
      {"C:/NETSCAPE/CACHE/OVELIN$$.HTM", "/r/drive_c/netscape/cache/OVELIN$$.HTM"},
      {"C:/MY DOCS/A.HTM", "/r/drive_c/My Docs/a.htm"},
      {"c:/x#1.htm", "/r/drive_c/x#1.htm"},
      {"/home/u/a b.htm", "/home/u/a b.htm"},
  };
  // The resolver maps the DOS paths in host and returns nullopt for any other, which HostUrl turns
  // into nothing opened.
  const PathResolver resolve = [&](std::string_view dos_path) -> std::optional<std::string> {
    auto it = host.find(std::string(dos_path));
    if (it == host.end()) return std::nullopt;
    return it->second;
  };
  struct Case {
    std::string url;
    std::optional<std::string> opened;
  };
  // "C|" and "c:" both name the drive. Host paths are percent-encoded: a space becomes %20 and #
  // becomes %23. A drive the resolver does not know opens nothing.
  const std::vector<Case> cases = {
      {"file:///C|/NETSCAPE/CACHE/OVELIN$$.HTM", "file:///r/drive_c/netscape/cache/OVELIN$$.HTM"},
      {"file:///C|/MY DOCS/A.HTM", "file:///r/drive_c/My%20Docs/a.htm"},
      {"FILE:///c:/x#1.htm", "file:///r/drive_c/x%231.htm"},
      {"file:////home/u/a b.htm", "file:///home/u/a%20b.htm"},
      {"file:///D|/MISSING.HTM", std::nullopt},
      // Not DOS-style: handed on as they are (in UTF-8).
      {"file:///home/u/a.htm", "file:///home/u/a.htm"},
      {"http://example.com/a b;$(x)`y`", "http://example.com/a b;$(x)`y`"},
      {"HTTP://example.com/caf\xE9", "HTTP://example.com/caf\xC3\xA9"},
      {"ftp://ftp.example.com/", "ftp://ftp.example.com/"},
      // Without a scheme a browser might take it for an option: refused.
      {"-oProxyCommand=x", std::nullopt},
      {"--new-window", std::nullopt},
      {"www.example.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(HostUrl(c.url, resolve), c.opened);
  }
}

TEST(StandinItemTest, ChoosesBrowserCommandsWithTheUrlAsOneArgument) {
  using Commands = std::vector<Lines>;
  const std::string url = "http://x/a b;c";
  struct Case {
    std::string browser_env;
    std::string configured;
    Commands commands;
  };
  // BROWSER wins over the configured command, and its colon-separated entries each give a command.
  // %s becomes the URL as one argument and %% becomes %; with no %s, the URL is appended. An entry
  // made only of separators falls back to the configured command, and with neither set xdg-open is
  // used.
  const std::vector<Case> cases = {
      {"", "", {{"xdg-open", url}}},
      {"", "firefox --new-tab", {{"firefox", "--new-tab", url}}},
      {"lynx", "firefox", {{"lynx", url}}},
      {"w3m:/usr/bin/chromium --app=%s", "", {{"w3m", url}, {"/usr/bin/chromium", "--app=" + url}}},
      {"b %s %s 100%%", "", {{"b", url, url, "100%"}}},
      {"::", "firefox", {{"firefox", url}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browser_env + " | " + c.configured);
    EXPECT_EQ(BrowserCommands(c.browser_env, c.configured, url), c.commands);
  }
}

TEST(StandinItemTest, WritesOneLinePerRequest) {
  // Backslash, tab, CR and LF are escaped and the high byte becomes UTF-8, so each request stays
  // on one line after a tab following the topic.
  EXPECT_EQ(RecordLine("WWW_OpenURL", "a\\b\tc\r\nd\xE9"),
            "WWW_OpenURL\ta\\\\b\\tc\\r\\nd\xC3\xA9");
}

TEST(StandinLauncherTest, QuotesTheBinaryPathForTheShell) {
  // The path is single-quoted, with each embedded quote written as '\'', so $x is not expanded,
  // and "$@" passes every argument on.
  EXPECT_EQ(BrowserStandinLauncher("/opt/o'velin $x/standin"),
            "#!/bin/sh\n"
            "# Netscape for Ovelin: starts the browser stand-in, which answers Ovelin's\n"
            "# requests on the session bus and opens each URL in the desktop's browser.\n"
            "exec '/opt/o'\\''velin $x/standin' \"$@\"\n");
}

// The stand-in as a program on the bus.
class StandinProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::RequireSessionBus();
    ASSERT_TRUE(dir.isValid());
  }

  QString Path(const char* name) const { return dir.filePath(name); }

  // Ends the stand-in of root that the launcher started (it stays, as
  // Netscape would), as the session would end it.
  static void EndStandin(const std::string& root) {
    const QString name = *dbus::DdeBusName("Netscape", root);
    QDBusMessage call =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    call << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    ::kill(static_cast<pid_t>(reply.arguments().value(0).toUInt()), SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return !testing::NameHasOwner(name); }));
  }

  static void WriteExecutable(const QString& path, const std::string& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    file.close();
    // Owner-only permissions with execute, so the launcher and the fake browser can be run.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  static Lines ReadLines(const QString& path) {
    QFile file(path);
    Lines lines;
    if (!file.open(QIODevice::ReadOnly)) return lines;
    // Empty pieces are dropped, including the one after the final newline.
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (!line.isEmpty()) lines.push_back(line.toStdString());
    }
    return lines;
  }

  QTemporaryDir dir;
};

TEST_F(StandinProcessTest, StartProgramStartsTheStandinThroughTheLauncher) {
  HostDosFileSystem fs(dir.path().toStdString());
  ASSERT_TRUE(fs.CreateRootSkeleton().ok());
  WriteExecutable(Path("drive_c/NETSCAPE/netscape"), BrowserStandinLauncher(kStandin));
  dbus::DbusDdeClient client(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
  const std::string service = testing::UniqueService("Standin");
  const std::string record = Path("record.txt").toStdString();

  // Before the start there is no service, so connecting fails.
  ASSERT_FALSE(client.Connect(service, "WWW_Activate"));
  // The test takes a result of 32 or more as a successful start.
  ASSERT_GE(client.StartProgram("C:\\NETSCAPE\\NETSCAPE --service " + service + " --record " +
                                record + " --exit-after 2"),
            32);
  // The start returned once the service was there.
  ASSERT_TRUE(client.Connect(service, "WWW_Activate"));
  EXPECT_TRUE(client.Request("0xFFFFFFFF", 1000));
  client.Disconnect();
  ASSERT_TRUE(client.Connect(service, "WWW_OpenURL"));
  EXPECT_TRUE(client.Request("http://x/a b\tc,,-1,1,,,", 1000));
  client.Disconnect();

  // The tab in the item is written as \t, so the record keeps one line per request.
  EXPECT_EQ(ReadLines(Path("record.txt")),
            (Lines{"WWW_Activate\t0xFFFFFFFF", "WWW_OpenURL\thttp://x/a b\\tc,,-1,1,,,"}));
  // --exit-after: it leaves the bus by itself.
  const QString name = *dbus::DdeBusName(service, fs.root());
  EXPECT_TRUE(WaitFor([&] { return !testing::NameHasOwner(name); }));
}

TEST_F(StandinProcessTest, EndsCleanlyOnSigtermAndLeavesASecondCopyNothingToDo) {
  const std::string service = testing::UniqueService("Standin");
  const QString name = *dbus::DdeBusName(service, dir.path().toStdString());
  const QStringList arguments = {"--service", QString::fromStdString(service), "--root",
                                 dir.path()};
  QProcess standin;
  standin.start(kStandin, arguments);
  ASSERT_TRUE(standin.waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return testing::NameHasOwner(name); }));

  QProcess second;
  // A second copy with the same arguments must exit with code 0 while the first keeps the name.
  second.start(kStandin, arguments);
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(testing::NameHasOwner(name));

  // SIGTERM must give a normal exit with code 0 and release the bus name.
  standin.terminate();
  ASSERT_TRUE(standin.waitForFinished(10000));
  EXPECT_EQ(standin.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(standin.exitCode(), 0);
  EXPECT_FALSE(testing::NameHasOwner(name));
}

// Sets an environment variable for the life of a test.
class ScopedEnv {
 public:
  // Records whether the variable was set, and its value, so the destructor can restore it or unset
  // it again; name must outlive the object.
  ScopedEnv(const char* name, const std::optional<QByteArray>& value)
      : name_(name),
        old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }

 private:
  void Set(const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(name_, *value);
    } else {
      qunsetenv(name_);
    }
  }
  const char* name_;
  std::optional<QByteArray> old_;
};

// Ovelin's default NetscapeProgram, a root with the launcher and with a
// browser in its OVELIN.INI that writes down what it is asked to open.
TEST_F(StandinProcessTest, ShowUrlOpensUrlsAndLocalFilesInTheConfiguredBrowser) {
  const QString root = QFileInfo(dir.path()).canonicalFilePath();
  HostDosFileSystem fs(root.toStdString());
  ASSERT_TRUE(fs.CreateRootSkeleton().ok());
  WriteExecutable(root + "/drive_c/NETSCAPE/netscape", BrowserStandinLauncher(kStandin));
  WriteExecutable(root + "/drive_c/My Docs/a.htm", "<html>");
  const QString opened = root + "/opened.txt";
  WriteExecutable(root + "/browser",
                  // One short line per run: the two browser runs are
                  // started apart and may finish in either order.
                  "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> '" + opened.toStdString() +
                      "'\n");
  WriteExecutable(root + "/windows/OVELIN.INI", "[Ovelin]\r\n[Browser]\r\nCommand=" +
                                                    root.toStdString() + "/browser --new %s\r\n");
  // OVELIN_ROOT points at this root, and BROWSER is unset so the Command from OVELIN.INI is the
  // one used.
  const ScopedEnv root_env("OVELIN_ROOT", root.toUtf8());
  const ScopedEnv browser_env("BROWSER", std::nullopt);

  dbus::DbusDdeClient client(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
  testing::FakeUi ui;
  BrowserLink link(client, fs, ui.app);
  // The DOS path reaches the browser as a host file URL with the space written as %20.
  link.ShowURL("C:\\MY DOCS\\A.HTM", "c:\\netscape\\netscape.exe");
  // The shell characters must arrive as one literal argument; nothing in the URL is run.
  link.ShowURL("http://example.com/a b;$(touch x),c", "c:\\netscape\\netscape.exe");

  // Neither call may show a message.
  EXPECT_TRUE(ui.dialogs.messages.empty());
  Lines expected = {"--new|file://" + root.toStdString() + "/drive_c/My%20Docs/a.htm",
                    "--new|http://example.com/a b;$(touch x),c"};
  // Both sides are sorted, because the two browser runs may finish in either order.
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(WaitFor([&] { return ReadLines(opened).size() >= expected.size(); }));
  Lines got = ReadLines(opened);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);

  // The stand-in stays, as Netscape would; end it as the session would.
  EndStandin(fs.root());
}

// A file URL into the cache, as the URL list or the clipboard dialog hands
// it on, is held to the cache's bounds by the stand-in too: a link planted
// there that leads out of the cache opens nothing.
TEST_F(StandinProcessTest, AFileUrlToALinkOutOfTheCacheOpensNothing) {
  const QString root = QFileInfo(dir.path()).canonicalFilePath();
  HostDosFileSystem fs(root.toStdString());
  ASSERT_TRUE(fs.CreateRootSkeleton().ok());
  WriteExecutable(root + "/drive_c/NETSCAPE/netscape", BrowserStandinLauncher(kStandin));
  WriteExecutable(root + "/drive_c/NETSCAPE/CACHE/M0PAGE00.HTM", "<html>");
  WriteExecutable(root + "/private.txt", "private");
  // A link inside the cache directory that points at a file outside it.
  ASSERT_TRUE(QFile::link(root + "/private.txt", root + "/drive_c/NETSCAPE/CACHE/M0SECRET.HTM"));
  const QString opened = root + "/opened.txt";
  WriteExecutable(root + "/browser",
                  "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toStdString() + "'\n");
  WriteExecutable(root + "/windows/OVELIN.INI",
                  "[Browser]\r\nCommand=" + root.toStdString() + "/browser\r\n");
  const ScopedEnv browser_env("BROWSER", std::nullopt);

  dbus::DbusDdeClient client(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
  testing::FakeUi ui;
  BrowserLink link(client, fs, ui.app);
  // The link out of the cache is kNotProcessed and opens nothing, while the plain cache file is
  // shown.
  EXPECT_EQ(link.ShowURL("file:///C|/NETSCAPE/CACHE/M0SECRET.HTM", "c:\\netscape\\netscape.exe"),
            BrowserLink::Shown::kNotProcessed);
  EXPECT_EQ(link.ShowURL("file:///C|/NETSCAPE/CACHE/M0PAGE00.HTM", "c:\\netscape\\netscape.exe"),
            BrowserLink::Shown::kShown);
  EXPECT_TRUE(WaitFor([&] { return !ReadLines(opened).empty(); }));
  // Exactly one line: only the plain cache file reached the browser.
  EXPECT_EQ(ReadLines(opened),
            Lines{"file://" + root.toStdString() + "/drive_c/NETSCAPE/CACHE/M0PAGE00.HTM"});
  EndStandin(fs.root());
}

// Two roots in one session: the program of one never talks to the browser
// stand-in of the other, which would show that root's files; it starts one
// of its own, for its own root.
TEST_F(StandinProcessTest, AStandinOfAnotherRootIsNeverUsed) {
  QTemporaryDir other_dir;
  const std::string root = dir.path().toStdString();
  const std::string other = other_dir.path().toStdString();
  HostDosFileSystem fs(root);
  ASSERT_TRUE(fs.CreateRootSkeleton().ok());
  WriteExecutable(Path("drive_c/NETSCAPE/netscape"),
                  BrowserStandinLauncher(kStandin, {"--record", root + "/record.txt"}));
  QProcess foreign;
  foreign.start(kStandin, {"--root", other_dir.path(), "--record",
                           QString::fromStdString(other + "/record.txt")});
  ASSERT_TRUE(foreign.waitForStarted());
  ASSERT_TRUE(WaitFor([&] { return testing::NameHasOwner(*dbus::DdeBusName("Netscape", other)); }));

  dbus::DbusDdeClient client(fs, QDBusConnection::sessionBus(), {.root = root});
  testing::FakeUi ui;
  BrowserLink link(client, fs, ui.app);
  EXPECT_EQ(link.ShowURL("http://host/page.htm", "c:\\netscape\\netscape.exe"),
            BrowserLink::Shown::kShown);

  EXPECT_EQ(ReadLines(Path("record.txt")),
            (Lines{"WWW_Activate\t0xFFFFFFFF", "WWW_OpenURL\thttp://host/page.htm,,-1,1,,,"}));
  EXPECT_EQ(ReadLines(QString::fromStdString(other + "/record.txt")), Lines{});
  // The one started for this root ends as the session would end it.
  EndStandin(root);
  foreign.terminate();
  EXPECT_TRUE(foreign.waitForFinished(10000));
}

}  // namespace
}  // namespace ovelin::standin
