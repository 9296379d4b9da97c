// The clipboard robot in the running program: its timer rendered as a real
// timer, the desktop's clipboard read and emptied through Qt.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>
#include <string>
#include <vector>

#include "app/toolbar.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "support/app_fixture.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin::qt {
namespace {

using qt::testing::WaitUntil;

// Counts the clipboard as empty when it holds no data or data with no format, which covers both
// ways it may look once the robot has emptied it.
bool ClipboardEmpty() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data == nullptr || data->formats().isEmpty();
}

class ClipboardRobotWindowTest : public ::testing::Test {
 protected:
  // Builds the app with the real Qt clipboard in place of the fixture's fake, renders every window
  // and shows the main one. It then clears the desktop clipboard so that no text left from before
  // is taken as a copy.
  ClipboardRobotWindowTest()
      : app(Platform{
            fixture.fs, fixture.dde, fixture.clock,
            ui::Services{fixture.ui.dialogs, clipboard, fixture.ui.sounds, fixture.ui.loop},
            ovelin::testing::kWindowsDir}) {
    app.CreateWindows();
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    app.ShowMainWindow();
    QGuiApplication::clipboard()->clear();
  }
  // Stops the gather timer and hides every window, so nothing keeps ticking or stays shown after
  // the test.
  ~ClipboardRobotWindowTest() override {
    app.Gather->TimerG.SetEnabled(false);
    for (ui::Form* window : app.Windows()) window->Hide();
  }

  // Declared before app, so fixture and clipboard exist when app's initializer reads them.
  ovelin::testing::AppFixture fixture;
  Clipboard clipboard;
  OvelinApp app;
  Renderer renderer;
};

// With AutoClip checked and capture started, a copied URL goes into the list (only the URL, after
// a blank), the clipboard is emptied and a beep plays. With AutoClip cleared, the next copy opens
// the clip URL dialog holding the URL instead; the timer keeps running and the list keeps its one
// line.
TEST_F(ClipboardRobotWindowTest, CopiedUrlsFillTheListOrOpenTheDialog) {
  app.ClipURL->AutoClip.SetChecked(true);
  app.Bar1->StartCap.Click();

  QGuiApplication::clipboard()->setText(QStringLiteral("http://host/a and more"));
  ASSERT_TRUE(WaitUntil([this] { return app.Gather->GatherL.Count() == 1; }));
  EXPECT_EQ(app.Gather->Items(), std::vector<std::string>{" http://host/a"});
  EXPECT_TRUE(WaitUntil(ClipboardEmpty));
  EXPECT_EQ(fixture.ui.sounds.played, std::vector<std::string>{"beep"});

  // Selected text is no copy: where the desktop has a primary selection,
  // the robot does not watch it.
  QClipboard* desktop = QGuiApplication::clipboard();
  if (desktop->supportsSelection()) {
    desktop->setText(QStringLiteral("http://host/selected"), QClipboard::Selection);
  }

  app.ClipURL->AutoClip.SetChecked(false);
  desktop->setText(QStringLiteral("http://host/b"));
  ASSERT_TRUE(WaitUntil([this] { return app.ClipURL->visible(); }));
  EXPECT_TRUE(renderer.Window(*app.ClipURL)->isVisible());
  EXPECT_EQ(app.ClipURL->ClipEdit.text(), "http://host/b");
  EXPECT_TRUE(WaitUntil(ClipboardEmpty));
  EXPECT_TRUE(app.Gather->TimerG.enabled());
  EXPECT_EQ(app.Gather->GatherL.Count(), 1);
}

}  // namespace
}  // namespace ovelin::qt
