#include "cache/document_probes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_fs.h"

namespace ovelin {
namespace {

using testing::MemoryDosFileSystem;

constexpr char kPath[] = "C:\\NETSCAPE\\CACHE\\M0DOC.HTM";
constexpr std::size_t kBlock = 8192;

class DocumentProbesTest : public ::testing::Test {
 protected:
  void SetFile(const std::string& contents) { fs.AddFile(kPath, contents); }
  // A file of filler with text placed at offset.
  void SetFileWith(std::size_t size, std::size_t offset, std::string_view text) {
    std::string contents(size, '.');
    contents.replace(offset, text.size(), text);
    SetFile(contents);
  }

  MemoryDosFileSystem fs;
  std::vector<std::string> messages;
  DocumentProbes probes{fs, [this](std::string_view text) { messages.emplace_back(text); }};
};

TEST_F(DocumentProbesTest, FoldsOnlyAsciiLettersWithoutCaseSensitivity) {
  SetFile("<p>The Title of caf\xe9 \xc9T\xc9</p>");
  struct Case {
    std::string_view text;
    bool case_sensitive;
    bool found;
  } cases[] = {
      {"title", false, true},      {"TITLE", false, true},     {"tItLe", false, true},
      {"Title", true, true},       {"title", true, false},     {"TITLE", true, false},
      {"CAF\xe9", false, true},    {"CAF\xc9", false, false},  // accented letters match exactly
      {"\xe9t\xe9", false, false}, {"\xc9t\xc9", false, true}, {"\xc9T\xc9", true, true},
      {"", false, false},          {"", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(probes.FileContainsText(kPath, c.text, c.case_sensitive), c.found)
        << c.text << (c.case_sensitive ? " (case)" : "");
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentProbesTest, LastMatchOffsetIsTheFirstMatchInTheFile) {
  SetFileWith(3 * kBlock, 2 * kBlock + 100, "needle");
  EXPECT_TRUE(probes.FileContainsText(kPath, "NEEDLE", false));
  EXPECT_EQ(probes.LastMatchOffset, 2 * kBlock + 100);

  std::string contents(3 * kBlock, '.');
  contents.replace(9000, 6, "needle");
  contents.replace(20000, 6, "needle");
  SetFile(contents);
  EXPECT_TRUE(probes.FileContainsText(kPath, "needle", true));
  EXPECT_EQ(probes.LastMatchOffset, 9000);

  EXPECT_FALSE(probes.FileContainsText(kPath, "haystack", true));
  EXPECT_EQ(probes.LastMatchOffset, 0);
}

// Texts across the boundary of two 8192-byte blocks, short or long, with any
// share of them in the first block.
TEST_F(DocumentProbesTest, FindsTextsThatStraddleTwoBlocks) {
  const std::string long_text =
      "a sentence well beyond fifteen characters, " + std::string(150, 'z');
  for (const std::string& text : {std::string("<title>"), long_text}) {
    for (std::size_t in_first :
         {std::size_t{1}, std::size_t{6}, std::size_t{16}, text.size() - 1}) {
      if (in_first >= text.size()) continue;
      const std::size_t at = kBlock - in_first;
      SetFileWith(2 * kBlock + 50, at, text);
      EXPECT_TRUE(probes.FileContainsText(kPath, text, false))
          << text.size() << " characters, " << in_first << " in the first block";
      EXPECT_EQ(probes.LastMatchOffset, static_cast<std::int32_t>(at));
    }
  }
  // Further blocks keep the overlap too.
  const std::size_t at = 3 * kBlock - 100;
  SetFileWith(4 * kBlock, at, long_text);
  EXPECT_TRUE(probes.FileContainsText(kPath, long_text, true));
  EXPECT_EQ(probes.LastMatchOffset, static_cast<std::int32_t>(at));
}

TEST_F(DocumentProbesTest, ReportsAnUnreadableFileOnceWithItsPath) {
  EXPECT_FALSE(probes.FileContainsText(kPath, "x", true));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string(kPath) + "  is not readable for text search.");

  messages.clear();
  SetFileWith(5 * kBlock, 4 * kBlock, "late");
  fs.fail_read_after[MemoryDosFileSystem::Key(kPath)] = kBlock;
  EXPECT_FALSE(probes.FileContainsText(kPath, "late", true));
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(fs.open_handles, 0);

  // What was found before the failure counts.
  messages.clear();
  SetFileWith(5 * kBlock, 10, "early");
  EXPECT_TRUE(probes.FileContainsText(kPath, "early", true));
  EXPECT_TRUE(messages.empty());
}

TEST_F(DocumentProbesTest, AnEmptyFileHoldsNothingAndIsNoFailure) {
  SetFile("");
  EXPECT_FALSE(probes.FileContainsText(kPath, "x", false));
  EXPECT_EQ(probes.DocumentTitle(kPath), "?");
  EXPECT_TRUE(messages.empty());
}

// The old platform opened only the first 79 characters of a path; that could
// open another file, so the path is used whole.
TEST_F(DocumentProbesTest, OpensALongPathWhole) {
  const std::string dir = "C:\\" + std::string(70, 'd') + "\\";
  const std::string path = dir + "M0LONGNAME.HTM";
  fs.AddFile(path, "<title>Right file</title>");
  fs.AddFile(path.substr(0, 79), "<title>Wrong file</title>");
  EXPECT_TRUE(probes.FileContainsText(path, "right", false));
  EXPECT_EQ(probes.DocumentTitle(path), "Right file");
  EXPECT_EQ(fs.opened.back(), path);
}

TEST_F(DocumentProbesTest, TakesTheTitleBetweenTheTags) {
  const std::string many(300, 'x');
  struct Case {
    std::string contents;
    std::string expected;
  } cases[] = {
      {"<html><head><title>Home page</title></head>", "Home page"},
      {"<HTML><TITLE>SHOUTING</TITLE>", "SHOUTING"},
      {"<TiTlE>Mixed opening</title>", "Mixed opening"},
      {"<title>  blanks stay  </title>", "  blanks stay  "},
      {"<title>" + many + "</title>", many.substr(0, 255)},
      {std::string("<title>cut\0here</title>", 22), "cut"},
      {"<p>no title here", "?"},
      {"text then <title>", ""},
      {"<title>a</title> <title>b</title>", "a"},
      {"\xe9t\xe9 <title>Caf\xe9 \x95</title>", "Caf\xe9 \x95"},
  };
  for (const Case& c : cases) {
    SetFile(c.contents);
    EXPECT_EQ(probes.DocumentTitle(kPath), c.expected) << c.contents;
  }
  EXPECT_TRUE(messages.empty());
}

// Pages closed their titles in every letter case and broke long ones over
// lines; the title reads as the page's author meant it.
TEST(TitleTextTest, EndsAtAnyClosingTagAndReadsBrokenLinesAsOne) {
  const std::string many_breaks(300, '\n');
  struct Case {
    std::string after_tag;
    std::string expected;
  } cases[] = {
      {"Dining at the Harbour</Title></Head><Body>", "Dining at the Harbour"},
      {"Both</TITLE> then </title>", "Both"},
      {"odd</tItLe>", "odd"},
      {"no closing tag <b>at all", "no closing tag <b>at all"},
      // The tag is looked for before the cut at 255 characters.
      {std::string(250, 'y') + "</title>", std::string(250, 'y')},
      // A break between two words stands for a blank.
      {"The Wine\r\nList of the\nHarbour\tView", "The Wine List of the Harbour View"},
      {"Big\r\n\t\r\nNews", "Big News"},
      {"a.\nb", "a. b"},
      // At either end of the title, or beside a blank, it goes.
      {"\r\n\tHome page\r\n", "Home page"},
      {"of the\r\n  Harbour", "of the  Harbour"},
      {"of the \r\nHarbour", "of the Harbour"},
      {many_breaks + "tail", "tail"},
      {many_breaks, ""},
      // Other control characters go, also inside a run of breaks.
      {"News\x01of\x1b the day", "Newsof the day"},
      {"a\x01\r\n\x02", "a"},
      {"a\n\x02\nb", "a b"},
      // The blank counts against the 255 characters; removed breaks do not.
      {std::string(200, 'a') + many_breaks + std::string(100, 'b'),
       std::string(200, 'a') + " " + std::string(54, 'b')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleText(c.after_tag), c.expected) << c.after_tag;
  }
}

TEST_F(DocumentProbesTest, FindsATitleInALaterBlock) {
  SetFileWith(3 * kBlock, kBlock - 3, "<TITLE>Far down</TITLE>");
  EXPECT_EQ(probes.DocumentTitle(kPath), "Far down");
}

TEST_F(DocumentProbesTest, AnUnreadableDocumentHasTheTitleQuestionMark) {
  EXPECT_EQ(probes.DocumentTitle(kPath), "?");
  EXPECT_EQ(messages.size(), 1u);

  // The title's own read failing shows nothing. (It reads again only when
  // the probe has not already read the 512 bytes after the tag.)
  messages.clear();
  SetFileWith(2 * kBlock, 4000, "<title>Hidden</title>");
  fs.fail_seek.insert(MemoryDosFileSystem::Key(kPath));
  EXPECT_EQ(probes.DocumentTitle(kPath), "?");
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fs.open_handles, 0);
  fs.fail_seek.clear();
  EXPECT_EQ(probes.DocumentTitle(kPath), "Hidden");

  SetFileWith(2 * kBlock, 100, "<title>Near the start</title>");
  fs.fail_seek.insert(MemoryDosFileSystem::Key(kPath));
  EXPECT_EQ(probes.DocumentTitle(kPath), "Near the start");
}

}  // namespace
}  // namespace ovelin
