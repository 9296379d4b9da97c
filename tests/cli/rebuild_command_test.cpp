/*
 * Exercises the rebuild command, which Run reaches by prepending "rebuild", on the sample cache in
 * memory. A document is written to the -o path with its image links pointing at copies placed
 * beside it, and one line is printed per link. Relative links can also be resolved against a given
 * URL. The tests check that paths and URLs too long to hold are refused, and that the previous
 * output is kept when the disk fills. They also check the errors and usage text for bad arguments.
 */
#include "cli/rebuild_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/captured_output.h"
#include "support/memory_fs.h"
#include "support/sample_cache.h"

namespace ovelin::cli {
namespace {

using ::testing::HasSubstr;
using testing::MemoryDosFileSystem;

class RebuildCommandTest : public ::testing::Test {
 protected:
  RebuildCommandTest() : cache(testing::AddSampleRoot(fs)) {}

  int Run(std::vector<std::string> arguments) {
    return testing::CaptureOutput(
        [&](std::FILE* out_stream, std::FILE* err_stream) {
          Context context{fs, {}, false, out_stream, err_stream};
          context.settings.CacheDir = testing::kSampleCacheDir;
          arguments.insert(arguments.begin(), "rebuild");
          return RunCommand(context, arguments);
        },
        &out, &err);
  }

  // Calls std::abort when no document's URL ends with url_end, since the function must return a
  // reference.
  const SampleDocument& Document(std::string_view url_end) const {
    for (const SampleDocument& document : cache.documents()) {
      if (document.url.ends_with(url_end)) return document;
    }
    std::abort();
  }
  std::string PathOf(std::string_view url_end) const {
    return std::string(testing::kSampleCacheDir) + "\\" + Document(url_end).name;
  }

  MemoryDosFileSystem fs;
  SampleCache cache;
  std::string out;
  std::string err;
};

TEST_F(RebuildCommandTest, RebuildsADocumentBesideCopiesOfItsImages) {
  // --link-local makes the written page's links point at the local cache file names.
  EXPECT_EQ(Run({PathOf("/index.html"), "-o", "D:\\OUT\\index.htm", "--link-local"}), kExitOk);
  EXPECT_EQ(err, "");
  // The image links lines, in the window's (sorted) order.
  const std::string logo = Document("/images/logo.gif").name;
  // Each line shows the link value, padded to a column, then the name of the copied file; after
  // images/logo.gif the padding is 30 spaces.
  EXPECT_THAT(out, HasSubstr("images/logo.gif" + std::string(30, ' ') + logo + " copied\n"));
  EXPECT_EQ(fs.Contents("D:\\OUT\\" + logo), fs.Contents(PathOf("/images/logo.gif")));
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; (next = out.find('\n', at)) != std::string::npos; at = next + 1) {
    lines.push_back(out.substr(at, next - at));
  }
  // Ten lines in all, in sorted order.
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
  const std::string page = *fs.Contents("D:\\OUT\\index.htm");
  // In the written page, both the image and a link to another cached page now use cache file
  // names.
  EXPECT_THAT(page, HasSubstr("<IMG SRC=\"" + logo + "\""));
  EXPECT_THAT(page, HasSubstr("<A HREF=\"" + Document("/rooms.html").name + "\">"));
}

TEST_F(RebuildCommandTest, OptionsStandForTheSettingsAndTheDocumentUrl) {
  fs.AddFile("C:\\SAVED\\PAGE.HTM", "<A HREF=\"a/b.htm\">x</A><IMG SRC=\"logo.gif\">");
  EXPECT_EQ(Run({"C:\\SAVED\\PAGE.HTM", "-o", "C:\\SAVED\\OUT.HTM", "--url",
                 "http://www.harbourview.com/dir/page.htm"}),
            kExitOk);
  EXPECT_THAT(*fs.Contents("C:\\SAVED\\OUT.HTM"),
              HasSubstr("<A HREF=\"http://www.harbourview.com/dir/a/b.htm\">"));
  // With --no-convert-links the relative link stays as written.
  EXPECT_EQ(Run({"C:\\SAVED\\PAGE.HTM", "-o", "C:\\SAVED\\OUT.HTM", "--no-convert-links"}),
            kExitOk);
  EXPECT_THAT(*fs.Contents("C:\\SAVED\\OUT.HTM"), HasSubstr("<A HREF=\"a/b.htm\">"));
}

TEST_F(RebuildCommandTest, PathsAndUrlsLongerThanTheSystemHoldsAreRefusedNotCut) {
  // Cut to 255 characters, the output would name this file.
  const std::string victim = "C:\\OUT\\" + std::string(248, 'V');
  ASSERT_EQ(victim.size(), 255u);
  fs.AddFile(victim, "someone's file");
  const std::string document = PathOf("/index.html");
  // An output path that is too long, an input path that is too long, and a URL of over 10000
  // characters are each refused with kExitUsage.
  const std::vector<std::string> too_long[] = {
      {document, "-o", victim + ".HTM"},
      {document + std::string(300, 'x'), "-o", "C:\\OUT\\A.HTM"},
      {document, "-o", "C:\\OUT\\A.HTM", "--url", "http://host/" + std::string(10000, 'u')},
  };
  for (const std::vector<std::string>& arguments : too_long) {
    EXPECT_EQ(Run(arguments), kExitUsage);
    EXPECT_THAT(err, HasSubstr("refused rather than cut"));
  }
  // The existing file is untouched, and the other output was never created.
  EXPECT_EQ(fs.Contents(victim), "someone's file");
  EXPECT_FALSE(fs.Contents("C:\\OUT\\A.HTM"));
}

TEST_F(RebuildCommandTest, AFullDiskKeepsThePreviousOutputAndNamesTheCause) {
  fs.AddFile("D:\\OUT\\index.htm", "the previous output");
  // Only 100 bytes are free, so writing the rebuilt page fails.
  fs.free_space = 100;
  EXPECT_EQ(Run({PathOf("/index.html"), "-o", "D:\\OUT\\index.htm"}), kExitNo);
  EXPECT_THAT(err, HasSubstr("Error writing: D:\\OUT\\index.htm (Disk full)"));
  // The earlier output survives, and no file created during the run is left behind.
  EXPECT_EQ(fs.Contents("D:\\OUT\\index.htm"), "the previous output");
  for (const std::string& created : fs.created) {
    EXPECT_FALSE(fs.Contents(created)) << created << " is left behind";
  }
}

TEST_F(RebuildCommandTest, FailuresAndMisuse) {
  EXPECT_EQ(Run({"C:\\NONE.HTM", "-o", "C:\\OUT.HTM"}), kExitNo);
  // The missing input is named in lower case.
  EXPECT_EQ(err, "ovelin-cli: c:\\none.htm not found!\n");
  // Writing a document onto itself is refused.
  EXPECT_EQ(Run({PathOf("/index.html"), "-o", PathOf("/index.html")}), kExitNo);
  EXPECT_THAT(err, HasSubstr("into itself"));
  // A missing -o, a missing document, two documents, an unknown flag and -o without a value all
  // print the usage.
  for (const std::vector<std::string>& misuse : {std::vector<std::string>{"C:\\A.HTM"},
                                                 {"-o", "C:\\OUT.HTM"},
                                                 {"A", "B", "-o", "C"},
                                                 {"A", "-o", "C", "--bogus"},
                                                 {"A", "-o"}}) {
    EXPECT_EQ(Run(misuse), kExitUsage);
    EXPECT_THAT(err, HasSubstr("usage: rebuild DOC -o OUT"));
  }
}

}  // namespace
}  // namespace ovelin::cli
