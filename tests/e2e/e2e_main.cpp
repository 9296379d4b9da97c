// The end-to-end tests run the program's windows on a real QApplication
// (offscreen unless the environment asks for another platform), each test
// process on a session bus of its own: the browser stand-in they start
// offers the well-known "Netscape" service, and a desktop session's own
// stand-in (or a second test process) must never answer in its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kOwnBus[] = "OVELIN_E2E_OWN_BUS";

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  }
  return false;
}

// Runs this program again under dbus-run-session, which gives it a private
// bus and ends that bus (and whatever the tests started on it) afterwards.
// Returns only when that cannot be done; the tests then use the bus at hand.
void RunOnOwnBus(int argc, char** argv) {
  setenv(kOwnBus, "1", 1);
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  std::vector<char*> arguments = {const_cast<char*>("dbus-run-session"), const_cast<char*>("--"),
                                  self};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  arguments.push_back(nullptr);
  execvp("dbus-run-session", arguments.data());
}

// The offscreen platform reports every raise() and keyboard grab it cannot
// do, and Qt its missing runtime folder; those lines say nothing about the
// tests.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support")) ||
      message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR"))) {
    return;
  }
  qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (!OnlyListing(argc, argv) && std::getenv(kOwnBus) == nullptr) RunOnOwnBus(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
