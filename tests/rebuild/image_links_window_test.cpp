#include "rebuild/image_links_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "rebuild/rebuild_fixture.h"

namespace ovelin {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ImageLine;

class ImageLinksWindowTest : public testing::RebuildFixture {
 protected:
  ImageLinksWindowTest() {
    settings().RebuildOutput = "c:\\netscape\\cache\\ovelin$$.htm";
    f.fs.AddFile("c:\\netscape\\cache\\ovelin$$.htm", "<html></html>");
    progress().Show();
  }
};

TEST_F(ImageLinksWindowTest, ViewImageShowsTheSelectedLinesCacheFile) {
  // The value column was cut to 45 characters, so a long value does not
  // shift the name.
  progress().List.Add(ImageLine(std::string(60, 'v'), "M0LOGO.GIF exists"));
  progress().List.UserSelect(0);
  progress().View.Click();
  progress().List.DoubleClick();
  EXPECT_THAT(Shown(), ElementsAre("file:///c|/netscape/cache/M0LOGO.GIF",
                                   "file:///c|/netscape/cache/M0LOGO.GIF"));
  EXPECT_TRUE(progress().visible());
}

TEST_F(ImageLinksWindowTest, ViewImageShowsNothingForANameThatLeadsOutOfTheCache) {
  // A page or the index can make the name of a line lead elsewhere; the
  // files those names reach exist here, so only the name keeps them back.
  for (const char* name : {"M0\\..\\..\\X", "M0/../x", "C:\\X", "..\\X"}) {
    f.fs.AddFile(std::string(testing::kCache) + "\\" + name, "not a cache file");
    progress().List.Add(ImageLine("http://evil/pic.gif", std::string(name) + " not found"));
  }
  for (int k = 0; k < progress().List.Count(); ++k) {
    progress().List.UserSelect(k);
    progress().View.Click();
  }
  EXPECT_THAT(Shown(), IsEmpty());
  EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(ImageLinksWindowTest, ViewImageWithoutASelectionAsksForOne) {
  progress().List.Add(ImageLine("a.gif", "M0LOGO.GIF exists"));
  progress().View.Click();
  EXPECT_THAT(Messages(), ElementsAre("Please select an image first"));
  EXPECT_THAT(Shown(), IsEmpty());
}

TEST_F(ImageLinksWindowTest, ViewDocumentShowsTheOutputAndCloses) {
  progress().ViewDoc.Click();
  EXPECT_THAT(Shown(), ElementsAre("file:///c|/netscape/cache/ovelin$$.htm"));
  EXPECT_FALSE(progress().visible());

  // Without a caption nothing is shown.
  progress().SetCaption("");
  progress().Show();
  progress().ViewDoc.Click();
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_FALSE(progress().visible());
}

TEST_F(ImageLinksWindowTest, KeysOfTheWindow) {
  // Enter in the list: View Document.
  EXPECT_EQ(progress().List.KeyPress('\r'), 0);
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_FALSE(progress().StopRequested);

  // Enter on a focused button is that button's own.
  progress().Show();
  EXPECT_EQ(progress().View.KeyPress('\r'), '\r');
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_TRUE(progress().visible());

  // Esc anywhere: Close, with a stop request.
  EXPECT_EQ(progress().View.KeyPress('\x1b'), 0);
  EXPECT_TRUE(progress().StopRequested);
  EXPECT_FALSE(progress().visible());

  progress().StopRequested = false;
  progress().Show();
  progress().KeyPress('\x1b');
  EXPECT_TRUE(progress().StopRequested);
  EXPECT_FALSE(progress().visible());

  // Other keys do nothing here.
  progress().Show();
  EXPECT_EQ(progress().List.KeyPress('a'), 'a');
  EXPECT_TRUE(progress().visible());
}

TEST_F(ImageLinksWindowTest, CloseButtonStopsTitleBarDoesNot) {
  progress().Close();
  EXPECT_FALSE(progress().visible());
  EXPECT_FALSE(progress().StopRequested);

  progress().Show();
  progress().Cancel.Click();
  EXPECT_FALSE(progress().visible());
  EXPECT_TRUE(progress().StopRequested);
}

}  // namespace
}  // namespace ovelin
