// The identity test that keeps a rebuild from truncating its own document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host_dosfs.h"
#include "platform/temp_root.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

// The page must count as one file under a differently written name, a symbolic link and a hard
// link; a different file or one never created must not.
TEST(SameFileTest, HostFileSystemSeesOneFileUnderEveryName) {
  testing::TempRoot root;
  HostDosFileSystem dos(root.path());
  ASSERT_TRUE(dos.CreateRootSkeleton().ok());
  root.Put("drive_c/cache/ovelin$$.htm", "page");
  root.Put("drive_c/cache/other.htm", "other");
  ASSERT_EQ(symlink((root / "drive_c/cache/ovelin$$.htm").c_str(),
                    (root / "drive_c/cache/alias.htm").c_str()), 0);
  ASSERT_EQ(link((root / "drive_c/cache/ovelin$$.htm").c_str(),
                 (root / "drive_c/cache/hard.htm").c_str()), 0);

  // Drive, folder and name case and the kind of slash differ, yet both names resolve to one host
  // file.
  EXPECT_TRUE(dos.SameFile("c:\\cache\\ovelin$$.htm", "C:/CACHE/OVELIN$$.HTM"));
  EXPECT_TRUE(dos.SameFile("c:\\cache\\ovelin$$.htm", "c:\\cache\\alias.htm"));
  EXPECT_TRUE(dos.SameFile("c:\\cache\\ovelin$$.htm", "c:\\cache\\hard.htm"));
  // The second name here is the page's own host path rather than a DOS path.
  EXPECT_TRUE(dos.SameFile("c:\\cache\\ovelin$$.htm", root / "drive_c/cache/ovelin$$.htm"));
  EXPECT_FALSE(dos.SameFile("c:\\cache\\ovelin$$.htm", "c:\\cache\\other.htm"));
  // new.htm was never created, so there is no file to compare with.
  EXPECT_FALSE(dos.SameFile("c:\\cache\\ovelin$$.htm", "c:\\cache\\new.htm"));
}

TEST(SameFileTest, MemoryFileSystemComparesPathsAsItResolvesThem) {
  testing::MemoryDosFileSystem fs;
  fs.AddFile("c:\\cache\\a.htm", "a");
  fs.AddFile("c:\\cache\\b.htm", "b");
  // Sameness follows from resolving both names alike, so case and slash kind do not matter.
  EXPECT_TRUE(fs.SameFile("c:\\cache\\a.htm", "C:/Cache/A.HTM"));
  EXPECT_FALSE(fs.SameFile("c:\\cache\\a.htm", "c:\\cache\\b.htm"));
  EXPECT_FALSE(fs.SameFile("c:\\cache\\a.htm", "c:\\cache\\none.htm"));
}

}  // namespace
}  // namespace ovelin
