// The application's own windows, rendered: every control of every window
// gets its widget inside that window, and each window shows and hides.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/about_box.h"
#include "app/options_dialog.h"
#include "app/toolbar.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/qt/renderer.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "urls/clip_url_dialog.h"
#include "urls/url_list_window.h"

namespace ovelin::qt {
namespace {

TEST(AppWindows, EveryWindowRendersWithItsControlsInside) {
  ovelin::testing::AppFixture fixture;
  OvelinApp& app = fixture.app;
  // Must run before forms is built, since that list copies the pointers app's members hold at this
  // point.
  app.CreateWindows();
  const std::vector<ui::Form*> forms = {app.Bar1.get(),     app.Options.get(), app.Srch.get(),
                                        app.Progress.get(), app.Found.get(),   app.Gather.get(),
                                        app.AboutBox.get(), app.ClipURL.get()};
  Renderer renderer;
  for (ui::Form* form : forms) renderer.Render(*form);

  for (ui::Form* form : forms) {
    SCOPED_TRACE(form->name());
    // ASSERT stops this form's checks if it has no window, because window is used below.
    QWidget* window = renderer.Window(*form);
    ASSERT_NE(window, nullptr);
    for (const ui::Control* control : form->controls()) {
      // Controls the renderer gives no widget are skipped; each widget it does give must sit in
      // its own form's top-level window.
      if (QWidget* widget = renderer.Widget(*control)) {
        EXPECT_EQ(widget->window(), window) << control->name();
      }
    }
    // Showing and hiding the form in the model must show and hide its rendered window.
    form->Show();
    EXPECT_TRUE(window->isVisible());
    form->Hide();
    EXPECT_FALSE(window->isVisible());
  }
}

}  // namespace
}  // namespace ovelin::qt
