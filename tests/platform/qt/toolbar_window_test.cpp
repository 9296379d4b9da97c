// The toolbar as the user meets it: rendered, with its own pictures, driven
// by mouse events.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <set>
#include <string>

#include "app/about_box.h"
#include "app/toolbar.h"
#include "platform/qt/app_pictures.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/renderer.h"
#include "support/app_fixture.h"

namespace ovelin::qt {
namespace {

using qt::testing::Click;
using qt::testing::SendMouse;
using qt::testing::WaitUntil;

// Creates the windows, renders each one into Qt widgets, then shows the main window, so every test
// starts with real widgets on screen; the pictures are registered before any of this.
class ToolbarWindowTest : public ::testing::Test {
 protected:
  ToolbarWindowTest() {
    RegisterAppPictures();
    app.CreateWindows();
    for (ui::Form* window : app.Windows()) renderer.Render(*window);
    app.ShowMainWindow();
  }
  // Hides every window when the test ends, so no window is left showing.
  ~ToolbarWindowTest() override {
    for (ui::Form* window : app.Windows()) window->Hide();
  }

  // Valid only once CreateWindows has run in the constructor.
  TBar1& bar() { return *app.Bar1; }

  // Declared before app on purpose: members are built in declaration order, and app binds to
  // fixture.app, which must already exist.
  ovelin::testing::AppFixture fixture;
  OvelinApp& app = fixture.app;
  Renderer renderer;
};

TEST_F(ToolbarWindowTest, RightClickAndExitEndsTheProgramWithTheSettingsSaved) {
  QWidget* picture = renderer.Widget(bar().Image1);
  ASSERT_NE(picture, nullptr);
  // The right click on the toolbar's image is what opens its popup menu.
  Click(picture, Qt::RightButton);
  QMenu* menu = renderer.Menu(bar().PopupMenu1);
  ASSERT_NE(menu, nullptr);
  // The menu opens through Qt's event handling, not at once, so the test waits for it to become
  // visible.
  ASSERT_TRUE(WaitUntil([menu] { return menu->isVisible(); }));

  QAction* exit = renderer.Action(bar().Quit);
  ASSERT_NE(exit, nullptr);
  // The ampersand marks the mnemonic letter in Qt's item text.
  EXPECT_EQ(exit->text(), "E&xit");
  // The item's rectangle in the menu's own coordinates; an empty one means the item was never laid
  // out.
  const QRect place = menu->actionGeometry(exit);
  ASSERT_FALSE(place.isEmpty());
  // Hovering first makes the item the menu's active one, as a real pointer would, before the click
  // lands on it.
  SendMouse(menu, QEvent::MouseMove, place.center(), Qt::NoButton);
  Click(menu, place.center());

  EXPECT_TRUE(WaitUntil([this] { return app.ui.terminated(); }));
  EXPECT_FALSE(renderer.Window(bar())->isVisible());
  // The fake file system holds the settings file only if it was written on the way out.
  EXPECT_TRUE(fixture.fs.Contents("C:\\WINDOWS\\OVELIN.INI").has_value());
}

TEST_F(ToolbarWindowTest, DraggingAButtonMovesTheWindowUnderTheMouse) {
  bar().UserMove(300, 200);
  QWidget* window = renderer.Window(bar());
  QWidget* arrow = renderer.Widget(bar().RightBtn);
  // The mouse as the screen sees it; each event gives it in the button's
  // coordinates as the button stands at that moment.
  const QPoint grabbed = arrow->mapToGlobal(QPoint(5, 6));
  // The drop point is 20 pixels right of and 10 below the grab point.
  const QPoint dropped = grabbed + QPoint(20, 10);
  // Each event position is mapped back into the button's coordinates as the button stands at that
  // moment.
  SendMouse(arrow, QEvent::MouseButtonPress, arrow->mapFromGlobal(grabbed));
  SendMouse(arrow, QEvent::MouseMove, arrow->mapFromGlobal(dropped));
  // The window has followed the mouse by the same 20 and 10, so the drop point maps back to the
  // grabbed point 5, 6.
  EXPECT_EQ(arrow->mapFromGlobal(dropped), QPoint(5, 6)) << "the grabbed point is under the mouse";
  SendMouse(arrow, QEvent::MouseButtonRelease, arrow->mapFromGlobal(dropped));
  // 300 + 20 and 200 + 10: the drag moves the window by exactly the mouse's offset.
  EXPECT_EQ(bar().left(), 320);
  EXPECT_EQ(bar().top(), 210);
  EXPECT_EQ(window->pos(), QPoint(320, 210));
  EXPECT_FALSE(bar().Dragging);
}

// Every picture a window names is drawn, and draws something.
TEST_F(ToolbarWindowTest, EveryPictureNamedByAWindowIsDrawn) {
  // A set, so a picture named by several controls is checked once.
  std::set<std::string> names;
  for (const ui::Form* window : app.Windows()) {
    for (const ui::Control* control : window->controls()) {
      if (const auto* button = dynamic_cast<const ui::Button*>(control)) {
        // A button may have no picture and is skipped then; every image's name is taken, even an
        // empty one, which then fails HasPicture.
        if (!button->picture().empty()) names.insert(button->picture());
      } else if (const auto* image = dynamic_cast<const ui::Image*>(control)) {
        names.insert(image->picture());
      }
    }
  }
  EXPECT_GE(names.size(), 12u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(HasPicture(name));
    const QImage drawn = PicturePixmap(name, QSize(64, 64)).toImage();
    int painted = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      // Counts the pixels with any opacity at all.
      for (int x = 0; x < drawn.width(); ++x) painted += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
    }
    // More than one eighth of the 4096 pixels, that is more than 512, must be painted.
    EXPECT_GT(painted, 64 * 64 / 8);
  }
}

}  // namespace
}  // namespace ovelin::qt
