/*
 * Tests the About box that the application fixture creates: its layout, and its focus when it is
 * opened from the toolbar. It also covers closing the box by Enter or Esc, and the Update button,
 * which sends the home page as a request recorded in dde.calls, but only while a home page is set.
 */
#include "app/about_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/toolbar.h"
#include "support/app_fixture.h"

namespace ovelin {
namespace {

using testing::AppFixture;

class AboutBoxTest : public ::testing::Test, public AppFixture {
 protected:
  // Every test starts with all windows created and the main window shown, as in a running program.
  AboutBoxTest() {
    app.CreateWindows();
    app.ShowMainWindow();
  }
  TAboutBox& box() { return *app.AboutBox; }
};

TEST_F(AboutBoxTest, OpensCentredWithOkFocusedAndTheVersion) {
  EXPECT_EQ(box().caption(), "About");
  EXPECT_EQ(box().border, ui::Form::Border::kDialog);
  EXPECT_EQ(box().placement, ui::Form::Placement::kScreenCenter);
  EXPECT_EQ(box().width(), 348);
  EXPECT_EQ(box().height(), 213);
  EXPECT_EQ(box().ProductName.caption(), "Ovelin 0.89");
  EXPECT_EQ(box().ProductName.parent(), &box().Panel1);
  EXPECT_EQ(box().ProgramIcon.parent(), &box().Panel1);
  EXPECT_TRUE(box().ProgramIcon.stretch);
  EXPECT_TRUE(box().OKButton.font().bold);
  EXPECT_EQ(box().Update.caption(), "Update...");
  // Both buttons stand under the panel.
  for (const ui::Button* button : {&box().OKButton, &box().Update}) {
    EXPECT_GE(button->top(), box().Panel1.top() + box().Panel1.height()) << button->name();
  }

  // Focus is put on Update first, so the checks below show that opening the box moves focus back
  // to OK. An empty modal_forms list shows that the box is not run modally.
  box().SetFocus(&box().Update);
  app.Bar1->About.Click();
  EXPECT_TRUE(box().visible());
  EXPECT_EQ(box().focused(), &box().OKButton);
  EXPECT_TRUE(ui.loop.modal_forms.empty());
}

TEST_F(AboutBoxTest, EnterAndEscCloseItFromTheBoxAndEitherButton) {
  box().SetHomePage("http://ovelin.test/");  // Update takes keys only when enabled
  for (ui::Control* target :
       std::initializer_list<ui::Control*>{&box(), &box().OKButton, &box().Update}) {
    for (const char key : {'\r', '\x1b'}) {
      SCOPED_TRACE(target->name() + (key == '\r' ? " Enter" : " Esc"));
      box().Show();
      target->KeyPress(key);
      EXPECT_FALSE(box().visible());
    }
    box().Show();
    // Keys other than Enter and Esc, TAB and a lone LF included, must leave the box open.
    for (const char key : {'a', ' ', '\t', '\n'}) target->KeyPress(key);
    EXPECT_TRUE(box().visible()) << target->name();
  }
  EXPECT_TRUE(app.Bar1->visible()) << "closing the box leaves the program running";
  EXPECT_FALSE(app.ui.terminated());
}

TEST_F(AboutBoxTest, UpdateOpensTheBuildsHomePageAndIsDisabledWithoutOne) {
  EXPECT_EQ(box().home_page(), kOvelinHomePage);
  // With dde.answers set the request goes through. The box stays open after Update, and the
  // request carries the page followed by ",,-1,1,,,".
  dde.answers = true;
  box().SetHomePage("http://ovelin.test/");
  box().Show();
  EXPECT_TRUE(box().Update.enabled());
  EXPECT_EQ(box().Update.hint(), "Check WWW for new version");
  box().Update.Click();
  EXPECT_TRUE(box().visible());
  EXPECT_NE(std::find(dde.calls.begin(), dde.calls.end(),
                      std::string("request http://ovelin.test/,,-1,1,,,")),
            dde.calls.end());

  // A build without a home page has nothing to open: the button says so.
  dde.calls.clear();
  box().SetHomePage("");
  EXPECT_FALSE(box().Update.enabled());
  EXPECT_EQ(box().Update.hint(), "This build has no home page");
  // Neither the click on the disabled button nor a direct UpdateClick may send anything or show a
  // message.
  box().Update.Click();
  box().UpdateClick();
  EXPECT_TRUE(dde.calls.empty());
  EXPECT_TRUE(ui.dialogs.messages.empty());

  box().OKButton.Click();
  EXPECT_FALSE(box().visible());
}

}  // namespace
}  // namespace ovelin
