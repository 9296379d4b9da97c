// Starting the program as a desktop does: the built ovelin binary, a second
// start while one runs, a start without a display, and a sample root whose
// launcher brings the browser stand-in and through it the desktop's browser.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/browser_link.h"
#include "e2e/e2e_support.h"
#include "launcher.h"
#include "platform/dbus/dbus_dde_client.h"
#include "platform/dbus/single_instance.h"
#include "platform/host_dosfs.h"
#include "support/fake_ui.h"

namespace ovelin::e2e {
namespace {

bool InstanceRuns() {
  const QDBusReply<bool> owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(
      QString::fromLatin1(dbus::kInstanceName));
  return owned.isValid() && owned.value();
}

class ProgramStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus";
    ASSERT_TRUE(dir_.isValid());
    root_ = QFileInfo(dir_.path()).canonicalFilePath() + "/root";
  }

  // The program's environment: the temporary root, and no display unless
  // display names one.
  QProcessEnvironment Environment(const std::optional<QString>& platform) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("OVELIN_ROOT", root_);
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    if (platform) env.insert("QT_QPA_PLATFORM", *platform);
    return env;
  }

  // Runs the program to its end; its exit code and its standard error.
  static std::pair<int, QString> Run(QProcess& program) {
    program.start(QString::fromUtf8(kProgram), {});
    if (!program.waitForFinished(30000)) return {-1, "did not end"};
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2,
            QString::fromLocal8Bit(program.readAllStandardError())};
  }

  QTemporaryDir dir_;
  QString root_;
};

TEST_F(ProgramStartTest, WithoutADisplayItSaysSoInOneLineAndPointsToTheCommandLineTool) {
  QProcess bare;
  bare.setProcessEnvironment(Environment(std::nullopt));
  const auto [bare_code, bare_error] = Run(bare);
  EXPECT_EQ(bare_code, 1);
  EXPECT_EQ(bare_error.count('\n'), 1) << bare_error.toStdString();
  EXPECT_TRUE(bare_error.startsWith("ovelin: no display")) << bare_error.toStdString();
  EXPECT_TRUE(bare_error.contains("ovelin-cli")) << bare_error.toStdString();

  // A display that is named but cannot be opened: Qt's own lines about its
  // platform plugins give way to the same kind of line.
  QProcess unreachable;
  QProcessEnvironment env = Environment(QStringLiteral("xcb"));
  env.insert("DISPLAY", ":97");
  unreachable.setProcessEnvironment(env);
  const auto [code, error] = Run(unreachable);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
  EXPECT_TRUE(error.startsWith("ovelin: cannot open the display ':97'")) << error.toStdString();
  EXPECT_TRUE(error.contains("ovelin-cli")) << error.toStdString();
}

TEST_F(ProgramStartTest, ASecondStartBringsTheRunningToolbarForwardAndEnds) {
  ASSERT_FALSE(InstanceRuns()) << "an Ovelin runs on this bus already";
  QProcess first;
  first.setProcessEnvironment(Environment(QStringLiteral("offscreen")));
  first.start(QString::fromUtf8(kProgram), {});
  ASSERT_TRUE(first.waitForStarted());
  ASSERT_TRUE(WaitFor(InstanceRuns)) << first.readAllStandardError().toStdString();

  QProcess second;
  second.setProcessEnvironment(Environment(QStringLiteral("offscreen")));
  const auto [code, error] = Run(second);
  EXPECT_EQ(code, 0) << error.toStdString();
  EXPECT_TRUE(error.contains("already running")) << error.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(InstanceRuns());

  // The first start made the root and gave it the launcher of the stand-in
  // built beside the program.
  EXPECT_EQ(ReadHostFile(root_ + "/" + standin::kLauncherPath),
            standin::BrowserStandinLauncher(QFileInfo(kStandin).canonicalFilePath().toStdString()));

  first.terminate();
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_TRUE(WaitFor([] { return !InstanceRuns(); }));
}

TEST(SingleInstanceTest, TheOwnerIsAskedToComeForwardByALaterClaim) {
  ASSERT_FALSE(InstanceRuns());
  dbus::SingleInstance owner(QDBusConnection::sessionBus());
  int activated = 0;
  owner.on_activate = [&activated] { ++activated; };
  ASSERT_EQ(owner.Claim(), dbus::SingleInstance::ClaimResult::kFirst);

  // A later start, on a connection of its own; it waits for the owner's
  // answer, which this thread gives while it waits for the claim to end.
  std::atomic<int> result = -1;
  std::thread later([&result] {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "later");
    {
      dbus::SingleInstance instance(bus);
      result = static_cast<int>(instance.Claim());
    }
    QDBusConnection::disconnectFromBus("later");
  });
  EXPECT_TRUE(WaitFor([&result] { return result != -1; }));
  later.join();
  EXPECT_EQ(result, static_cast<int>(dbus::SingleInstance::ClaimResult::kActivated));
  EXPECT_EQ(activated, 1);
  EXPECT_TRUE(InstanceRuns());
}

// The sample root as a newcomer gets it: its launcher starts the stand-in,
// which hands the page to the desktop's browser (here a script that writes
// down what it is given).
TEST_F(ProgramStartTest, TheSampleRootsLauncherReachesTheDesktopsBrowser) {
  ASSERT_FALSE(ServiceRuns("Netscape"));
  ASSERT_EQ(MakeSampleRoot(root_), "");
  const QString launcher = root_ + "/" + standin::kLauncherPath;
  EXPECT_TRUE(QFileInfo(launcher).isExecutable());
  EXPECT_EQ(ReadHostFile(launcher),
            standin::BrowserStandinLauncher(QFileInfo(kStandin).canonicalFilePath().toStdString()));

  const QString opened = QFileInfo(dir_.path()).canonicalFilePath() + "/opened.txt";
  const QString browser = QFileInfo(dir_.path()).canonicalFilePath() + "/browser";
  {
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toStdString() + "'\n").c_str());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The stand-in takes both from the environment the program passes on.
  qputenv("BROWSER", browser.toLocal8Bit());
  qputenv("OVELIN_ROOT", root_.toLocal8Bit());

  HostDosFileSystem fs(root_.toStdString());
  dbus::DbusDdeClient dde(fs, QDBusConnection::sessionBus(), {.root = fs.root()});
  testing::FakeUi ui;
  BrowserLink link(dde, fs, ui.app);
  link.ShowURL("C:\\NETSCAPE\\NETSCAPE.INI", "c:\\netscape\\netscape.exe");
  qunsetenv("BROWSER");
  qunsetenv("OVELIN_ROOT");

  EXPECT_TRUE(ui.dialogs.messages.empty());
  EXPECT_TRUE(WaitFor([&] { return !ReadLines(opened).empty(); }));
  EXPECT_EQ(ReadLines(opened), std::vector<std::string>{"file://" + root_.toStdString() +
                                                        "/drive_c/NETSCAPE/NETSCAPE.INI"});
  EndStandin(root_.toStdString());
}

}  // namespace
}  // namespace ovelin::e2e
