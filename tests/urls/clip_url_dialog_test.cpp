/*
 * Tests for the clipboard URL dialog TClipURL, run on a ClipboardFixture. Each test puts text on
 * the fake clipboard, calls Show, and checks the edit's text, the cache file found, and which
 * buttons are enabled. It then checks what each button does to the browser's requests, the URL
 * list, the sounds and the clipboard. Show on an open dialog keeps what it holds, so loops press
 * Cancel or build a fresh fixture before the next Show.
 */
#include "urls/clip_url_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "urls/clipboard_fixture.h"

namespace ovelin {
namespace {

using testing::ClipboardFixture;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Texts;

constexpr char kIndex[] = "http://www.harbourview.com/index.html";
constexpr char kMenu[] = "http://www.harbourview.com/dining/menu.html";
constexpr char kWine[] = "http://www.harbourview.com/dining/wine.html";

// The controls are listed in controls() order, which is not their tab order: ClipEdit comes first
// but has tab 3.
TEST(ClipUrlDialogTest, LaysOutTheDialog) {
  ClipboardFixture t;
  TClipURL& d = t.dialog();
  EXPECT_EQ(d.caption(), "Clipboard contents:");
  EXPECT_EQ(d.bounds(), (ui::Rect{71, 107, 517, 89}));
  EXPECT_TRUE(d.client_size);
  EXPECT_EQ(d.border, ui::Form::Border::kDialog);
  EXPECT_TRUE(d.system_menu);
  EXPECT_TRUE(d.minimize_button);
  EXPECT_EQ(d.font(), (ui::Font{"System", 13, false}));
  EXPECT_FALSE(d.visible());
  EXPECT_FALSE(d.AutoClip.checked());

  Texts controls;
  for (const ui::Control* c : d.controls()) {
    const ui::Rect& r = c->bounds();
    controls.push_back(c->name() + " \"" + c->caption().str() + "\" " + std::to_string(r.left) +
                       "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
                       std::to_string(r.height) + " tab " + std::to_string(c->tab_order()));
  }
  EXPECT_THAT(controls, ElementsAre("ClipEdit \"\" 10,7 495x24 tab 3",
                                    "CacheGet \"Get from cache\" 14,52 110x23 tab 0",
                                    "WWWGet \"Get from WWW\" 134,52 110x23 tab 1",
                                    "AddURLList \"Add to URL List\" 256,36 110x23 tab 2",
                                    "CancelURL \"Cancel\" 394,52 110x23 tab 4",
                                    "AutoClip \"Automatically\" 258,64 115x17 tab 5"));
}

// Only leading spaces are removed, and an all-space text keeps one, so "    " shows as " ". Any
// non-space byte ends the stripping. WWW and Add stay enabled even for empty text.
TEST(ClipUrlDialogTest, ShowTakesTheClipboardTextWithoutLeadingBlanks) {
  const struct {
    const char* clipboard;
    const char* shown;
  } cases[] = {
      {"   http://host/page.htm and more\r\nwords", "http://host/page.htm and more\r\nwords"},
      {" \x95http://host/x", "\x95http://host/x"},
      {"    ", " "},
      {"", ""},
  };
  for (const auto& c : cases) {
    ClipboardFixture t;
    t.Copy(c.clipboard);
    t.dialog().Show();
    EXPECT_EQ(t.dialog().ClipEdit.text(), std::string_view(c.shown)) << c.clipboard;
    EXPECT_TRUE(t.dialog().WWWGet.enabled());
    EXPECT_TRUE(t.dialog().AddURLList.enabled());
    EXPECT_EQ(t.clipboard().text, c.clipboard) << "showing leaves the clipboard alone";
  }
}

// A clipboard with no text, unlike one holding an empty string, leaves the edit as it was and
// enables only Cancel.
TEST(ClipUrlDialogTest, ShowWithoutTextKeepsTheLastTextAndOffersOnlyCancel) {
  ClipboardFixture t;
  t.dialog().Show();
  EXPECT_EQ(t.dialog().ClipEdit.text(), "");
  EXPECT_FALSE(t.dialog().CacheGet.enabled());
  EXPECT_FALSE(t.dialog().WWWGet.enabled());
  EXPECT_FALSE(t.dialog().AddURLList.enabled());
  EXPECT_TRUE(t.dialog().CancelURL.enabled());
  t.dialog().CancelURL.Click();

  t.Copy(kIndex);
  t.dialog().Show();
  ASSERT_TRUE(t.dialog().CacheGet.enabled());
  t.dialog().CancelURL.Click();

  // A picture-only clipboard counts as having no text. The edit keeps kIndex from the previous
  // Show, yet the buttons are disabled.
  t.clipboard().text.reset();
  t.clipboard().picture_only = true;
  t.dialog().Show();
  EXPECT_EQ(t.dialog().ClipEdit.text(), kIndex);
  EXPECT_FALSE(t.dialog().CacheGet.enabled());
  EXPECT_FALSE(t.dialog().WWWGet.enabled());
  EXPECT_FALSE(t.dialog().AddURLList.enabled());
}

// The second Show finds the dialog still open and neither rereads the clipboard nor redoes the
// cache lookup.
TEST(ClipUrlDialogTest, ShowingAnOpenDialogKeepsItsContents) {
  ClipboardFixture t;
  t.Copy(kIndex);
  t.dialog().Show();
  t.dialog().ClipEdit.UserSetText("edited");
  t.Copy("http://other/");
  t.dialog().Show();
  EXPECT_EQ(t.dialog().ClipEdit.text(), "edited");
  EXPECT_TRUE(t.dialog().CacheGet.enabled());
}

TEST(ClipUrlDialogTest, ResolvesFileUrlsAndLooksUpTheCache) {
  ClipboardFixture t;
  ASSERT_EQ(t.f.app.settings.CacheDir, "C:\\NETSCAPE\\CACHE");
  const std::string menu = "C:\\NETSCAPE\\CACHE\\" + t.Document(kMenu).name;
  const std::string wine = "C:\\NETSCAPE\\CACHE\\" + t.Document(kWine).name;
  const struct {
    const char* base_directory;
    const char* clipboard;
    const char* shown;
    std::string cache_file;  // empty: "Get from cache" stays disabled
  } cases[] = {
      {"", "file:///c|/netscape/cache/M0ABCDEF.HTM", "file:///c|/netscape/cache/M0ABCDEF.HTM",
       "C:\\NETSCAPE\\CACHE\\M0ABCDEF.HTM"},
      // Only the length of the cache's URL counts before a cache file name.
      {"", "FILE:///d|/netscape/other/M0ABCDEF.HTM", "FILE:///d|/netscape/other/M0ABCDEF.HTM",
       "C:\\NETSCAPE\\CACHE\\M0ABCDEF.HTM"},
      {"", "file:///C|/NETSCAPE/CACHE/page2.html", "page2.html", ""},
      {"http://www.harbourview.com/dining/", "file:///C|/NETSCAPE/CACHE/wine.html", kWine, wine},
      {"http://www.harbourview.com/dining/", "file:///c|/netscape/cache/m0lower.htm",
       "http://www.harbourview.com/dining/m0lower.htm", ""},
      {"", kMenu, kMenu, menu},
      {"", "http://www.harbourview.com/nothing.html", "http://www.harbourview.com/nothing.html",
       ""},
      // A local file outside the cache stays a file URL, and is no cache file.
      {"http://www.harbourview.com/dining/", "file:///c|/docs/readme.htm",
       "file:///c|/docs/readme.htm", ""},
      {"", "file://c|/netscape/cache/M0ABCDEF.HTM", "file://c|/netscape/cache/M0ABCDEF.HTM", ""},
      // The lookup runs for texts that are no URL, and takes a bare cache
      // file name as it is.
      {"", "M0XYZ.GIF", "M0XYZ.GIF", "C:\\NETSCAPE\\CACHE\\M0XYZ.GIF"},
      {"", "no url", "no url", ""},
  };
  // BaseDirectory changes how a file URL into the cache directory is shown and resolved. Cancel
  // closes the dialog so the next Show rereads the clipboard.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    t.f.app.rebuild.BaseDirectory = c.base_directory;
    t.Copy(c.clipboard);
    t.dialog().Show();
    EXPECT_EQ(t.dialog().ClipEdit.text(), std::string_view(c.shown));
    EXPECT_EQ(t.dialog().ClipCacheFile, c.cache_file);
    EXPECT_EQ(t.dialog().CacheGet.enabled(), !c.cache_file.empty());
    t.dialog().CancelURL.Click();
  }
}

// The cache file is the one found for kMenu at Show time, even though the edit now holds kIndex.
TEST(ClipUrlDialogTest, GetFromCacheRebuildsTheFileFoundAtShowTime) {
  ClipboardFixture t;
  t.Copy(kMenu);
  t.dialog().Show();
  t.dialog().ClipEdit.UserSetText(kIndex);
  t.dialog().CacheGet.Click();

  EXPECT_FALSE(t.dialog().visible());
  // The document is stored lowercased, and BaseDirectory becomes the menu URL's directory. The
  // rebuilt page is written as ovelin$$.htm in the cache directory and sent to the browser as a
  // file URL.
  EXPECT_EQ(t.f.app.settings.CurrentDocument,
            LowerCase("C:\\NETSCAPE\\CACHE\\" + t.Document(kMenu).name));
  EXPECT_EQ(t.f.app.rebuild.BaseDirectory, "http://www.harbourview.com/dining/");
  EXPECT_THAT(t.TakeShown(), ElementsAre("file:///C|/NETSCAPE/CACHE/ovelin$$.htm"));
  EXPECT_TRUE(t.f.fs.Contents("C:\\NETSCAPE\\CACHE\\ovelin$$.htm").has_value());
  EXPECT_THAT(t.messages(), IsEmpty());

  // A link of the rebuilt page into the cache directory names the page
  // beside it on the web, which the cache holds too.
  t.Copy("file:///c|/netscape/cache/wine.html");
  // With BaseDirectory set by the rebuild, the link resolves to kWine and finds that page's cache
  // file.
  t.dialog().Show();
  EXPECT_EQ(t.dialog().ClipEdit.text(), kWine);
  EXPECT_EQ(t.dialog().ClipCacheFile, "C:\\NETSCAPE\\CACHE\\" + t.Document(kWine).name);
}

// The edit's text goes to the browser unchanged, with trailing blank and extra words, and the
// clipboard keeps kMenu.
TEST(ClipUrlDialogTest, GetFromWwwSendsTheEditedText) {
  ClipboardFixture t;
  t.Copy(kMenu);
  t.dialog().Show();
  t.dialog().ClipEdit.UserSetText("http://edited/page.htm and all ");
  t.dialog().WWWGet.Click();
  EXPECT_THAT(t.TakeShown(), ElementsAre("http://edited/page.htm and all "));
  EXPECT_FALSE(t.dialog().visible());
  EXPECT_EQ(t.clipboard().text, kMenu);
}

TEST(ClipUrlDialogTest, AddToUrlListAddsNewAcceptedUrlsOnly) {
  const struct {
    const char* edit;
    bool added;
  } cases[] = {
      {"http://new/page.htm more words", true},
      {"HTTP://LISTED/A", false},
      {"http://visited/b", false},
      {"mailto:someone@host", false},
      {" http://leading/blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    ClipboardFixture t({" http://listed/a", testing::kV + "http://visited/b"});
    t.Copy("http://clipboard/");
    t.dialog().Show();
    t.dialog().ClipEdit.UserSetText(c.edit);
    t.dialog().AddURLList.Click();

    Texts expected = {" http://listed/a", testing::kV + "http://visited/b"};
    if (c.added) expected.push_back(" http://new/page.htm");
    EXPECT_EQ(t.items(), expected);
    EXPECT_EQ(t.sounds(), c.added ? Texts{"beep"} : Texts{});
    EXPECT_FALSE(t.dialog().visible());
    EXPECT_EQ(t.clipboard().text, "http://clipboard/");
  }
}

// Cancel closes the dialog but keeps the edit, the cache file and the checkbox, and neither writes
// to nor clears the clipboard.
TEST(ClipUrlDialogTest, CancelKeepsTheStateForTheNextShow) {
  ClipboardFixture t;
  t.Copy(kIndex);
  t.dialog().Show();
  t.dialog().AutoClip.Click();
  t.dialog().CancelURL.Click();
  EXPECT_FALSE(t.dialog().visible());
  EXPECT_EQ(t.dialog().ClipEdit.text(), kIndex);
  EXPECT_EQ(t.dialog().ClipCacheFile, "C:\\NETSCAPE\\CACHE\\" + t.Document(kIndex).name);
  EXPECT_TRUE(t.dialog().AutoClip.checked());
  EXPECT_EQ(t.clipboard().writes + t.clipboard().clears, 0);
  EXPECT_THAT(t.TakeShown(), IsEmpty());
}

}  // namespace
}  // namespace ovelin
