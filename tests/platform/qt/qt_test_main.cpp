// The Qt tests run on a real QApplication, on the offscreen platform unless
// the environment asks for another.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

// The offscreen platform reports every raise() and keyboard grab it cannot
// do; those lines say nothing about the tests.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
  qt_message_output(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
