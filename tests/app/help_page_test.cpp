/*
 * These tests cover the built-in help page. InstallHelpPage writes kHelpPage only where no file
 * exists yet, and it leaves nothing behind when the write fails. The page text must mention every
 * command of the toolbar menu, every leaf item of the URL list window, and every captioned button
 * of the found list and progress windows. Captions are compared with their '&' access marks
 * removed, and the page must be pure ASCII.
 */
#include "app/help_page.h"

#include <gtest/gtest.h>

#include <string>

#include "app/toolbar.h"
#include "cache/found_window.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/memory_fs.h"
#include "urls/url_list_window.h"

namespace ovelin {
namespace {

using testing::MemoryDosFileSystem;

constexpr char kHelpPath[] = "C:\\OVELIN\\OVELIN.HTM";

// A caption as the reader sees it: without its access mark.
std::string Shown(const ShortString& caption) {
  // Every '&' is dropped, so "E&xit" becomes "Exit" and "Save &As..." becomes "Save As...".
  std::string text;
  for (const char c : caption.view()) {
    if (c != '&') text += c;
  }
  return text;
}

TEST(HelpPageTest, FirstStartPutsThePageInPlaceAndNeverReplacesOne) {
  MemoryDosFileSystem fs;
  ASSERT_TRUE(InstallHelpPage(fs, kHelpPath).ok());
  EXPECT_EQ(fs.Contents(kHelpPath), std::string(kHelpPage));

  // With a file already at the path, a second install still reports success and keeps the existing
  // contents.
  fs.AddFile(kHelpPath, "<html>my own notes</html>");
  ASSERT_TRUE(InstallHelpPage(fs, kHelpPath).ok());
  EXPECT_EQ(fs.Contents(kHelpPath), "<html>my own notes</html>");
}

TEST(HelpPageTest, AFailedWriteLeavesNoHalfPage) {
  MemoryDosFileSystem fs;
  // Too little free space for the page makes the write fail, and the test then checks that no
  // partial file remains.
  fs.free_space = 100;
  EXPECT_FALSE(InstallHelpPage(fs, kHelpPath).ok());
  EXPECT_FALSE(fs.FileExists(kHelpPath)) << "a later start must be able to try again";
}

TEST(HelpPageTest, ExplainsEveryCommandOfTheToolbarAndTheDocumentWindows) {
  testing::AppFixture fixture;
  fixture.app.CreateWindows();
  const std::string page(kHelpPage);
  for (const ui::MenuItem* item : fixture.app.Bar1->PopupMenu1.items()) {
    if (item->IsSeparator()) continue;
    const std::string caption = Shown(item->caption());
    // "About Ovelin  ..." reads with one blank on a page.
    const std::string wanted = caption == "About Ovelin  ..." ? "About Ovelin ..." : caption;
    EXPECT_NE(page.find(wanted), std::string::npos) << wanted;
  }
  for (const ui::Control* control : fixture.app.Gather->controls()) {
    const auto* item = dynamic_cast<const ui::MenuItem*>(control);
    // Only leaf items count: separators and items that open a submenu are skipped.
    if (item == nullptr || item->IsSeparator() || !item->items().empty()) continue;
    EXPECT_NE(page.find(Shown(item->caption())), std::string::npos) << item->name();
  }
  // These are the captions that two toggling menu items take after a click, so they do not appear
  // in the menu's starting captions above.
  for (const char* command : {"Stop clipboard robot", "Switch buttons to Cache list"}) {
    EXPECT_NE(page.find(command), std::string::npos) << command;
  }
  for (const ui::Form* window : {static_cast<ui::Form*>(fixture.app.Found.get()),
                                 static_cast<ui::Form*>(fixture.app.Progress.get())}) {
    for (const ui::Control* control : window->controls()) {
      // Only buttons with a caption are checked; other controls and empty captions are skipped.
      if (control->kind() != ui::ControlKind::kButton || control->caption().empty()) continue;
      EXPECT_NE(page.find(Shown(control->caption())), std::string::npos)
          << window->name() << " " << control->name();
    }
  }
  // Each byte is checked on its own and must be below 0x80.
  for (const unsigned char c : page) EXPECT_LT(c, 0x80) << "the page is plain ASCII";
}

}  // namespace
}  // namespace ovelin
