/*
 * These tests drive the export dialog through the application fixture. Each one opens the dialog
 * from the toolbar's Export item, picks an offline mirror folder, a WARC file or both under a
 * temporary root, and clicks Start. It then checks the last message box, the files produced and
 * the Start and Stop buttons. The fixture's message loop hook runs while an export is under way,
 * so a test can watch the buttons mid-run or stop the export by clicking Stop or closing the
 * dialog.
 */
#include "app/export_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "platform/temp_root.h"
#include "support/app_fixture.h"
#include "support/sample_cache.h"

namespace ovelin {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class ExportDialogTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (f, then cache, then root), so the fixture's file
  // system exists before the sample cache is added to it. The cache is in place before
  // CreateWindows runs.
  ExportDialogTest() : cache(testing::AddSampleRoot(f.fs)) {
    f.app.CreateWindows();
    f.app.ShowMainWindow();
  }

  TExport& dialog() { return *f.app.Export; }

  // Opens the dialog from the toolbar's menu and fills in the places.
  void Open(bool mirror, bool warc) {
    f.app.Bar1->Export.Click();
    dialog().MirrorCB.SetChecked(mirror);
    dialog().MirrorDir.SetText(root / "mirror");
    dialog().WarcCB.SetChecked(warc);
    dialog().WarcFile.SetText(root / "cache.warc.gz");
  }

  // Returns an empty string when no box was shown, so the HasSubstr checks fail instead of reading
  // past an empty vector.
  std::string LastMessage() const {
    const auto texts = f.ui.dialogs.MessageTexts();
    return texts.empty() ? "" : texts.back();
  }

  testing::AppFixture f;
  SampleCache cache;
  testing::TempRoot root;
};

TEST_F(ExportDialogTest, ExportsTheWholeCacheWithTheGaugeFollowing) {
  Open(true, true);
  EXPECT_TRUE(dialog().visible());
  // No listing yet: only the whole cache can be exported.
  EXPECT_EQ(dialog().WhatRG.item_index(), TExport::kWholeCache);
  EXPECT_FALSE(dialog().WhatRG.enabled());
  bool stop_enabled_while_running = false;
  // The hook runs each time the export lets messages through, so the flag holds the button state
  // seen at the last such call during the run.
  f.ui.loop.on_process_messages = [&] {
    stop_enabled_while_running = dialog().StopBtn.enabled() && !dialog().StartBtn.enabled();
  };
  dialog().StartBtn.Click();
  EXPECT_TRUE(stop_enabled_while_running);
  EXPECT_THAT(LastMessage(),
              HasSubstr("Exported " + std::to_string(cache.documents().size() + 1) + " documents"));
  EXPECT_EQ(dialog().ExportGauge.progress(), 100);
  EXPECT_THAT(dialog().Counts.caption().str(), HasSubstr(" documents, "));
  EXPECT_TRUE(fs::exists(root / "mirror/index.html"));
  EXPECT_TRUE(fs::exists(root / "cache.warc.gz"));
  EXPECT_TRUE(dialog().StartBtn.enabled());
  EXPECT_FALSE(dialog().StopBtn.enabled());
  // The outputs go to the real temporary root, so any file created in the fixture's own file
  // system would mean the export wrote into the cache.
  EXPECT_TRUE(f.fs.created.empty()) << "the cache was written to";
}

TEST_F(ExportDialogTest, StopEndsTheExportAndKeepsThePartFile) {
  Open(false, true);
  // Stop is clicked at the first chance the export gives, so one document is written. The WARC
  // then stays under its ".part" name and the final name is never created.
  f.ui.loop.on_process_messages = [&] { dialog().StopBtn.Click(); };
  dialog().StartBtn.Click();
  EXPECT_THAT(LastMessage(), HasSubstr("Export stopped after 1 documents"));
  EXPECT_THAT(LastMessage(), HasSubstr("cache.warc.gz.part"));
  EXPECT_FALSE(fs::exists(root / "cache.warc.gz"));
  EXPECT_TRUE(fs::exists(root / "cache.warc.gz.part"));
}

TEST_F(ExportDialogTest, ClosingTheDialogStopsTheExport) {
  Open(true, false);
  // Closing the dialog mid-run must both hide it and end the export with a stopped message.
  f.ui.loop.on_process_messages = [&] { dialog().Close(); };
  dialog().StartBtn.Click();
  EXPECT_FALSE(dialog().visible());
  EXPECT_THAT(LastMessage(), HasSubstr("Export stopped"));
}

TEST_F(ExportDialogTest, FoundListExportsItsDocumentsOnly) {
  const SampleDocument* page = nullptr;
  const SampleDocument* other = nullptr;
  // The loop takes the first two text/html documents: the conditional assignment fills page first,
  // then other, and the loop stops once both are set.
  for (const SampleDocument& document : cache.documents()) {
    if (document.mime != "text/html") continue;
    (page == nullptr ? page : other) = &document;
    if (other != nullptr) break;
  }
  ASSERT_NE(other, nullptr);
  TFound& found = *f.app.Found;
  // A found list with one line, for page only, makes the found list the preselected choice when
  // the dialog opens.
  found.ListingDir = ListingDirFor(testing::kSampleCacheDir);
  found.FoundL.Add(FoundListLine(ListingDate(page->time), page->name, "A page"));
  Open(true, false);
  EXPECT_EQ(dialog().WhatRG.item_index(), TExport::kFoundList);
  dialog().StartBtn.Click();
  EXPECT_THAT(LastMessage(), HasSubstr("Exported"));
  const std::string manifest = root.Get("mirror/manifest.csv");
  // Each manifest line carries the document name between commas, so matching ",name," shows page
  // is listed and other is not.
  EXPECT_THAT(manifest, HasSubstr("," + page->name + ","));
  EXPECT_THAT(manifest, Not(HasSubstr("," + other->name + ",")));
}

// Three refusals are checked in turn: no destination chosen, a WARC path in a folder that does not
// exist, and a mirror folder that already holds a file. The last one must leave that file
// untouched.
TEST_F(ExportDialogTest, RefusesToStartWithoutAPlace) {
  Open(false, false);
  dialog().StartBtn.Click();
  EXPECT_EQ(LastMessage(), "Choose an offline mirror, a WARC file or both.");
  dialog().WarcCB.SetChecked(true);
  dialog().WarcFile.SetText(root / "no/such/folder/a.warc.gz");
  dialog().StartBtn.Click();
  EXPECT_THAT(LastMessage(), HasSubstr("The export failed"));
  root.Put("mirror/x", "x");
  dialog().MirrorCB.SetChecked(true);
  dialog().WarcCB.SetChecked(false);
  dialog().StartBtn.Click();
  EXPECT_THAT(LastMessage(), HasSubstr("not empty"));
  EXPECT_EQ(root.Get("mirror/x"), "x");
}

TEST_F(ExportDialogTest, BrowseButtonsFillTheFields) {
  // The queued answers are taken by the folder dialog and then the file dialog, in the order the
  // two browse buttons are clicked.
  f.ui.dialogs.directory_answers.push_back("C:\\EXPORT");
  f.ui.dialogs.file_answers.push_back("C:\\EXPORT\\CACHE.WARC.GZ");
  f.app.Bar1->Export.Click();
  // The box is cleared first so the test shows that choosing a folder ticks it again.
  dialog().MirrorCB.SetChecked(false);
  dialog().MirrorBtn.Click();
  dialog().WarcBtn.Click();
  EXPECT_EQ(dialog().MirrorDir.text(), "C:\\EXPORT");
  EXPECT_TRUE(dialog().MirrorCB.checked());
  EXPECT_EQ(dialog().WarcFile.text(), "C:\\EXPORT\\CACHE.WARC.GZ");
  ASSERT_EQ(f.ui.dialogs.file_dialogs.size(), 1u);
  // Only the WARC browse opens a file dialog, and it opens it for saving. The mirror browse uses
  // the folder dialog.
  EXPECT_TRUE(f.ui.dialogs.file_dialogs[0].save);
}

}  // namespace
}  // namespace ovelin
