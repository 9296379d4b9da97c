// Values of a page whose URL is known are resolved against it before the
// index is asked, when the index is a hash file read as records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cache/sample_cache_db.h"
#include "rebuild/rebuild_fixture.h"
#include "support/index_fixture.h"

namespace ovelin {
namespace {

using ::testing::ElementsAre;
using testing::ImageLine;
using testing::IndexDocument;
using testing::kCache;

class LinkResolutionTest : public testing::RebuildFixture {
 protected:
  void SetUp() override {
    std::string why;
    if (!HashFileLibraryAvailable(&why)) GTEST_SKIP() << "no libdb.so.2: " << why;
    // Two sites with a logo of the same relative path, and one site's
    // background two directories up from its page.
    const std::string db = testing::IndexFile({
        {"http://one.example/a/b/page.htm", "M0PAGE1.HTM", "text/html"},
        {"http://one.example/a/b/images/logo.gif", "M0LOGO1.GIF"},
        {"http://two.example/a/b/page.htm", "M0PAGE2.HTM", "text/html"},
        {"http://two.example/a/b/images/logo.gif", "M0LOGO2.GIF"},
        {"http://one.example/gx/back.gif", "M0BACK.GIF"},
    });
    ASSERT_FALSE(db.empty());
    f.fs.AddFile(std::string(kCache) + "\\fat.db", db);
    const std::string page =
        "<BODY BACKGROUND=\"../../gx/back.gif\"><IMG SRC=\"images/logo.gif\">"
        "<img src=../../gx/back.gif></BODY>";
    f.fs.AddFile(std::string(kCache) + "\\M0PAGE1.HTM", page);
    f.fs.AddFile(std::string(kCache) + "\\M0PAGE2.HTM", page);
    // Which logo a scan for the bare value meets first in the file.
    first_logo_ = app().index.CacheFileForUrl("images/logo.gif").str();
    ASSERT_TRUE(first_logo_ == "M0LOGO1.GIF" || first_logo_ == "M0LOGO2.GIF");
  }

  std::string Output() { return *f.fs.Contents(std::string(kCache) + "\\ovelin$$.htm"); }
  void RebuildPage(std::string_view name) {
    Rebuild(std::string(kCache) + "\\" + std::string(name), std::string(kCache) + "\\ovelin$$.htm");
  }

  std::string first_logo_;
};

TEST_F(LinkResolutionTest, EachSitesPageGetsItsOwnLogoAndTheBackgroundUpTwoDirectories) {
  for (const auto& [page, logo] :
       {std::pair{"M0PAGE1.HTM", "M0LOGO1.GIF"}, std::pair{"M0PAGE2.HTM", "M0LOGO2.GIF"}}) {
    app().Found->WWWURL.SetText("");
    RebuildPage(page);
    const std::string back = std::string_view(page) == "M0PAGE1.HTM" ? "M0BACK.GIF" : "MISSING.GIF";
    EXPECT_EQ(Output(), "<BODY BACKGROUND=\"" + back + "\"><IMG SRC=\"" + logo +
                            "\"><img src=" + back + "></BODY>")
        << page;
    // The list shows the values as the lookups always took them (the same
    // line once; no image file is in this cache).
    EXPECT_THAT(ListLines(),
                ElementsAre(ImageLine("/../gx/back.gif", back + " not found"),
                            ImageLine("images/logo.gif", std::string(logo) + " not found")))
        << page;
  }
}

TEST_F(LinkResolutionTest, APageWithoutAWebUrlLooksValuesUpAsTheyStand) {
  app().Found->WWWURL.SetText("c:\\somewhere\\page.htm");
  RebuildPage("M0PAGE2.HTM");
  EXPECT_EQ(Output(), "<BODY BACKGROUND=\"MISSING.GIF\"><IMG SRC=\"" + first_logo_ +
                          "\"><img src=MISSING.GIF></BODY>");
}

}  // namespace
}  // namespace ovelin
