// The search dialog and the found window rendered, with Qt's own message loop
// running inside the listing: Enter in the text field and the Stop button as
// the user meets them.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <string>

#include "app/ovelin_app.h"
#include "cache/found_window.h"
#include "cache/search_dialog.h"
#include "platform/qt/pictures.h"
#include "platform/qt/qt_events.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/renderer.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/sample_cache.h"

namespace ovelin::qt {
namespace {

using qt::testing::Activate;
using qt::testing::Click;
using qt::testing::Key;

class ListingWindowTest : public ::testing::Test {
 protected:
  // Builds the sample cache in fs before app, and pins the clock so date choices such as
  // "creation" resolve the same on every run. Only the three forms a listing touches are rendered.
  // Giving the renderer to the loop lets the listing's message passes run Qt's events.
  ListingWindowTest()
      : cache(ovelin::testing::AddSampleRoot(fs)),
        app(Platform{fs, dde, clock, ui::Services{dialogs, clipboard, sounds, loop},
                     ovelin::testing::kWindowsDir}) {
    RegisterPlaceholderPictures();
    clock.now = {1997, 1, 1, 12, 0, 0};
    app.CreateWindows();
    for (ui::Form* form :
         {static_cast<ui::Form*>(app.Srch.get()), static_cast<ui::Form*>(app.Found.get()),
          static_cast<ui::Form*>(app.Progress.get())}) {
      renderer.Render(*form);
    }
    loop.SetRenderer(&renderer);
  }

  // How often the listing opened the sample's home page.
  long HomePageOpens() const {
    return std::count_if(fs.opened.begin(), fs.opened.end(), [this](const std::string& path) {
      return path.ends_with(cache.documents().front().name);
    });
  }

  // Declared before cache and app, so fs exists when both are built from it.
  ovelin::testing::MemoryDosFileSystem fs;
  SampleCache cache;
  ovelin::testing::SilentDde dde;
  ovelin::testing::PinnedClock clock;
  ovelin::testing::FakeDialogs dialogs;
  Clipboard clipboard;
  Sounds sounds;
  MessageLoop loop;
  OvelinApp app;
  Renderer renderer;
};

TEST_F(ListingWindowTest, EnterInTheTextFieldListsOnceIntoTheShownList) {
  app.Srch->FDateC1.SetText("creation");
  app.Srch->STxt.SetText("harbour");
  app.Srch->SetFocus(&app.Srch->STxt);
  app.Srch->Show();
  ASSERT_TRUE(Activate(renderer.Window(*app.Srch)));
  ASSERT_EQ(QApplication::focusWidget(), renderer.Widget(app.Srch->STxt));

  // Opens made during setup are cleared, so only this listing's opens are counted.
  fs.opened.clear();
  Key(Qt::Key_Return, "\r");
  EXPECT_EQ(HomePageOpens(), 2) << "one text probe and one title probe: one listing";
  EXPECT_FALSE(renderer.Window(*app.Srch)->isVisible());
  EXPECT_TRUE(renderer.Window(*app.Found)->isVisible());
  const int lines = app.Found->FoundL.Count();
  EXPECT_GT(lines, 1);
  EXPECT_TRUE(app.settings.FoundListActive);
  // The rendered view must show as many rows as the model list, with the newest (last) line
  // current.
  auto* view = qobject_cast<QAbstractItemView*>(renderer.Widget(app.Found->FoundL));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->rowCount(), lines);
  EXPECT_EQ(view->currentIndex().row(), lines - 1);
  EXPECT_FALSE(app.Found->WWWURL.text().empty());
}

TEST_F(ListingWindowTest, StopClickedWhileListingEndsItAfterTheCurrentEntry) {
  app.Srch->FDateC1.SetText("creation");
  QWidget* stop = renderer.Widget(app.Found->StopBtn);
  ASSERT_NE(stop, nullptr);
  EXPECT_FALSE(stop->isEnabled());
  bool clicked_enabled = false;
  // Runs in the listing's first pass of the message loop.
  QTimer::singleShot(0, [&] {
    // Records whether Stop was enabled while the listing was running, then clicks it.
    clicked_enabled = stop->isEnabled();
    Click(stop);
  });
  // Click runs the whole listing before it returns; the zero-delay timer above fires inside it.
  app.Srch->OKBtn.Click();
  EXPECT_TRUE(clicked_enabled);
  // Stop took effect after the first entry: one file counted and at most one line listed.
  EXPECT_EQ(app.Found->NFiles.caption(), "1 Files");
  EXPECT_LE(app.Found->FoundL.Count(), 1);
  // Once the listing ends, Stop is disabled again and Refresh is enabled.
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(renderer.Widget(app.Found->Refresh)->isEnabled());
}

}  // namespace
}  // namespace ovelin::qt
