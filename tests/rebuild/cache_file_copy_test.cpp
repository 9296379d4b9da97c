/*
 * Checks how a cached file named by a rewritten link is copied beside the output document.
 * CopyToOutputDirectory is run on its own in-memory file system per case, and must return a
 * status, write the whole image or nothing, and close every handle. The fixture's Copy drives
 * CopyCacheFile the way a rewriting pass would, so each status lands as a line in the progress
 * list. The shared fs holds a 5000-byte image and a one-byte file, so earlier Copy calls in a test
 * change what later ones find.
 */
#include "rebuild/cache_file_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_ui.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using ::testing::ElementsAre;
using testing::FakeUi;
using testing::MemoryDosFileSystem;

constexpr char kCacheDir[] = "c:\\netscape\\cache";
const std::string kImage(5000, 'i');  // more than two copy buffers

class CacheFileCopyTest : public ::testing::Test {
 protected:
  CacheFileCopyTest() {
    fs.AddFile("c:\\netscape\\cache\\M0A.GIF", kImage);
    fs.AddFile("c:\\netscape\\cache\\M0B.GIF", "b");
  }

  // Copies name as the rewriting would after looking up value.
  void Copy(std::string_view value, std::string_view name, std::string_view output) {
    // The first 45 characters hold the value padded with spaces, and the cache name follows. This
    // is the same layout Line builds for the expected list text.
    line = ShortString(std::string(value) + std::string(45 - value.size(), ' ')) + name;
    CacheFileCopy copy{fs, kCacheDir, output, line, list, ui.app};
    CopyCacheFile(name, copy);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int k = 0; k < list.Count(); ++k) lines.push_back(list.Item(k).str());
    return lines;
  }

  static std::string Line(std::string_view value, std::string_view rest) {
    return std::string(value) + std::string(45 - value.size(), ' ') + std::string(rest);
  }

  MemoryDosFileSystem fs;
  FakeUi ui;
  ui::Form form{ui.app, "Progress", {}};
  ui::ListBox list{form, "List", {}, true};
  ShortString line;
};

TEST_F(CacheFileCopyTest, StatusForEachCase) {
  struct Case {
    const char* name;
    std::string file;
    std::string output;
    std::string_view status;
    std::string target;  // the file that must then hold the image; empty: none written
  };
  // The target directory is the output's own. With no directory part the copy goes to the root, as
  // "\M0A.GIF", and a bare drive such as "e:" gives that drive's root. A name with a path, drive,
  // URL or parent part is reported as not found.
  const Case cases[] = {
      {"viewing in the cache", "M0A.GIF", "c:\\netscape\\cache\\ovelin$$.htm", kStatusExists, ""},
      {"copying elsewhere", "M0A.GIF", "d:\\site\\page.htm", kStatusCopied, "d:\\site\\M0A.GIF"},
      {"not in the cache", "MISSING.GIF", "d:\\site\\page.htm", kStatusNotFound, ""},
      {"output without a directory", "M0A.GIF", "page.htm", kStatusCopied, "\\M0A.GIF"},
      {"output with a drive only", "M0A.GIF", "e:page.htm", kStatusCopied, "e:\\M0A.GIF"},
      {"output with forward slashes", "M0A.GIF", "/home/u/site/page.htm", kStatusCopied,
       "/home/u/site/M0A.GIF"},
      {"a path is never copied", "..\\M0A.GIF", "d:\\site\\page.htm", kStatusNotFound, ""},
      {"nor a drive", "c:M0A.GIF", "d:\\site\\page.htm", kStatusNotFound, ""},
      {"nor a URL", "file:///c|/netscape/cache/M0A.GIF", "d:\\site\\p.htm", kStatusNotFound, ""},
      {"nor a parent", "..", "d:\\site\\page.htm", kStatusNotFound, ""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // The name as it stands lies in the cache, so only the name's own check
    // can keep it from being copied.
    MemoryDosFileSystem clean;
    // MISSING.GIF is the only name left out of the cache, so its not-found status comes from a
    // real absence.
    if (row.file != "MISSING.GIF") clean.AddFile(std::string(kCacheDir) + "\\" + row.file, kImage);
    EXPECT_EQ(CopyToOutputDirectory(clean, kCacheDir, row.output, row.file), row.status);
    if (row.target.empty()) {
      // A case that writes nothing must not even create the target file.
      EXPECT_TRUE(clean.created.empty());
    } else {
      EXPECT_EQ(clean.Contents(row.target), kImage);
    }
    EXPECT_EQ(clean.open_handles, 0);
  }
}

TEST_F(CacheFileCopyTest, ExistingTargetIsNeverOverwritten) {
  fs.AddFile("d:\\site\\M0A.GIF", "mine");
  // A file already at the target counts as existing, and its contents stay.
  EXPECT_EQ(CopyToOutputDirectory(fs, kCacheDir, "d:\\site\\page.htm", "M0A.GIF"), kStatusExists);
  EXPECT_EQ(fs.Contents("d:\\site\\M0A.GIF"), "mine");
}

TEST_F(CacheFileCopyTest, FailedCopyLeavesNoPartialFile) {
  struct Case {
    const char* name;
    void (*fail)(MemoryDosFileSystem& disk);
  };
  // Each case breaks one step of the 5000-byte copy. With 3000 bytes free, or a read error after
  // 2048 bytes, the copy stops midway; the other two cases stop it before the copy begins.
  const Case cases[] = {
      {"disk full", [](MemoryDosFileSystem& disk) { disk.free_space = 3000; }},
      {"read error", [](MemoryDosFileSystem& disk) {
         disk.fail_read_after[MemoryDosFileSystem::Key("c:\\netscape\\cache\\M0A.GIF")] = 2048;
       }},
      {"source locked", [](MemoryDosFileSystem& disk) {
         disk.fail_open.insert(MemoryDosFileSystem::Key("c:\\netscape\\cache\\M0A.GIF"));
       }},
      {"target cannot be created", [](MemoryDosFileSystem& disk) {
         disk.fail_create.insert(MemoryDosFileSystem::Key("d:\\site\\M0A.GIF"));
       }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    MemoryDosFileSystem failing;
    failing.AddFile("c:\\netscape\\cache\\M0A.GIF", kImage);
    row.fail(failing);
    EXPECT_EQ(CopyToOutputDirectory(failing, kCacheDir, "d:\\site\\page.htm", "M0A.GIF"),
              kStatusCopyFailed);
    // A target cut short must be removed, not left holding part of the image.
    EXPECT_FALSE(failing.FileExists("d:\\site\\M0A.GIF"));
    EXPECT_EQ(failing.open_handles, 0);
  }
}

TEST_F(CacheFileCopyTest, ListsEachLineOnceAndLetsMessagesRun) {
  Copy("images/a.gif", "M0A.GIF", "d:\\site\\page.htm");
  Copy("/images/a.gif", "M0A.GIF", "d:\\site\\page.htm");  // now there: exists
  Copy("/IMAGES/A.GIF", "M0A.GIF", "d:\\site\\page.htm");  // equal to the second but for case
  Copy("b.gif", "M0B.GIF", "d:\\site\\page.htm");
  Copy("gone.gif", "MISSING.GIF", "d:\\site\\page.htm");
  // The expected lines are in text order, not call order. The value differing from the second only
  // in case adds no line of its own. One message pump runs per call, five in all.
  EXPECT_THAT(Lines(), ElementsAre(Line("/images/a.gif", "M0A.GIF exists"),
                                   Line("b.gif", "M0B.GIF copied"),
                                   Line("gone.gif", "MISSING.GIF not found"),
                                   Line("images/a.gif", "M0A.GIF copied")));
  EXPECT_EQ(ui.loop.process_count, 5);
}

TEST_F(CacheFileCopyTest, MissingGifProvidedByTheUserIsCopiedLikeAnImage) {
  fs.AddFile("c:\\netscape\\cache\\MISSING.GIF", "placeholder");
  // MISSING.GIF gets no special treatment: once placed in the cache, it is copied and reported
  // like any image.
  Copy("gone.gif", "MISSING.GIF", "d:\\site\\page.htm");
  EXPECT_THAT(Lines(), ElementsAre(Line("gone.gif", "MISSING.GIF copied")));
  EXPECT_EQ(fs.Contents("d:\\site\\MISSING.GIF"), "placeholder");
}

}  // namespace
}  // namespace ovelin
