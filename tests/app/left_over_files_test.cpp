/*
 * These tests cover DayBefore's one-day step back through month, year and leap-day boundaries.
 * They also cover RemoveLeftOverFiles, which deletes ".ovelin-" temporary files older than one day
 * before the given time. It looks in the Windows folder, the program's folder and the folders
 * taken from the settings.
 */
#include "app/left_over_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_fs.h"

namespace ovelin {
namespace {

TEST(DayBeforeTest, StepsBackOverMonthsYearsAndLeapDays) {
  const struct {
    DosDateTime time;
    DosDateTime before;
  } cases[] = {
      {{1996, 5, 15, 9, 4, 7}, {1996, 5, 14, 9, 4, 7}},
      {{1996, 3, 1, 0, 0, 0}, {1996, 2, 29, 0, 0, 0}},
      {{1997, 3, 1, 0, 0, 0}, {1997, 2, 28, 0, 0, 0}},
      {{2000, 1, 1, 23, 59, 59}, {1999, 12, 31, 23, 59, 59}},
  };
  // The cases cover 29 February in leap year 1996, 28 February in 1997 and the step from 2000 back
  // into 1999. The time of day is kept each time.
  for (const auto& c : cases) EXPECT_EQ(DayBefore(c.time), c.before) << c.time.year;
}

// What a killed save leaves beside each file Ovelin writes is removed once a
// day old, in every folder it writes to; what is younger, and what is not of
// its naming, stays.
TEST(LeftOverFilesTest, OldNewFilesGoFromEveryFolderOvelinWritesTo) {
  testing::MemoryDosFileSystem fs;
  // The time given to RemoveLeftOverFiles is 1996-05-15 12:30, so a day before is 1996-05-14
  // 12:30. "old" (05-13 12:00) is older and goes, while "young" (05-14 13:00) is newer and stays.
  const DosDateTime old{1996, 5, 13, 12, 0, 0};
  const DosDateTime young{1996, 5, 14, 13, 0, 0};
  const std::vector<std::string> stale = {
      "C:\\WINDOWS\\.ovelin-0000000000000001.tmp", "C:\\OVELIN\\.ovelin-0000000000000002.tmp",
      "C:\\LISTS\\.ovelin-0000000000000003.tmp", "C:\\OUT\\.ovelin-0000000000000004.tmp",
      "C:\\NETSCAPE\\CACHE\\.ovelin-0000000000000005.tmp"};
  // Kept are a young temporary file in OUT, two names that do not match the temporary pattern, and
  // an old temporary file in a folder the program does not write to.
  const std::vector<std::string> kept = {
      "C:\\OUT\\.ovelin-0000000000000006.tmp", "C:\\OUT\\INDEX.HTM",
      "C:\\OUT\\.ovelin-notes.txt", "C:\\ELSEWHERE\\.ovelin-0000000000000007.tmp"};
  for (const std::string& path : stale) fs.AddFile(path, "killed", old);
  for (const std::string& path : kept) {
    fs.AddFile(path, "kept", path.find("06") != std::string::npos ? young : old);
  }
  Settings settings;
  // The folders searched come from here: LISTS from the URL list file's folder, OUT from the
  // rebuild output's folder, and the cache folder itself. WINDOWS and OVELIN come from the call's
  // arguments.
  settings.UrlListFile = "C:\\LISTS\\MINE.URL";
  settings.RebuildOutput = "C:\\OUT\\INDEX.HTM";
  settings.CacheDir = "C:\\NETSCAPE\\CACHE";

  RemoveLeftOverFiles(fs, settings, "C:\\WINDOWS", "C:\\OVELIN\\OVELIN.EXE",
                      {1996, 5, 15, 12, 30, 0});
  // Contents gives no value for a removed file, so the EXPECT_FALSE checks that it is gone.
  for (const std::string& path : stale) EXPECT_FALSE(fs.Contents(path)) << path;
  for (const std::string& path : kept) EXPECT_EQ(fs.Contents(path), "kept") << path;
}

}  // namespace
}  // namespace ovelin
