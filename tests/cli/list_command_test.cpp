/*
 * Runs the list command directly through ListCommand on the in-memory sample cache, with a clock
 * the test can set. ExpectedNames recomputes what a listing should show from the sample documents,
 * sorting with the same line format and text comparison the listing uses. PrintedNames reads the
 * file names back from the output, so the two can be compared in order. The tests cover ordering,
 * the panel texts on standard error, date presets, text filtering, escaping of control characters
 * and usage errors.
 */
#include "cli/list_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cache/cache_listing.h"
#include "support/app_fixture.h"
#include "support/captured_output.h"
#include "support/memory_fs.h"
#include "support/sample_cache.h"

namespace ovelin::cli {
namespace {

using testing::MemoryDosFileSystem;

class ListCommandTest : public ::testing::Test {
 protected:
  ListCommandTest() : cache(testing::AddSampleCache(fs)) {}

  int Run(std::vector<std::string> arguments) {
    return testing::CaptureOutput(
        [&](std::FILE* out_stream, std::FILE* err_stream) {
          Context context{fs, {}, false, out_stream, err_stream};
          context.settings.CacheDir = testing::kSampleCacheDir;
          // Unlike the other command tests, this calls ListCommand itself, so the pinned clock can
          // be passed in.
          return ListCommand(context, arguments, clock);
        },
        &out, &err);
  }

  // The names of the printed lines, in order.
  std::vector<std::string> PrintedNames() const {
    std::vector<std::string> names;
    // Splits out at each newline and keeps the file name that FoundLineFileName takes from each
    // line.
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t end = out.find('\n', at);
      names.push_back(FoundLineFileName(out.substr(at, end - at)).str());
      at = end + 1;
    }
    return names;
  }

  // The sample's documents that a listing shows, oldest first, of those
  // fetched from since_day to before_day of May 1996.
  std::vector<std::string> ExpectedNames(int since_day = 0, int before_day = 31) const {
    std::vector<const SampleDocument*> listed;
    for (const SampleDocument& document : cache.documents()) {
      // Documents with an unlisted extension are dropped, as the listing drops them.
      if (HasUnlistedExtension(document.name)) continue;
      // Only the day of the month is compared, with both bounds included.
      if (document.time.day < since_day || document.time.day > before_day) continue;
      listed.push_back(&document);
    }
    // Comparing the formatted lines, which begin with the date, puts the oldest first; stable_sort
    // keeps sample order for equal lines.
    std::stable_sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) {
      return CompareText(FoundListLine(ListingDate(a->time), a->name, ""),
                         FoundListLine(ListingDate(b->time), b->name, "")) < 0;
    });
    std::vector<std::string> names;
    for (const SampleDocument* document : listed) names.push_back(document->name);
    return names;
  }

  MemoryDosFileSystem fs;
  SampleCache cache;
  testing::PinnedClock clock;  // Wednesday 15 May 1996
  std::string out;
  std::string err;
};

TEST_F(ListCommandTest, ListsTheCacheOldestFirstWithThePanelsOnStandardError) {
  // A clock set to 1997 puts every sample fetch in the past, so none is cut off.
  clock.now = {1997, 1, 1, 0, 0, 0};
  EXPECT_EQ(Run({}), kExitOk);
  const std::vector<std::string> names = ExpectedNames();
  ASSERT_GT(names.size(), 5u);
  EXPECT_EQ(PrintedNames(), names);
  std::int64_t bytes = 0;
  // The size panel counts every document plus the index bytes; the files panel counts the
  // documents plus one more file.
  for (std::size_t i = 0; i < cache.documents().size(); ++i) bytes += cache.Contents(i).size();
  bytes += cache.IndexBytes().size();
  EXPECT_EQ(err, DocumentsPanelText(static_cast<int>(names.size())) + "\n" +
                     FilesPanelText(static_cast<std::int32_t>(cache.documents().size() + 1)) +
                     "\n" + SizePanelText(bytes) + "\n");
  // A document's title follows its line after two spaces.
  EXPECT_NE(out.find("  The Wine List of the Harbour View\n"), std::string::npos);
}

TEST_F(ListCommandTest, TakesTheDialogsPresetsAndTextFilter) {
  // "this morning" on the pinned Wednesday: the fetches of 15 May on.
  EXPECT_EQ(Run({"--since", "This Morning", "--before", "now"}), kExitOk);
  EXPECT_EQ(PrintedNames(), ExpectedNames(15, 15));
  // A bound earlier than every fetch lists nothing and exits with kExitNo, leaving the output
  // empty.
  EXPECT_EQ(Run({"--before", "1996.01.01 00:00"}), kExitNo);
  EXPECT_EQ(out, "");

  clock.now = {1997, 1, 1, 0, 0, 0};
  EXPECT_EQ(Run({"--text", "harbour"}), kExitOk);
  const std::size_t folded = PrintedNames().size();
  // --case matches fewer files than folding does, so some documents hold the word only with a
  // capital.
  Run({"--text", "harbour", "--case"});
  EXPECT_LT(PrintedNames().size(), folded);
  EXPECT_EQ(Run({"--text", "no such words anywhere"}), kExitNo);
}

TEST_F(ListCommandTest, ANameOrTitleWithControlCharactersIsOneLineWrittenOut) {
  const std::string dir = std::string(testing::kSampleCacheDir) + "\\";
  // (No ':' in the name: the file system in memory takes it for a drive.)
  fs.AddFile(dir + "M0A\n1999.01.01 0000  M0FAKE.HTM  Injected", "<title>Forged</title>",
             {1996, 5, 1, 0, 0, 0});
  fs.AddFile(dir + "M0ESC\x1b[2J.HTM", "<title>Clear</title>", {1996, 5, 1, 0, 0, 0});
  // One name holds a newline and text shaped like a whole listing line; the other holds an escape
  // sequence. Both are written out as \n and \x1b, so each stays on one line, and the name column
  // is cut to a fixed width before the title.
  EXPECT_EQ(Run({"--since", "1996.05.01 00:00", "--before", "1996.05.01 23:59"}), kExitOk);
  EXPECT_EQ(out,
            "1996.05.01 00:00  M0A\\n1999.01. Forged\n"
            "1996.05.01 00:00  M0ESC\\x1b[2J. Clear\n");
}

TEST_F(ListCommandTest, MissingDirectoryListsNothingAndBadUsageIsRefused) {
  // A missing directory isn't an error: nothing is printed on either stream and the status is
  // kExitNo.
  EXPECT_EQ(Run({"--dir", "C:\\NO\\SUCH\\DIR\\"}), kExitNo);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--text"}, {"--since"}, {"--frobnicate", "x"}, {"extra"}}) {
    EXPECT_EQ(Run(bad), kExitUsage) << bad[0];
    EXPECT_FALSE(err.empty()) << bad[0];
  }
  EXPECT_EQ(Run({"--frobnicate"}), kExitUsage);
  EXPECT_EQ(err, "ovelin-cli: list: unknown argument --frobnicate\n");
  // --dir is still checked for its value when it comes after another valid flag.
  EXPECT_EQ(Run({"--case", "--dir"}), kExitUsage);
  EXPECT_EQ(err, "ovelin-cli: list: --dir needs a value\n");
}

}  // namespace
}  // namespace ovelin::cli
