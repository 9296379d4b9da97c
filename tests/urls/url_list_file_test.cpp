/*
 * Tests the URL list reader and writer: UrlListParser splits bytes fed to it in pieces into items,
 * and FormatUrlList, ReadUrlListFile and WriteUrlListFile build on it over an in-memory DOS file
 * system. The parser takes CR, LF or CR LF as a line end, stops at Ctrl-Z, and cuts items to 255
 * characters. It stops with kLineTooLong once 4096 bytes pass without an LF, and with kListFull
 * when an item would go past kMaxUrlListItems. Each parse case is run with several piece sizes, so
 * the result must not depend on where the Feed calls split the data. The file tests check the
 * error messages, that a failed read empties the output and closes its handle, and that a failed
 * write leaves the old file whole.
 */
#include "urls/url_list_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_fs.h"

namespace ovelin {
namespace {

using Items = std::vector<std::string>;
using State = UrlListParser::State;

// Feeds data in pieces of chunk bytes, then ends the file.
UrlListParser Parse(std::string_view data, std::size_t chunk) {
  UrlListParser parser;
  for (std::size_t at = 0; at < data.size(); at += chunk) {
    // Feed returns false once the parser has stopped, at Ctrl-Z or at a limit. The loop then stops
    // feeding, but Finish is still called so the last unended line is taken.
    if (!parser.Feed(data.substr(at, chunk))) break;
  }
  // Finish turns a last line that has no line end into an item, as in "a\nb" giving {"a", "b"}.
  parser.Finish();
  return parser;
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

struct ParseCase {
  const char* name;
  std::string data;
  Items items;
  // Cases that name no state expect kEnded, the state after a normal end of input.
  State state = State::kEnded;
};

std::vector<ParseCase> ParseCases() {
  using namespace std::string_literals;
  // The s suffix keeps the embedded NUL in the std::string; built from a plain char pointer, the
  // text would end at the NUL.
  const std::string nul_and_tab = "\x95http://a\tb\0c\x01"s;
  // Both the 4095-CR and the 4096-CR cases expect these 4095 empty items. In the second case the
  // 4096th byte without an LF hits the limit before it can end a 4096th line.
  Items empty_lines(4095, "");
  return {
      {"empty file", "", {}},
      {"CR LF", " http://a\r\n\x95http://b\r\n", {" http://a", "\x95http://b"}},
      {"LF only, last line unended", "a\nb", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"mixed ends and empty lines", "a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
      {"LF then CR are two ends", "\n\r", {"", ""}},
      {"a lone line end is one empty item", "\r\n", {""}},
      {"final line end gives no extra item", "a\r\n\r\n", {"a", ""}},
      {"Ctrl-Z ends the text", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z first", std::string(1, '\x1a') + "a\r\n", {}},
      {"control bytes and NUL stay", nul_and_tab + "\r\n", {nul_and_tab}},
      {"lines without marks", "http://a\r\n", {"http://a"}},
      {"300-character line cut to 255", Repeat('u', 300) + "\r\n", {Repeat('u', 255)}},
      {"4095 bytes without LF", Repeat('\r', 4095), empty_lines},
      {"4096 CRs", Repeat('\r', 4096), empty_lines, State::kLineTooLong},
      {"4096 bytes, no line end", Repeat('x', 4096), {}, State::kLineTooLong},
      {"items before the long run stay",
       "a\n" + Repeat('x', 5000) + "\nb\n",
       {"a"},
       State::kLineTooLong},
      {"LF restarts the count",
       Repeat('x', 4095) + "\n" + Repeat('y', 4095),
       {Repeat('x', 255), Repeat('y', 255)}},
      {"CR of CR LF counts", Repeat('x', 4095) + "\r\n", {}, State::kLineTooLong},
      {"CR LF within the buffer", Repeat('x', 4094) + "\r\nb", {Repeat('x', 255), "b"}},
      {"Ctrl-Z before the limit", Repeat('x', 4095) + "\x1a" + Repeat('x', 10), {Repeat('x', 255)}},
  };
}

TEST(UrlListParserTest, ReadsLinesWhereverThePiecesBreak) {
  for (const ParseCase& c : ParseCases()) {
    // Pieces of 1 byte put every CR LF pair across two Feed calls, so a CR at the end of one piece
    // must still join the LF at the start of the next. A piece of 1 << 20 bytes feeds each case in
    // one call.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                    std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(chunk));
      const UrlListParser parser = Parse(c.data, chunk);
      EXPECT_EQ(parser.items(), c.items);
      EXPECT_EQ(parser.state(), c.state);
    }
  }
}

TEST(UrlListParserTest, HoldsAtMostAFullList) {
  // kMaxUrlListItems LFs give exactly that many empty items and a normal end. The trailing "a"
  // below would become one more item at Finish, so the parser reports kListFull and keeps the
  // count at the limit.
  const std::string full(kMaxUrlListItems, '\n');
  EXPECT_EQ(Parse(full, 4096).state(), State::kEnded);
  EXPECT_EQ(Parse(full, 4096).items().size(), static_cast<std::size_t>(kMaxUrlListItems));

  const UrlListParser over = Parse(full + "a", 4096);
  EXPECT_EQ(over.state(), State::kListFull);
  EXPECT_EQ(over.items().size(), static_cast<std::size_t>(kMaxUrlListItems));
}

TEST(UrlListParserTest, IgnoresBytesAfterItStopped) {
  UrlListParser parser;
  // The Ctrl-Z in this first piece already stops the parser, so this Feed returns false. Every
  // later Feed also returns false and adds nothing.
  EXPECT_FALSE(parser.Feed("a\r\n\x1a"));
  EXPECT_FALSE(parser.Feed("b\r\n"));
  parser.Finish();
  EXPECT_EQ(parser.items(), Items{"a"});
}

class UrlListFileTest : public ::testing::Test {
 protected:
  testing::MemoryDosFileSystem fs;
  static constexpr char kPath[] = "C:\\LISTS\\MINE.URL";
};

TEST_F(UrlListFileTest, WritesEveryItemWithCrLf) {
  EXPECT_EQ(FormatUrlList({}), "");
  // Every item, the last and an empty one included, is followed by CR LF, and an empty list gives
  // no bytes at all. This matches the parser, where a final line end adds no extra item.
  EXPECT_EQ(FormatUrlList({"\x95http://a", " b", ""}), "\x95http://a\r\n b\r\n\r\n");
}

TEST_F(UrlListFileTest, ReadsBackWhatItWrote) {
  using namespace std::string_literals;
  // The list holds an embedded NUL, a leading tab, an empty item and an item of exactly 255
  // characters, which is the longest one kept without a cut.
  const Items items = {" http://a", "\x95http://b\0x"s, "", "\tx", Repeat('z', 255)};
  ASSERT_TRUE(WriteUrlListFile(fs, kPath, items).ok());
  Items read;
  ASSERT_TRUE(ReadUrlListFile(fs, kPath, &read).ok());
  EXPECT_EQ(read, items);
}

TEST_F(UrlListFileTest, ReadsAcrossBufferBoundaries) {
  // CR LF pairs fall across the 4096-byte reads at every offset.
  Items items;
  std::string data;
  for (int i = 0; i < 700; ++i) {
    items.push_back(" http://host/" + std::to_string(i));
    // The endings cycle through CR LF, CR and LF. Over 700 lines, the 4096-byte read boundaries
    // fall at many places within them.
    data += items.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
  }
  fs.AddFile(kPath, data);
  Items read;
  ASSERT_TRUE(ReadUrlListFile(fs, kPath, &read).ok());
  EXPECT_EQ(read, items);
}

TEST_F(UrlListFileTest, ReportsReadingErrorsInTheUsersWords) {
  Items read{"old"};
  // The output is emptied even when the file cannot be opened, and the message carries the full
  // path.
  EXPECT_EQ(ReadUrlListFile(fs, kPath, &read).message(), "Cannot open file C:\\LISTS\\MINE.URL");
  EXPECT_TRUE(read.empty());

  fs.AddFile(kPath, "a\r\n" + Repeat('\r', 5000));
  EXPECT_EQ(ReadUrlListFile(fs, kPath, &read).message(), "Line too long");
  EXPECT_EQ(read.size(), 4096u);  // "a" and the 4095 empty lines before the limit

  fs.AddFile(kPath, Repeat('\n', 10000));
  // Reads of this file fail after 5000 bytes. The reader must then report the read error, and
  // open_handles of 0 shows that the file was closed on that path too.
  fs.fail_read_after[testing::MemoryDosFileSystem::Key(kPath)] = 5000;
  EXPECT_EQ(ReadUrlListFile(fs, kPath, &read).message(), "Cannot read file C:\\LISTS\\MINE.URL");
  EXPECT_EQ(fs.open_handles, 0);
}

TEST_F(UrlListFileTest, FailedWriteLeavesTheOldFileWhole) {
  fs.AddDirectory("C:\\LISTS");
  fs.AddFile(kPath, " http://old\r\n");
  const Items items(100, " http://new");

  // Each item takes 13 bytes with its CR LF, so the 100 items need 1300 bytes and the write runs
  // out of space. The old contents must survive the failure.
  fs.free_space = 50;  // the disk fills half way through the new list
  EXPECT_EQ(WriteUrlListFile(fs, kPath, items).message(),
            "Cannot write file C:\\LISTS\\MINE.URL (Disk full)");
  EXPECT_EQ(fs.Contents(kPath), " http://old\r\n");
  fs.free_space.reset();

  // With the rename failing, the new contents never replace the old file, which points to the new
  // list being written elsewhere and renamed over it.
  fs.fail_rename = true;
  EXPECT_FALSE(WriteUrlListFile(fs, kPath, items).ok());
  EXPECT_EQ(fs.Contents(kPath), " http://old\r\n");

  // No half-written file is left beside it.
  int entries = 0;
  // The search includes hidden and system entries, so a leftover temporary file with those
  // attributes would also be counted. Only MINE.URL may remain.
  auto search = fs.FindFiles("C:\\LISTS\\*.*", kAttrHidden | kAttrSystem);
  for (DirEntry entry; search->Next(&entry);) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(UrlListFileTest, AnEmptyPathIsNoFile) {
  // The empty path is put into the message as it is, which leaves a trailing space, and no file is
  // created.
  EXPECT_EQ(WriteUrlListFile(fs, "", {" http://a"}).message(), "Cannot create file ");
  EXPECT_TRUE(fs.created.empty());
}

}  // namespace
}  // namespace ovelin
