/*
 * Tests a host-backed DOS file system that maps drive-letter paths onto folders under one root:
 * drive_c for C:, links in dosdevices for other letters, and Z: for the whole host. The
 * HostDosFsTest fixture builds the root skeleton in SetUp. Each test then lays out host files
 * through TempRoot, drives the file system with DOS or host paths, and checks the results through
 * HostPath, FindFiles listings and read-backs. Separate tests check local-time conversion against
 * the C library, the default root path taken from environment variables, and WriteFileAtomically
 * on an in-memory file system with injected faults.
 */
#include "platform/host_dosfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dosfs.h"
#include "platform/root.h"
#include "platform/status.h"
#include "platform/temp_root.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

namespace fs = std::filesystem;
using testing::TempRoot;

// Turns host separators into DOS ones so a host path can follow a drive letter, e.g. "/tmp/r/x"
// becomes "\tmp\r\x" for use after "Z:".
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Sets both access and modification time of a host file to a local DOS date and time.
// AT_SYMLINK_NOFOLLOW would stamp a link itself, not its target. A failed ASSERT marks the test
// failed and returns only from this helper.
void SetLocalTime(const std::string& path, const DosDateTime& t) {
  const auto when = static_cast<std::time_t>(LocalSecondsSince1970(t));
  // Index 0 is the access time and index 1 the modification time. Both get whole seconds and zero
  // nanoseconds, so the listing can report the same DosDateTime back.
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs one search to exhaustion and keys each entry by its reported name. std::map sorts by bytes,
// so uppercase names come before lowercase ones and tests can compare in a fixed order. A name
// reported twice would keep only its last entry.
std::map<std::string, DirEntry> List(DosFileSystem& dos, std::string_view pattern,
                                     std::uint8_t mask) {
  std::map<std::string, DirEntry> entries;
  // The search handle is released when this function returns, so no search stays open across later
  // assertions.
  auto search = dos.FindFiles(pattern, mask);
  DirEntry entry;
  while (search->Next(&entry)) entries[entry.name.str()] = entry;
  return entries;
}

// Returns the keys in the map's byte order, e.g. LINK.HTM, M0001.HTM, m0002.gif.
std::vector<std::string> Names(const std::map<std::string, DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries) names.push_back(name);
  return names;
}

// Each test gets a fresh root and a second, unrelated temporary folder. Members are built in
// declaration order, so root exists before dos is constructed from its path.
class HostDosFsTest : public ::testing::Test {
 protected:
  // Every test needs the skeleton first, because C: resolves through drive_c under the root.
  void SetUp() override { ASSERT_TRUE(dos.CreateRootSkeleton().ok()); }

  // Creates or truncates the file and writes the whole string. It returns "ok", or the message of
  // the first failing status, so EXPECT_EQ shows the reason when it fails.
  std::string Write(std::string_view path, std::string_view contents) {
    std::unique_ptr<FileHandle> file;
    Status status = dos.CreateTruncate(path, &file);
    if (!status.ok()) return status.message();
    std::size_t written = 0;
    status = file->Write(contents.data(), contents.size(), &written);
    if (!status.ok()) return status.message();
    // A failed close is reported too, rather than hidden behind a successful write.
    return file->Close().ok() ? "ok" : "close failed";
  }

  // Wraps an error message in angle brackets so it can't be mistaken for file contents. Tests
  // compare against strings such as "<File not found>".
  std::string Read(std::string_view path) {
    std::string contents;
    const Status status = ReadWholeFile(dos, path, &contents);
    return status.ok() ? contents : "<" + status.message() + ">";
  }

  // Host folder that holds drive_c, dosdevices and windows for dos.
  TempRoot root;
  TempRoot other;  // a folder outside the root, mapped as drive D:
  HostDosFileSystem dos{root.path()};
};

TEST_F(HostDosFsTest, ResolvesDosAndHostPathsComponentByComponent) {
  root.Put("drive_c/Netscape/Cache/fat.db", "index");
  root.Put("drive_c/Netscape/Cache/M0ABC.HTM", "upper");
  root.Put("drive_c/Netscape/Cache/m0abc.htm", "lower");
  root.Put("drive_c/Netscape/Cache/m0DEF.htm", "mixed");
  // A folder whose host name is UTF-8. It is looked up below through its CP1252 spelling.
  root.Put(
      "drive_c/Donn\xC3\xA9"
      "es/a.txt",
      "utf-8 folder");
  // Lies beside drive_c under the root, so only a Z: path or a plain host path may reach it. A
  // ".." from C: must not.
  root.Put("windows/WIN.INI", "outside every drive but Z:");
  other.Put("DATA/file.txt", "on d");
  // Maps D: to the unrelated folder through a link in dosdevices.
  fs::create_directory_symlink(other.path(), root / "dosdevices/d:");
  // A relative link inside drive_c. It shows that ".." after a link steps back to the link's own
  // parent, not the target's.
  fs::create_directory_symlink("Netscape/Cache", root / "drive_c/CacheLink");

  // The trailing slash lets cases append file names directly.
  const std::string cache = root / "drive_c/Netscape/Cache/";
  // Cases cover separators, doubled separators, case folding, a missing drive letter,
  // drive-relative paths, Z: and raw host paths, character sets, dot components, links and an
  // embedded NUL. ".." at the drive root stays there, so "C:\..\..\Netscape" still resolves. The
  // last path is 26 bytes: a NUL and "x" follow "fat.db", and it must be refused rather than cut
  // short at the NUL.
  const struct {
    std::string path;
    std::optional<std::string> host;  // nullopt: missing
  } cases[] = {
      {"C:\\NETSCAPE\\CACHE\\FAT.DB", cache + "fat.db"},
      {"c:/netscape\\CACHE/fat.db", cache + "fat.db"},
      {"C:\\\\Netscape\\\\Cache\\\\fat.db", cache + "fat.db"},
      // The exact name wins over other spellings; without one, the first
      // spelling in byte order is taken.
      {"C:\\Netscape\\Cache\\M0ABC.HTM", cache + "M0ABC.HTM"},
      {"C:\\Netscape\\Cache\\m0abc.htm", cache + "m0abc.htm"},
      {"C:\\Netscape\\Cache\\M0Abc.htm", cache + "M0ABC.HTM"},
      {"C:\\Netscape\\Cache\\M0DEF.HTM", cache + "m0DEF.htm"},
      // No drive: the root of C:.
      {"netscape\\cache\\fat.db", cache + "fat.db"},
      {"\\netscape\\cache\\fat.db", cache + "fat.db"},
      {"D:\\data\\FILE.TXT", other / "DATA/file.txt"},
      {"d:DATA\\file.txt", other / "DATA/file.txt"},
      {"E:\\DATA\\file.txt", std::nullopt},
      {"Z:" + Backslashed(root / "drive_c/NETSCAPE/cache/FAT.DB"), cache + "fat.db"},
      {root / "drive_c/NETSCAPE\\cache/FAT.DB", cache + "fat.db"},
      // CP1252 text finds a UTF-8 host name.
      {"C:\\DONN\xE9"
       "ES\\A.TXT",
       root / "drive_c/Donn\xC3\xA9"
              "es/a.txt"},
      // ".." needs a real folder before it and steps back to the one named
      // before, through a link too; it never leaves the drive's folder.
      {"C:\\Netscape\\Cache\\..\\CACHE\\.\\fat.db", cache + "fat.db"},
      {"C:\\Netscape\\Missing\\..\\Cache\\fat.db", std::nullopt},
      {"C:\\Netscape\\Cache\\fat.db\\..\\fat.db", std::nullopt},
      {"C:\\CacheLink\\..\\Netscape\\Cache\\fat.db", cache + "fat.db"},
      {"C:\\..\\..\\Netscape\\Cache\\fat.db", cache + "fat.db"},
      {"C:\\Netscape\\..\\..\\windows\\WIN.INI", std::nullopt},
      {"C:..\\drive_c\\Netscape\\Cache\\fat.db", std::nullopt},
      {"C:\\CacheLink\\..\\..\\..\\windows\\WIN.INI", std::nullopt},
      {"D:\\..\\" + fs::path(root.path()).filename().string() + "\\windows\\WIN.INI", std::nullopt},
      {"C:\\Netscape\\Nope\\fat.db", std::nullopt},
      {"C:\\Netscape\\Cache\\nope.db", std::nullopt},
      {std::string("C:\\Netscape\\Cache\\fat.db\0x", 26), std::nullopt},
  };
  // Both checks share one expectation: a path that resolves must also exist as a file, and a path
  // that doesn't resolve must do neither.
  for (const auto& c : cases) {
    EXPECT_EQ(dos.HostPath(c.path), c.host) << c.path;
    EXPECT_EQ(dos.FileExists(c.path), c.host.has_value()) << c.path;
  }
  EXPECT_FALSE(dos.FileExists("C:\\Netscape\\Cache")) << "a directory is no file";
  // No component matches exactly. For the file, M0ABC.HTM sorts before m0abc.htm in byte order
  // ('M' is 0x4D, 'm' is 0x6D), so the uppercase file's contents are read.
  EXPECT_EQ(Read("c:\\netscape\\cache\\m0abc.HTM"), "upper");
}

TEST_F(HostDosFsTest, DriveCanBeRemappedByALink) {
  other.Put("NETSCAPE/netscape.ini", "moved");
  // A c: link in dosdevices takes the place of drive_c for C:.
  fs::create_directory_symlink(other.path(), root / "dosdevices/c:");
  EXPECT_EQ(Read("C:\\NETSCAPE\\NETSCAPE.INI"), "moved");
  // A link whose target doesn't exist leaves the letter unmapped.
  fs::create_directory_symlink(other / "missing", root / "dosdevices/e:");
  EXPECT_FALSE(dos.HostPath("E:\\").has_value()) << "a link to nothing is no drive";
}

TEST_F(HostDosFsTest, FindFilesFiltersByMaskAndReportsSizesAndTimes) {
  root.Put("drive_c/cache/M0001.HTM", "12345");
  root.Put("drive_c/cache/m0002.gif", std::string(70000, 'g'));
  root.Put("drive_c/cache/.hidden", "abc");
  root.MakeDir("drive_c/cache/SUB");
  // A relative link to a regular file is listed like a file. The dangling link is not listed at
  // all.
  fs::create_symlink("M0001.HTM", root / "drive_c/cache/LINK.HTM");
  fs::create_symlink("gone", root / "drive_c/cache/DANGLING.HTM");
  // The FIFO is not listed under any of the masks tried here.
  ASSERT_EQ(mkfifo((root / "drive_c/cache/PIPE").c_str(), 0600), 0);
  const DosDateTime when{1996, 5, 17, 9, 4, 30};
  SetLocalTime(root / "drive_c/cache/M0001.HTM", when);
  // Read-only on the host shows as kAttrReadOnly. Mask 0 still lists the file, so read-only
  // doesn't filter.
  chmod((root / "drive_c/cache/m0002.gif").c_str(), 0444);

  // kAttrHidden adds dot-names and kAttrDirectory adds folders; kAttrReadOnly adds nothing.
  // Patterns match regardless of case, and "?" matches one character: "m?00?" takes M0001 and
  // m0002. A missing folder, or a file used as a folder, gives an empty listing.
  const struct {
    const char* pattern;
    std::uint8_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {"C:\\CACHE\\*.*", 0, {"LINK.HTM", "M0001.HTM", "m0002.gif"}},
      {"c:/cache/*", kAttrReadOnly, {"LINK.HTM", "M0001.HTM", "m0002.gif"}},
      {"C:\\CACHE\\*.*", kAttrHidden, {".hidden", "LINK.HTM", "M0001.HTM", "m0002.gif"}},
      {"C:\\CACHE\\*.*", kAttrDirectory, {"LINK.HTM", "M0001.HTM", "SUB", "m0002.gif"}},
      {"C:\\CACHE\\*.htm", 0, {"LINK.HTM", "M0001.HTM"}},
      {"C:\\CACHE\\m?00?.*", 0, {"M0001.HTM", "m0002.gif"}},
      {"C:\\MISSING\\*.*", 0, {}},
      {"C:\\CACHE\\M0001.HTM\\*.*", 0, {}},
  };
  for (const auto& c : cases) {
    // +c.mask promotes the uint8_t so the message prints a number, not a character.
    EXPECT_EQ(Names(List(dos, c.pattern, c.mask)), c.names) << c.pattern << " mask " << +c.mask;
  }

  // Both flags together make every kind of entry present for the attribute checks.
  const auto entries = List(dos, "C:\\CACHE\\*.*", kAttrHidden | kAttrDirectory);
  EXPECT_EQ(entries.at("M0001.HTM").size, 5);
  EXPECT_EQ(entries.at("M0001.HTM").time, when);
  // A plain writable regular file carries no attribute bits at all.
  EXPECT_EQ(entries.at("M0001.HTM").attributes, 0);
  // Only the target was stamped, so the link's entry carries its target's time.
  EXPECT_EQ(entries.at("LINK.HTM").time, when) << "a link reports its file";
  // A size above 65535 comes through whole.
  EXPECT_EQ(entries.at("m0002.gif").size, 70000);
  EXPECT_EQ(entries.at("m0002.gif").attributes, kAttrReadOnly);
  EXPECT_EQ(entries.at(".hidden").attributes, kAttrHidden);
  EXPECT_EQ(entries.at("SUB").attributes, kAttrDirectory);
}

TEST_F(HostDosFsTest, FindFilesReportsHostNamesInCp1252) {
  root.Put("drive_c/d/caf\xC3\xA9.htm", "fits CP1252");
  root.Put("drive_c/d/\xE2\x82\xAC.htm", "euro sign, 0x80 in CP1252");
  // A name that isn't valid UTF-8 is reported byte for byte, so it can still be opened from its
  // reported name.
  root.Put("drive_c/d/bad\xFF.htm", "not UTF-8");
  const std::map<std::string, std::string> expected = {
      {"caf\xE9.htm", "fits CP1252"},
      {"\x80.htm", "euro sign, 0x80 in CP1252"},
      {"bad\xFF.htm", "not UTF-8"},  // kept byte for byte
  };
  std::map<std::string, std::string> got;
  // Each reported name is fed back into Read. This shows the name conversion works both ways.
  for (const auto& [name, entry] : List(dos, "C:\\D\\*.*", 0)) {
    got[name] = Read("C:\\D\\" + name);  // the reported name leads back to the file
  }
  EXPECT_EQ(got, expected);
  // A new name is made in UTF-8.
  EXPECT_EQ(Write("C:\\D\\na\xEFve.txt", "x"), "ok");
  EXPECT_EQ(root.Get("drive_c/d/na\xC3\xAFve.txt"), "x");
}

TEST_F(HostDosFsTest, CreateNewRefusesEveryExistingNameAndLinks) {
  root.Put("drive_c/out/TAKEN.HTM", "keep");
  fs::create_symlink("TAKEN.HTM", root / "drive_c/out/LINK.HTM");
  // A refused CreateNew must not create this target, checked below.
  fs::create_symlink("/nonexistent/target", root / "drive_c/out/DANGLING.HTM");
  // The same name in another case, a link and a dangling link all count as taken.
  for (const char* path :
       {"C:\\OUT\\TAKEN.HTM", "C:\\OUT\\taken.htm", "C:\\OUT\\LINK.HTM", "C:\\OUT\\DANGLING.HTM"}) {
    std::unique_ptr<FileHandle> file;
    EXPECT_EQ(dos.CreateNew(path, &file).code(), Status::Code::kExists) << path;
  }
  EXPECT_EQ(root.Get("drive_c/out/TAKEN.HTM"), "keep");
  // Following the dangling link would have created the target file.
  EXPECT_FALSE(fs::exists("/nonexistent/target"));

  std::unique_ptr<FileHandle> file;
  EXPECT_TRUE(dos.CreateNew("C:\\OUT\\NEW.HTM", &file).ok());
  // A missing parent folder gives kNotFound, not kExists.
  EXPECT_EQ(dos.CreateNew("C:\\NOFOLDER\\NEW.HTM", &file).code(), Status::Code::kNotFound);
  // A path ending in a separator names no file.
  EXPECT_EQ(dos.CreateNew("C:\\OUT\\", &file).code(), Status::Code::kInvalidArgument);
}

TEST_F(HostDosFsTest, WritingAnExistingNameInAnotherCaseReusesTheEntry) {
  root.Put("drive_c/OVELIN/ovelin.url", "old");
  // The existing lowercase entry is truncated and reused; no second entry in uppercase appears.
  EXPECT_EQ(Write("C:\\OVELIN\\OVELIN.URL", "new"), "ok");
  EXPECT_EQ(root.Get("drive_c/OVELIN/ovelin.url"), "new");
  EXPECT_EQ(root.Get("drive_c/OVELIN/OVELIN.URL"), "<missing>");

  root.Put("drive_c/OVELIN/a.tmp", "moved");
  // Renaming onto a name that exists in another case replaces that entry and keeps its host
  // spelling.
  ASSERT_TRUE(dos.Rename("C:\\OVELIN\\A.TMP", "C:\\OVELIN\\OVELIN.URL").ok());
  EXPECT_EQ(root.Get("drive_c/OVELIN/ovelin.url"), "moved");
  EXPECT_EQ(root.Get("drive_c/OVELIN/a.tmp"), "<missing>");

  // Remove matches regardless of case. The second Remove shows the entry is really gone.
  ASSERT_TRUE(dos.Remove("c:\\ovelin\\OVELIN.URL").ok());
  EXPECT_EQ(root.Get("drive_c/OVELIN/ovelin.url"), "<missing>");
  EXPECT_EQ(dos.Remove("c:\\ovelin\\OVELIN.URL").code(), Status::Code::kNotFound);
}

TEST_F(HostDosFsTest, OpenAndSizeTakeOnlyRegularFiles) {
  // 20000 filler bytes and then "end", 20003 in all, so the tail can be read after a seek.
  root.Put("drive_c/f/DATA.BIN", std::string(20000, '\x01') + "end");
  ASSERT_EQ(mkfifo((root / "drive_c/f/PIPE").c_str(), 0600), 0);
  std::int64_t size = 0;
  EXPECT_TRUE(dos.FileSize("C:\\F\\data.bin", &size).ok());
  EXPECT_EQ(size, 20003);
  // A folder has no size and reports kNotFound, while OpenRead on a folder gives kAccessDenied.
  EXPECT_EQ(dos.FileSize("C:\\F", &size).code(), Status::Code::kNotFound);
  EXPECT_EQ(dos.FileSize("C:\\F\\NONE", &size).code(), Status::Code::kNotFound);
  EXPECT_EQ(Read("C:\\F\\DATA.BIN").size(), 20003u);

  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(dos.OpenRead("C:\\F", &file).code(), Status::Code::kAccessDenied);
  EXPECT_EQ(dos.OpenRead("C:\\F\\PIPE", &file).code(), Status::Code::kAccessDenied)
      << "a FIFO must neither open nor hang";
  EXPECT_EQ(dos.OpenRead("C:\\F\\NONE", &file).code(), Status::Code::kNotFound);

  ASSERT_TRUE(dos.OpenRead("C:\\F\\DATA.BIN", &file).ok());
  char tail[8];
  std::size_t got = 0;
  // Seeks to offset 20000 and asks for 8 bytes. Only the 3 left are returned, with an ok status.
  ASSERT_TRUE(file->Seek(20000).ok());
  ASSERT_TRUE(file->Read(tail, sizeof tail, &got).ok());
  EXPECT_EQ(std::string(tail, got), "end");
}

TEST_F(HostDosFsTest, OpensDuringASearchOfTheFolderFindWhatTheWalkFinds) {
  root.Put("drive_c/Netscape/Cache/M0ABC.HTM", "upper");
  root.Put("drive_c/Netscape/Cache/m0abc.htm", "lower");
  root.Put("drive_c/Netscape/Cache/SUB/x", "");
  ASSERT_EQ(mkfifo((root / "drive_c/Netscape/Cache/PIPE").c_str(), 0600), 0);
  // A lowercase folder path, so every lookup needs case folding.
  const std::string dir = "c:\\netscape\\cache\\";
  // Covers exact and folded names, a FIFO, a folder, a missing name, dot components, a file in a
  // subfolder and an embedded NUL.
  const std::string paths[] = {dir + "M0ABC.HTM", dir + "m0abc.htm",
                               dir + "M0Abc.htm", dir + "PIPE",
                               dir + "SUB",       dir + "NONE",
                               dir + "..",        dir + ".",
                               dir + "SUB\\x",    dir + std::string("M0ABC.HTM\0x", 11)};
  // The reference results come from plain lookups made with no search open.
  std::vector<std::string> walked;
  for (const std::string& path : paths) walked.push_back(Read(path));
  // Both the exact and the folded spelling must give the uppercase file, so the later comparisons
  // aren't all between errors.
  ASSERT_EQ(walked[0], "upper");
  ASSERT_EQ(walked[2], "upper");

  // With a search under way on the same folder, every path must read exactly as it did without
  // one.
  auto search = dos.FindFiles(dir + "*.*", 0);
  DirEntry entry;
  ASSERT_TRUE(search->Next(&entry));
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    EXPECT_EQ(Read(paths[i]), walked[i]) << paths[i];
  }
  // A folder renamed under an open search still gives the search's files.
  fs::rename(root / "drive_c/Netscape", root / "drive_c/Moved");
  EXPECT_EQ(Read(dir + "M0ABC.HTM"), "upper");
  // Draining the search ends it. After that, the old path no longer resolves, because the folder
  // was renamed.
  while (search->Next(&entry)) {
  }
  EXPECT_EQ(Read(dir + "M0ABC.HTM"), "<File not found>");

  // A search may outlive its file system.
  auto fs_gone = std::make_unique<HostDosFileSystem>(root.path());
  auto left = fs_gone->FindFiles("C:\\MOVED\\CACHE\\*.*", 0);
  fs_gone.reset();
  // The file system is destroyed before this first Next, and Moved\Cache still holds files, so the
  // search must find one on its own.
  EXPECT_TRUE(left->Next(&entry));
  left.reset();
}

// The local time of a file's date agrees with localtime_r second for second,
// in zones whose offsets are whole hours, half hours or change by half an
// hour, across their summer-time changes, before 1970 and far ahead. Each
// zone runs on a thread of its own: the conversion keeps what it learnt of
// the last hour per thread.
TEST(LocalDateTimeTest, AgreesWithTheCLibraryInEveryZoneAndAcrossChanges) {
  // POSIX TZ strings: UTC, a whole-hour zone with summer time, a fixed half-hour offset, a
  // half-hour zone with summer time, and a zone whose summer change is half an hour.
  const char* const zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "IST-5:30",
                               "NST3:30NDT,M3.2.0,M11.1.0", "LHST-10:30LHDT-11,M10.1.0,M4.1.0"};
  // setenv may invalidate getenv's pointer, so the value is copied before the loop changes TZ.
  const char* const saved = std::getenv("TZ");
  const std::string old_zone = saved != nullptr ? saved : "";
  for (const char* zone : zones) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    std::vector<std::string> differences;
    // A new thread for each zone keeps per-thread state from the previous zone from carrying over.
    // join makes differences safe to read afterwards.
    std::thread([&differences] {
      // A fixed seed makes the random times the same on every run.
      std::mt19937_64 random(1996);
      std::vector<std::time_t> times;
      // Every quarter hour over two years (every change of those zones),
      // then random times from 1901 to 2100.
      for (std::time_t t = 820454400; t < 883612800; t += 900 + 7) times.push_back(t);
      for (int i = 0; i < 20000; ++i) {
        // The shift makes the range start below zero, so negative time_t values before 1970 are
        // tested too.
        times.push_back(static_cast<std::time_t>(random() % 6311433600ULL) - 2177452800LL);
      }
      for (const std::time_t t : times) {
        std::tm local{};
        localtime_r(&t, &local);
        // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
        const DosDateTime expected{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour,        local.tm_min,     local.tm_sec};
        // Only the first five mismatching seconds are kept, to keep the failure message short.
        if (LocalDateTime(t) != expected && differences.size() < 5) {
          differences.push_back(std::to_string(t));
        }
      }
    }).join();
    // gtest builds the message after << only on failure, when differences is non-empty, so front()
    // is never called on an empty vector.
    EXPECT_TRUE(differences.empty()) << zone << ": " << differences.front();
  }
  // Restores the caller's TZ, or removes it if it was unset. tzset then makes later tests see the
  // old zone.
  if (saved != nullptr) {
    ::setenv("TZ", old_zone.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

// A search asked to open its files hands each regular file over open, and
// only those: a link, a FIFO or a folder is reported (or not) as without it,
// and is never opened. Handles not taken are closed as the search goes on.
TEST_F(HostDosFsTest, SearchThatOpensItsFilesHandsOverRegularFilesOnly) {
  root.Put("drive_c/Cache/A.HTM", "first");
  root.Put("drive_c/Cache/B.HTM", "second");
  root.Put("drive_c/Cache/SUB/x", "");
  fs::create_symlink("A.HTM", root / "drive_c/Cache/LINK.HTM");
  ASSERT_EQ(mkfifo((root / "drive_c/Cache/PIPE.HTM").c_str(), 0600), 0);
  // Counts this process's open descriptors through /proc. The listing includes the descriptor the
  // iterator itself holds, which cancels out between the two calls.
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const auto before = open_descriptors();

  std::map<std::string, std::string> read;
  {
    // kAttrDirectory lists SUB, so a folder also goes through the open-files path. The FIFO is not
    // listed at all.
    auto search = dos.FindFiles("c:\\cache\\*.*", kAttrDirectory);
    // Switches the search to opening each regular file it reports; TakeFile hands that handle
    // over.
    search->OpenFiles();
    DirEntry entry;
    while (search->Next(&entry)) {
      if (entry.name.str() == "B.HTM") {
        read["B.HTM"] = "<left to the search>";  // closed by the next Next()
        continue;
      }
      // TakeFile gives null for entries that weren't opened, here the link and the folder.
      std::unique_ptr<FileHandle> file = search->TakeFile();
      std::string contents = "<not opened>";
      if (file) {
        EXPECT_EQ(search->TakeFile(), nullptr) << "taken once";
        // Sized from the entry's reported size, then trimmed to what was actually read.
        contents.assign(static_cast<std::size_t>(entry.size), '\0');
        std::size_t got = 0;
        EXPECT_TRUE(file->Read(contents.data(), contents.size(), &got).ok());
        contents.resize(got);
      }
      read[entry.name.str()] = contents;
    }
    EXPECT_EQ(search->TakeFile(), nullptr) << "nothing after the last entry";
  }
  EXPECT_EQ(read, (std::map<std::string, std::string>{{"A.HTM", "first"},
                                                      {"B.HTM", "<left to the search>"},
                                                      {"LINK.HTM", "<not opened>"},
                                                      {"SUB", "<not opened>"}}));
  // Equal counts show that the skipped B.HTM handle and every taken handle were closed.
  EXPECT_EQ(open_descriptors(), before);
}

// A cache copied from someone else's disk may hold links planted to lead out
// of it. The cache folder (here reached through a Wine-style prefix whose
// NETSCAPE folder is a link, and mapped as drive D: too) keeps its links
// within its bounds, under every path that reaches it.
TEST_F(HostDosFsTest, LinksInTheCacheFolderThatLeadOutOfItNameNothing) {
  other.Put("disk/NETSCAPE/CACHE/M0REAL.HTM", "real");
  other.Put("disk/NETSCAPE/CACHE/SUB/M0SUB.HTM", "sub");
  other.Put("disk/NETSCAPE/NEAR.HTM", "beside the cache");
  other.Put("private/secret.txt", "secret");
  other.Put("private/dir/x.htm", "private page");
  const std::string cache = other / "disk/NETSCAPE/CACHE";
  // C: reaches the cache through a link named NETSCAPE, so the boundary must follow where that
  // link leads.
  fs::create_directory_symlink(other / "disk/NETSCAPE", root / "drive_c/NETSCAPE");
  // D: is the cache folder itself.
  fs::create_directory_symlink(cache, root / "dosdevices/d:");
  // Links that leave the cache, absolute or relative, must name nothing. Links that stay inside
  // it, directly, by a roundabout relative path or absolutely, still work. OUTDIR and INDIR do the
  // same for folders.
  fs::create_symlink(other / "private/secret.txt", cache + "/M0SECRET.GIF");
  fs::create_symlink("../NEAR.HTM", cache + "/M0NEAR.HTM");
  fs::create_symlink("M0REAL.HTM", cache + "/M0INSIDE.HTM");
  fs::create_symlink("../CACHE/M0REAL.HTM", cache + "/M0UPIN.HTM");
  fs::create_symlink(cache + "/M0REAL.HTM", cache + "/M0ABS.HTM");
  fs::create_directory_symlink(other / "private/dir", cache + "/OUTDIR");
  fs::create_directory_symlink("SUB", cache + "/INDIR");
  // A link in a subfolder of the cache that leaves it is refused too.
  fs::create_symlink(other / "private/secret.txt", cache + "/SUB/M0OUT.HTM");
  // A user's link outside the cache that points into its subfolder.
  fs::create_directory_symlink(cache + "/SUB", root / "drive_c/SUBLINK");
  std::string cache_folder = "C:\\NETSCAPE\\CACHE";
  // The callback is consulted on lookups, so changing cache_folder later moves the boundary
  // without another SetCacheFolder call.
  dos.SetCacheFolder([&cache_folder] { return cache_folder; });

  const std::string c = "C:\\NETSCAPE\\CACHE\\";
  const std::string missing = "<File not found>";
  // Each row gives the expected read. A missing row must also fail FileExists and HostPath in the
  // loop.
  const struct {
    std::string path;
    std::string read;
  } cases[] = {
      {c + "M0REAL.HTM", "real"},
      {c + "M0INSIDE.HTM", "real"},
      {c + "M0UPIN.HTM", "real"},
      {c + "M0ABS.HTM", "real"},
      {c + "INDIR\\M0SUB.HTM", "sub"},
      {c + "M0SECRET.GIF", missing},
      {c + "m0secret.gif", missing},
      {c + "M0NEAR.HTM", missing},
      {c + "OUTDIR\\x.htm", missing},
      {c + "SUB\\..\\M0SECRET.GIF", missing},
      {c + "SUB\\M0OUT.HTM", missing},
      // A link of the user's into the cache leads to what the cache holds.
      {"C:\\SUBLINK\\M0SUB.HTM", "sub"},
      {"C:\\SUBLINK\\M0OUT.HTM", missing},
      {"D:\\M0SECRET.GIF", missing},
      {"D:\\M0REAL.HTM", "real"},
      {"Z:" + Backslashed(cache) + "\\M0SECRET.GIF", missing},
      {cache + "/M0SECRET.GIF", missing},
      {root / "drive_c/NETSCAPE/CACHE/M0SECRET.GIF", missing},
      // The boundary holds links in the cache, not the files they lead to.
      {other / "private/secret.txt", "secret"},
      {"C:\\NETSCAPE\\NEAR.HTM", "beside the cache"},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(Read(row.path), row.read) << row.path;
    EXPECT_EQ(dos.FileExists(row.path), row.read != missing) << row.path;
    EXPECT_EQ(dos.HostPath(row.path).has_value(), row.read != missing) << row.path;
  }
  // Neither listed nor opened by a search's folder.
  EXPECT_EQ(Names(List(dos, c + "*.*", kAttrDirectory)),
            (std::vector<std::string>{"INDIR", "M0ABS.HTM", "M0INSIDE.HTM", "M0REAL.HTM",
                                      "M0UPIN.HTM", "SUB"}));
  {
    // With a search open on the cache folder, lookups there must still refuse the outward link and
    // follow the inward one.
    auto search = dos.FindFiles(c + "*.*", 0);
    DirEntry entry;
    ASSERT_TRUE(search->Next(&entry));
    EXPECT_EQ(Read(c + "M0SECRET.GIF"), missing);
    EXPECT_EQ(Read(c + "M0INSIDE.HTM"), "real");
  }
  // A link host path names as a link: its DOS path leads to nothing.
  EXPECT_EQ(dos.DosPathFor(cache + "/M0SECRET.GIF")->str(), "D:\\M0SECRET.GIF");

  // Written: the link is replaced, never written through.
  std::unique_ptr<FileHandle> file;
  // CreateNew treats the link as taken, like any existing name.
  EXPECT_EQ(dos.CreateNew(c + "M0SECRET.GIF", &file).code(), Status::Code::kExists);
  // CreateTruncate refuses the outward link instead of writing through it.
  EXPECT_FALSE(dos.CreateTruncate(c + "M0SECRET.GIF", &file).ok());
  // The atomic write finds the link regardless of case and replaces the entry itself. The secret
  // file keeps its contents.
  EXPECT_TRUE(WriteFileAtomically(dos, c + "m0secret.gif", "page").ok());
  EXPECT_EQ(other.Get("private/secret.txt"), "secret");
  EXPECT_EQ(Read(c + "M0SECRET.GIF"), "page");
  EXPECT_FALSE(fs::is_symlink(cache + "/M0SECRET.GIF"));

  // Outside the cache folder, and with no cache folder set, links lead
  // where they lead.
  cache_folder = "C:\\NETSCAPE\\CACHE\\SUB";
  // With the boundary moved to SUB, links in CACHE are no longer checked.
  EXPECT_EQ(Read(c + "M0NEAR.HTM"), "beside the cache");
  // nullptr removes the boundary altogether.
  dos.SetCacheFolder(nullptr);
  EXPECT_EQ(Read(c + "OUTDIR\\x.htm"), "private page");
}

TEST_F(HostDosFsTest, LeftOverNewFilesOlderThanADayAreRemoved) {
  root.Put("drive_c/OUT/.ovelin-0123456789abcdef.tmp", "killed two days ago");
  root.Put("drive_c/OUT/.ovelin-fedcba9876543210.tmp", "being written now");
  root.Put("drive_c/OUT/.ovelin-notes.txt", "not ours");
  root.Put("drive_c/OUT/PAGE.HTM", "page");
  // Stamped a day before the time passed below, so this temporary file is old enough to go.
  SetLocalTime(root / "drive_c/OUT/.ovelin-0123456789abcdef.tmp", {2026, 3, 1, 12, 0, 0});
  // Stamped after the given time, so it stays.
  SetLocalTime(root / "drive_c/OUT/.ovelin-fedcba9876543210.tmp", {2026, 3, 3, 11, 0, 0});
  // As old as the removed file, but its name lacks the form the two .tmp names share, so it stays.
  SetLocalTime(root / "drive_c/OUT/.ovelin-notes.txt", {2026, 3, 1, 12, 0, 0});
  // An ordinary file of the same age isn't touched.
  SetLocalTime(root / "drive_c/OUT/PAGE.HTM", {2026, 3, 1, 12, 0, 0});
  RemoveStaleTemporaryFiles(dos, "C:\\OUT", {2026, 3, 2, 12, 0, 0});
  // kAttrHidden is needed to list the dot-names at all.
  EXPECT_EQ(
      Names(List(dos, "C:\\OUT\\*.*", kAttrHidden)),
      (std::vector<std::string>{".ovelin-fedcba9876543210.tmp", ".ovelin-notes.txt", "PAGE.HTM"}));
}

TEST_F(HostDosFsTest, FullDiskGivesNoSpace) {
  // Skips where the always-full device is missing or not writable.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  std::unique_ptr<FileHandle> file;
  // A host path with no drive letter is used as is, so the device itself is opened.
  ASSERT_TRUE(dos.CreateTruncate("/dev/full", &file).ok());
  std::size_t written = 99;
  // Writes to /dev/full fail with ENOSPC, which gives kNoSpace. written is reset to 0 rather than
  // left at 99.
  EXPECT_EQ(file->Write("abc", 3, &written).code(), Status::Code::kNoSpace);
  EXPECT_EQ(written, 0u);
}

TEST_F(HostDosFsTest, WriteFileAtomicallyReplacesTheFileAndLeavesNothingBeside) {
  // The OVELIN folder exists from the skeleton; the file does not yet.
  EXPECT_TRUE(WriteFileAtomically(dos, "C:\\OVELIN\\OVELIN.URL", "first").ok());
  root.Put("drive_c/OVELIN/Other.txt", "x");
  // A lowercase path reuses the uppercase entry.
  EXPECT_TRUE(WriteFileAtomically(dos, "c:\\ovelin\\ovelin.url", "second").ok());
  EXPECT_EQ(root.Get("drive_c/OVELIN/OVELIN.URL"), "second");
  // Hidden entries are included so that a leftover temporary dot-file would show.
  EXPECT_EQ(Names(List(dos, "C:\\OVELIN\\*.*", kAttrHidden | kAttrDirectory)),
            (std::vector<std::string>{"OVELIN.URL", "Other.txt"}));

  EXPECT_EQ(WriteFileAtomically(dos, "C:\\NOFOLDER\\X.TXT", "x").code(), Status::Code::kNotFound);
  // A folder in the target's place makes the final replace fail.
  root.MakeDir("drive_c/OVELIN/DIR.TXT");
  EXPECT_FALSE(WriteFileAtomically(dos, "C:\\OVELIN\\DIR.TXT", "x").ok());
  EXPECT_EQ(Names(List(dos, "C:\\OVELIN\\*.*", kAttrHidden)),
            (std::vector<std::string>{"OVELIN.URL", "Other.txt"}))
      << "a failed rename removes its temporary file";
}

TEST_F(HostDosFsTest, DosPathForNamesTheDriveThatHoldsAHostPath) {
  root.Put("drive_c/NETSCAPE/cache/M0001.HTM", "x");
  root.Put("drive_c/SUB/in.txt", "x");
  other.Put("DATA/file.txt", "x");
  fs::create_directory_symlink(other.path(), root / "dosdevices/d:");
  // S: maps to a subfolder of C:, so a file there can be named from either letter.
  fs::create_directory_symlink("../drive_c/SUB", root / "dosdevices/s:");
  // A link from D: into C:'s folder. DosPathFor follows it and reports the C: path.
  fs::create_symlink(root / "drive_c/NETSCAPE", other / "NSLINK");

  // Each host path maps to the DOS path of the drive that holds it. It maps to nullopt for a
  // relative path, a backslash in a host name, or a name of 300 characters.
  const struct {
    std::string host;
    std::optional<std::string> dos;
  } cases[] = {
      {root / "drive_c/NETSCAPE/cache/M0001.HTM", "C:\\NETSCAPE\\cache\\M0001.HTM"},
      {root / "drive_c/NETSCAPE/cache/NEW.HTM", "C:\\NETSCAPE\\cache\\NEW.HTM"},
      {root / "drive_c", "C:\\"},
      {root / "drive_c/", "C:\\"},
      {other / "DATA/file.txt", "D:\\DATA\\file.txt"},
      {other / "NSLINK/cache", "C:\\NETSCAPE\\cache"},  // links are followed
      {root / "drive_c/SUB/in.txt", "S:\\in.txt"},      // the closest drive wins
      {root / "windows/OVELIN.INI", "Z:" + Backslashed(root / "windows/OVELIN.INI")},
      {"/", "Z:\\"},
      {"relative/path", std::nullopt},
      {root / "drive_c/back\\slash", std::nullopt},
      {root / ("drive_c/" + std::string(300, 'x')), std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<ShortString> got = dos.DosPathFor(c.host);
    EXPECT_EQ(got ? std::optional<std::string>(got->str()) : std::nullopt, c.dos) << c.host;
  }
  const std::string existing = root / "drive_c/NETSCAPE/cache/M0001.HTM";
  // The DOS name of an existing file resolves back to the same host path.
  EXPECT_EQ(dos.HostPath(*dos.DosPathFor(existing)), existing);
}

TEST_F(HostDosFsTest, SkeletonIsCreatedOnceAndKeepsWhatExists) {
  TempRoot scratch;
  // Several missing parent levels and a trailing slash.
  HostDosFileSystem fresh(scratch / "deep/er/root/");
  ASSERT_TRUE(fresh.CreateRootSkeleton().ok());
  for (const char* folder : {"windows", "drive_c", "dosdevices", "drive_c/OVELIN"}) {
    EXPECT_TRUE(fs::is_directory(scratch / ("deep/er/root/" + std::string(folder)))) << folder;
  }
  EXPECT_EQ(fresh.WindowsDirectory(), scratch / "deep/er/root/windows");
  // The skeleton makes only folders, so kProgramPath stays unresolved.
  EXPECT_EQ(fresh.HostPath(kProgramPath), std::nullopt) << "no program file is made";

  TempRoot kept;
  kept.Put("drive_c/ovelin/ovelin.url", "mine");
  HostDosFileSystem again(kept.path());
  ASSERT_TRUE(again.CreateRootSkeleton().ok());
  // A second run leaves the existing folders alone.
  ASSERT_TRUE(again.CreateRootSkeleton().ok());
  // drive_c/ovelin already exists in lowercase, so no uppercase twin is made.
  EXPECT_FALSE(fs::exists(kept / "drive_c/OVELIN"));
  EXPECT_EQ(kept.Get("drive_c/ovelin/ovelin.url"), "mine");

  EXPECT_EQ(HostDosFileSystem("").CreateRootSkeleton().code(), Status::Code::kInvalidArgument);
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // Only the first Set of a name saves its old value, so repeated Sets still restore the value
  // from before the object. A null value unsets the variable.
  void Set(const char* name, const char* value) {
    if (saved_.count(name) == 0) {
      const char* old = getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Each name is saved once, so the order of restoring doesn't matter.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  // nullopt records a variable that was unset before.
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DefaultRootPathTest, TakesOverrideThenDataHomeThenHome) {
  const std::string cwd = fs::current_path().string();
  // A non-empty override wins, losing a trailing slash, and a relative one is made absolute
  // against the working directory. Otherwise an absolute data home gains the folder name. A
  // relative or empty data home is passed over for HOME plus .local/share, with no doubled slash
  // when HOME is "/".
  const struct {
    const char* root;
    const char* data_home;
    const char* home;
    std::string expected;
  } cases[] = {
      {"/srv/ovelin/", "/data", "/home/u", "/srv/ovelin"},
      {"portable", "/data", "/home/u", cwd + "/portable"},
      {"", "/data/", "/home/u", "/data/ovelin"},
      {nullptr, "relative", "/home/u", "/home/u/.local/share/ovelin"},
      {nullptr, "", "/home/u/", "/home/u/.local/share/ovelin"},
      {nullptr, nullptr, "/", "/.local/share/ovelin"},
  };
  for (const auto& c : cases) {
    // A fresh ScopedEnv per case puts all three variables back before the next case.
    ScopedEnv env;
    env.Set("OVELIN_ROOT", c.root);
    env.Set("XDG_DATA_HOME", c.data_home);
    env.Set("HOME", c.home);
    EXPECT_EQ(DefaultRootPath(), c.expected)
        << (c.root ? c.root : "-") << " " << (c.data_home ? c.data_home : "-");
  }
}

TEST(WriteFileAtomicallyTest, AFailedWriteKeepsTheOldFileAndRemovesTheNewOne) {
  // Each fault names how to arm the in-memory file system and the status WriteFileAtomically must
  // return.
  struct Fault {
    const char* name;
    void (*arm)(testing::MemoryDosFileSystem&);
    Status::Code code;
  };
  // A free_space of 3 is less than the 8 bytes of "new list".
  const Fault faults[] = {
      {"disk full", [](testing::MemoryDosFileSystem& m) { m.free_space = 3; },
       Status::Code::kNoSpace},
      {"rename fails", [](testing::MemoryDosFileSystem& m) { m.fail_rename = true; },
       Status::Code::kIoError},
  };
  for (const Fault& fault : faults) {
    // A fresh in-memory file system per fault keeps one fault from leaking into the next.
    testing::MemoryDosFileSystem memory;
    memory.AddFile("C:\\OVELIN\\OVELIN.URL", "old list");
    fault.arm(memory);
    EXPECT_EQ(WriteFileAtomically(memory, "C:\\OVELIN\\OVELIN.URL", "new list").code(), fault.code)
        << fault.name;
    EXPECT_EQ(memory.Contents("C:\\OVELIN\\OVELIN.URL"), "old list") << fault.name;
    // Hidden entries are listed too, so a leftover temporary file would show beside the old one.
    EXPECT_EQ(Names(List(memory, "C:\\OVELIN\\*.*", kAttrHidden)),
              std::vector<std::string>{"OVELIN.URL"})
        << fault.name;
  }
}

}  // namespace
}  // namespace ovelin
