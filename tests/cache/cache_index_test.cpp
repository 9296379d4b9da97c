#include "cache/cache_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cache/sample_cache_db.h"
#include "support/index_fixture.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using testing::IndexDocument;
using testing::MemoryDosFileSystem;

constexpr char kIndexPath[] = "C:\\NETSCAPE\\CACHE\\fat.db";

// Index bytes that hold neither a name nor a URL scheme: every lookup has to
// rely on the entries a test puts in.
std::string Filler(std::size_t size) { return std::string(size, '\x01'); }

void Put(std::string& bytes, std::size_t at, std::string_view text) {
  ASSERT_LE(at + text.size(), bytes.size());
  bytes.replace(at, text.size(), text);
}

// An entry as the index keeps it: the name, its NUL, then the URL.
std::string Entry(std::string_view name, std::string_view url) {
  return std::string(name) + '\0' + "\x07\x03" + std::string(url) + '\0';
}

class CacheIndexTest : public ::testing::Test {
 protected:
  CacheIndexTest() { settings.CacheDir = "C:\\NETSCAPE\\CACHE"; }

  void SetIndex(const std::string& bytes) { fs.AddFile(kIndexPath, bytes); }

  MemoryDosFileSystem fs;
  Settings settings;
  CacheIndex index{fs, settings};
};

TEST(FindInBlockTest, PositionsOfTheFirstWholeOccurrence) {
  struct Case {
    std::uint16_t count;
    std::string_view pattern;
    std::int16_t expected;
  } cases[] = {
      {6, "ca", 3},  {6, "ABC", 0}, {6, "abcabcd", 0}, {6, "", 0},     {2, "abc", 0},
      {3, "abc", 1}, {6, "bc", 2},  {6, "c", 3},       {5, "cabc", 0},  // the second occurrence
                                                                        // ends beyond the count
  };
  const char block[] = "abcabc";
  for (const Case& c : cases) {
    EXPECT_EQ(FindInBlock(block, c.count, c.pattern), c.expected)
        << "count " << c.count << " pattern '" << c.pattern << "'";
  }
}

TEST(FindInBlockTest, ComparesBytesIncludingNulAndHighCodes) {
  const char block[] = {'a', '\0', '\xe9', 'b', '\xe9'};
  EXPECT_EQ(FindInBlock(block, 5, std::string_view("\0\xe9", 2)), 2);
  EXPECT_EQ(FindInBlock(block, 5, "\xe9"), 3);
  EXPECT_EQ(FindInBlock(block, 5, "\xc9"), 0);
}

TEST_F(CacheIndexTest, FindsTheNameBeforeTheUrl) {
  std::string bytes = Filler(1000);
  Put(bytes, 100, Entry("M0ABC123.GIF", "http://www.site.com/images/logo.gif"));
  SetIndex(bytes);

  EXPECT_EQ(index.CacheFileForUrl("http://www.site.com/images/logo.gif"), "M0ABC123.GIF");
  EXPECT_EQ(index.ImageLinkLine, "http://www.site.com/images/logo.gif          M0ABC123.GIF");
  // A relative value is found inside the absolute URL.
  EXPECT_EQ(index.CacheFileForUrl("images/logo.gif"), "M0ABC123.GIF");
  EXPECT_EQ(fs.open_handles, 0);
}

TEST_F(CacheIndexTest, PresetsWhenTheIndexDoesNotHoldTheUrl) {
  std::string bytes = Filler(500);
  Put(bytes, 10, Entry("M0ABC123.GIF", "http://a/x.gif"));
  SetIndex(bytes);
  struct Case {
    std::string_view url;
    std::string_view expected;
  } cases[] = {
      {"http://a/y.gif", "MISSING.GIF"},
      {"file:///c|/pics/y.gif", "file:///c|/pics/y.gif"},
      {"FiLe://c:/y.gif", "FiLe://c:/y.gif"},
      {"M0XYZ.GIF", "M0XYZ.GIF"},
      {"m0XYZ.GIF", "MISSING.GIF"},  // the name test is exact as to case
      {"", "MISSING.GIF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(index.CacheFileForUrl(c.url), c.expected) << c.url;
    EXPECT_EQ(index.ImageLinkLine.view().substr(45), c.expected) << c.url;
  }
}

TEST_F(CacheIndexTest, ImageLinkLineHoldsTheUrlInA45ColumnField) {
  SetIndex(Filler(10));
  const std::string long_url = "http://" + std::string(60, 'x') + ".gif";
  index.CacheFileForUrl(long_url);
  EXPECT_EQ(index.ImageLinkLine, long_url.substr(0, 45) + "MISSING.GIF");
  index.CacheFileForUrl("a.gif");
  EXPECT_EQ(index.ImageLinkLine, "a.gif" + std::string(40, ' ') + "MISSING.GIF");
}

TEST_F(CacheIndexTest, TakesTheUrlAsNulTerminatedTextOfAtMost255Characters) {
  std::string bytes = Filler(1000);
  const std::string url = "http://h/" + std::string(246, 'u');  // 255 characters
  Put(bytes, 20, Entry("M0LONG.HTM", url + "tail"));
  Put(bytes, 600, Entry("M0SHORT.HTM", "http://h/short"));
  SetIndex(bytes);
  // Beyond 255 characters the text does not count, so the longer one matches.
  EXPECT_EQ(index.CacheFileForUrl(url + "different"), "M0LONG.HTM");
  EXPECT_EQ(index.CacheFileForUrl(std::string("http://h/short\0junk", 19)), "M0SHORT.HTM");
}

TEST_F(CacheIndexTest, AUrlThatBeginsALongerOneStoredEarlierMatchesThere) {
  std::string bytes = Filler(800);
  Put(bytes, 10, Entry("M0AAAA01.HTM", "http://h/index.html"));
  Put(bytes, 300, Entry("M0BBBB02.HTM", "http://h/"));
  SetIndex(bytes);
  EXPECT_EQ(index.CacheFileForUrl("http://h/"), "M0AAAA01.HTM");
}

TEST_F(CacheIndexTest, NamesAreCutAtTheirNulOr13Characters) {
  std::string bytes = Filler(800);
  Put(bytes, 10, "M0ABCDEFGHIJKLMNOP\x05http://h/a.gif");
  Put(bytes, 300, Entry("M0SHORT", "http://h/b.gif"));
  SetIndex(bytes);
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0ABCDEFGHIJK");
  EXPECT_EQ(index.CacheFileForUrl("http://h/b.gif"), "M0SHORT");
}

TEST_F(CacheIndexTest, TheBlocksFirstByteIsNeverANameStart) {
  std::string bytes = Filler(300);
  Put(bytes, 0, Entry("M0FIRST.GIF", "http://h/first.gif"));
  Put(bytes, 100,
      "M\x01"
      "0\x01http://h/second.gif");  // no adjacent M-0 pair
  SetIndex(bytes);
  EXPECT_EQ(index.CacheFileForUrl("http://h/first.gif"), "MISSING.GIF");
  EXPECT_EQ(index.CacheFileForUrl("http://h/second.gif"), "MISSING.GIF");
}

TEST_F(CacheIndexTest, MatchBelow200InTheFirstBlockScansBackInThatBlock) {
  std::string bytes = Filler(9000);
  Put(bytes, 3, Entry("M0NEAR.GIF", "http://h/near.gif"));
  SetIndex(bytes);
  EXPECT_EQ(index.CacheFileForUrl("http://h/near.gif"), "M0NEAR.GIF");
}

// Blocks of the URL lookup start at multiples of 4056, so the second block
// begins at 4056. A URL matched below position 200 there has the 200 bytes
// before the block re-read for the backward scan; byte 0 of the re-read
// block (4056 - 200) is still never examined.
TEST_F(CacheIndexTest, ReachesBackBeforeABlockForAUrlNearItsStart) {
  constexpr std::size_t kSecond = 4056;
  const std::string url = "http://host/pics/" + std::string(70, 'p') + ".gif";
  struct Case {
    std::size_t name_at;
    std::size_t url_at;
    std::string_view expected;
  } cases[] = {
      {kSecond - 199, kSecond + 100, "M0REACH.GIF"}, {kSecond - 200, kSecond + 100, "MISSING.GIF"},
      {kSecond - 199, kSecond + 198, "M0REACH.GIF"},  // position 199
      {kSecond - 100, kSecond + 199, "MISSING.GIF"},  // position 200: no re-read
      {kSecond + 150, kSecond + 199, "M0REACH.GIF"},
  };
  for (const Case& c : cases) {
    std::string bytes = Filler(3 * 4096);
    Put(bytes, c.name_at, "M0REACH.GIF");
    bytes[c.name_at + 11] = '\0';
    Put(bytes, c.url_at, url);
    fs.AddFile(kIndexPath, bytes);
    EXPECT_EQ(index.CacheFileForUrl(url), c.expected)
        << "name at " << c.name_at << ", url at " << c.url_at;
  }
}

// A URL that straddles the first two blocks is found when no more than the
// 40 overlapping bytes lie in the first block, whatever its length.
TEST_F(CacheIndexTest, FindsAStraddlingUrlOnlyWithinTheOverlap) {
  const std::string url = "http://host/" + std::string(60, 's') + ".htm";
  for (const auto& [url_at, expected] :
       {std::pair<std::size_t, std::string_view>{4056, "M0STRAD.HTM"}, {4055, "MISSING.GIF"}}) {
    std::string bytes = Filler(3 * 4096);
    Put(bytes, 3950, Entry("M0STRAD.HTM", ""));
    Put(bytes, url_at, url);
    fs.AddFile(kIndexPath, bytes);
    EXPECT_EQ(index.CacheFileForUrl(url), expected) << "url at " << url_at;
  }
}

// Regression: an entry at the very end of an index of whole pages, whose URL
// lies at the start of the last, short block and its name before that block,
// was not resolved.
TEST_F(CacheIndexTest, ReachesBackBeforeTheLastShortBlock) {
  const std::string url = "http://h/" + std::string(40, 'l');
  std::string bytes = Filler(3 * 4096);  // the last block starts at 3 * 4056
  Put(bytes, 3 * 4056 - 30, Entry("M0LAST.GIF", ""));
  Put(bytes, 3 * 4056 + 50, url);
  SetIndex(bytes);
  EXPECT_EQ(index.CacheFileForUrl(url), "M0LAST.GIF");
}

TEST_F(CacheIndexTest, MissingEmptyOrLockedIndexGivesThePreset) {
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "MISSING.GIF");
  EXPECT_EQ(index.ImageLinkLine, "http://h/a.gif" + std::string(31, ' '));
  EXPECT_EQ(index.UrlForCacheFile("M0ABC.GIF"), "M0ABC.GIF");

  SetIndex("");
  EXPECT_EQ(index.CacheFileForUrl("M0ABC.GIF"), "M0ABC.GIF");
  EXPECT_EQ(index.ImageLinkLine, "M0ABC.GIF" + std::string(36, ' ') + "M0ABC.GIF");
  EXPECT_EQ(index.UrlForCacheFile("M0ABC.GIF"), "M0ABC.GIF");

  std::string bytes = Filler(100);
  Put(bytes, 1, Entry("M0ABC.GIF", "http://h/a.gif"));
  SetIndex(bytes);
  fs.fail_open.insert(MemoryDosFileSystem::Key(kIndexPath));
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "MISSING.GIF");
  EXPECT_EQ(index.ImageLinkLine, "http://h/a.gif" + std::string(31, ' '));
  EXPECT_EQ(index.UrlForCacheFile("M0ABC.GIF"), "M0ABC.GIF");
}

TEST_F(CacheIndexTest, AReadFailingAfterTheOpenClosesTheIndexAndAppendsThePreset) {
  std::string bytes = Filler(100000);
  Put(bytes, 90000, Entry("M0FAR.GIF", "http://h/far.gif"));
  SetIndex(bytes);
  fs.fail_read_after[MemoryDosFileSystem::Key(kIndexPath)] = 5000;
  EXPECT_EQ(index.CacheFileForUrl("http://h/far.gif"), "MISSING.GIF");
  EXPECT_EQ(index.ImageLinkLine, "http://h/far.gif" + std::string(29, ' ') + "MISSING.GIF");
  EXPECT_EQ(index.UrlForCacheFile("c:\\cache\\M0FAR.GIF"), "c:\\cache\\M0FAR.GIF");
  EXPECT_EQ(fs.open_handles, 0);

  // A seek that fails when the block is read again for the scan.
  fs.fail_read_after.clear();
  fs.fail_seek.insert(MemoryDosFileSystem::Key(kIndexPath));
  EXPECT_EQ(index.CacheFileForUrl("http://h/far.gif"), "MISSING.GIF");
  EXPECT_EQ(index.UrlForCacheFile("M0FAR.GIF"), "M0FAR.GIF");
  EXPECT_EQ(fs.open_handles, 0);
}

TEST_F(CacheIndexTest, FindsTheUrlAfterTheName) {
  std::string bytes = Filler(1000);
  Put(bytes, 100, Entry("M0ABC123.HTM", "http://www.site.com/index.html"));
  Put(bytes, 400, std::string("M0FTP.TXT\0ftp://a/b\0http://h/c.txt\0", 35));
  Put(bytes, 600, std::string("M0NONE.GIF\0", 11));
  SetIndex(bytes);
  struct Case {
    std::string_view name;
    std::string_view expected;
  } cases[] = {
      {"M0ABC123.HTM", "http://www.site.com/index.html"},
      {"c:\\netscape\\cache\\m0abc123.htm", "http://www.site.com/index.html"},
      {"D:M0ABC123.HTM", "http://www.site.com/index.html"},
      {"M0FTP.TXT", "http://h/c.txt"},  // only "ht" and ':' fifth count
      {"M0NONE.GIF", "M0NONE.GIF"},     // no URL follows in the block
      {"M0GONE.GIF", "M0GONE.GIF"},
  };
  for (const Case& c : cases) EXPECT_EQ(index.UrlForCacheFile(c.name), c.expected) << c.name;
}

TEST_F(CacheIndexTest, DoesNotOpenTheIndexForOtherNames) {
  SetIndex(Entry("M0ABC.GIF", "http://h/a"));
  for (std::string_view name : {"c:\\netscape\\cache\\abc.htm", "C:\\M0DIR\\X.HTM", "", "M"}) {
    EXPECT_EQ(index.UrlForCacheFile(name), name);
  }
  EXPECT_TRUE(fs.opened.empty());
}

TEST_F(CacheIndexTest, CutsTheUrlAt255Characters) {
  std::string bytes = Filler(1000);
  const std::string url = "http://h/" + std::string(400, 'v');
  Put(bytes, 10, "M0V.HTM");
  bytes[17] = '\0';
  Put(bytes, 20, url);
  SetIndex(bytes);
  EXPECT_EQ(index.UrlForCacheFile("M0V.HTM"), url.substr(0, 255));
}

// Name blocks start at multiples of 4081. A name matched in a full block's
// last 200 bytes has the block re-read 200 bytes further on, so the forward
// scan reaches URLs that begin up to 195 bytes after the block's end; the URL
// then ends where the re-read block ends.
TEST_F(CacheIndexTest, ReachesForwardBeyondABlockForANameNearItsEnd) {
  struct Case {
    std::size_t name_at;
    std::size_t url_at;
    std::string_view expected;
  } cases[] = {
      {3900, 4096 + 100, "http://h/edge.htm"},
      {3896, 4096 + 100, "http://h/edge.htm"},
      {3900, 4096 + 195, "http:"},
      {3900, 4096 + 196, "M0EDGE.HTM"},
      {3895, 4096 + 100, "M0EDGE.HTM"},  // position 3896: no re-read
      {3895, 4091, "http:"},             // the URL's five-byte window still fits
      {3895, 4092, "M0EDGE.HTM"},
      {4081 + 3900, 4081 + 4096 + 100, "http://h/edge.htm"},  // the same in the second block
      {4081 + 3900, 4081 + 4096 + 196, "M0EDGE.HTM"},
  };
  for (const Case& c : cases) {
    std::string bytes = Filler(4 * 4096);
    Put(bytes, c.name_at, "M0EDGE.HTM");
    bytes[c.name_at + 10] = '\0';
    Put(bytes, c.url_at, "http://h/edge.htm");
    bytes[c.url_at + 17] = '\0';
    fs.AddFile(kIndexPath, bytes);
    EXPECT_EQ(index.UrlForCacheFile("M0EDGE.HTM"), c.expected)
        << "name at " << c.name_at << ", url at " << c.url_at;
  }
}

// Name blocks overlap by 15 bytes: the second block starts at 4081.
TEST_F(CacheIndexTest, FindsAStraddlingNameOnlyWithinTheOverlap) {
  const std::string name = "M0ABCDEFGHIJKLMN.HTM";  // 20 characters
  for (const auto& [name_at, found] : {std::pair<std::size_t, bool>{4081, true}, {4080, false}}) {
    std::string bytes = Filler(3 * 4096);
    Put(bytes, name_at, name);
    bytes[name_at + name.size()] = '\0';
    Put(bytes, name_at + 40, std::string("http://h/x\0", 11));
    fs.AddFile(kIndexPath, bytes);
    EXPECT_EQ(index.UrlForCacheFile(name), found ? "http://h/x" : name) << "name at " << name_at;
  }
}

// ScanBlocks against the block-by-block reading it stands for, with small
// blocks and windows so that occurrences fall across both kinds of edge.
TEST(ScanBlocksTest, FindsWhatReadingBlockByBlockFinds) {
  std::mt19937 random(8192);
  auto pick = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound)(random);
  };
  MemoryDosFileSystem fs;
  for (int round = 0; round < 3000; ++round) {
    const std::size_t block_size = 8 + pick(60);
    const std::size_t overlap = pick(block_size / 2);
    const bool fold_case = round % 2 == 1;
    std::string bytes(pick(700), '\0');
    for (char& c : bytes) c = "abAB"[pick(3)];
    std::string pattern;
    for (std::size_t i = pick(round % 5 == 0 ? 30 : 6); i > 0; --i) pattern += "abab"[pick(3)];
    if (!fold_case && round % 3 == 0) pattern = UpperCase(pattern).str();

    std::string searched = bytes;
    if (fold_case) LowerCaseInPlace(searched.data(), searched.size());
    ScanResult expected = ScanResult::kNotFound;
    BlockMatch expected_match;
    for (std::size_t start = 0;; start += block_size - overlap) {
      const std::size_t n = std::min(block_size, searched.size() - start);
      const int p = FindInBlock(searched.data() + start, static_cast<std::uint16_t>(n), pattern);
      if (p != 0) {
        expected = ScanResult::kFound;
        expected_match = {static_cast<std::int64_t>(start),
                          static_cast<std::int64_t>(start) + p - 1};
        break;
      }
      if (n != block_size) break;
    }

    fs.AddFile("f", bytes);
    std::unique_ptr<FileHandle> file;
    ASSERT_TRUE(fs.OpenRead("f", &file).ok());
    std::vector<char> window(pattern.size() + 1 + pick(100));
    BlockMatch match;
    const ScanResult result = ScanBlocks(*file, pattern, {block_size, overlap, fold_case},
                                         window.data(), window.size(), &match);
    ASSERT_EQ(result, expected) << "round " << round;
    if (result == ScanResult::kFound) {
      ASSERT_EQ(match.block_start, expected_match.block_start) << "round " << round;
      ASSERT_EQ(match.offset, expected_match.offset) << "round " << round;
    }
  }
}

// The lookups read the index through a large window and one pass of the
// substring search; this spells out the block-by-block reading they must
// give the same answers as.
struct ReferenceIndex {
  const std::string& file;

  // Returns the block's count, fills block (with a NUL after it).
  std::size_t ReadAt(std::size_t start, char* block) const {
    const std::size_t n =
        start < file.size() ? std::min<std::size_t>(4096, file.size() - start) : 0;
    std::memcpy(block, file.data() + start, n);
    block[n] = '\0';
    return n;
  }

  // Position of text in the first block holding it; *start and *n describe it.
  int Locate(std::string_view text, std::size_t overlap, char* block, std::size_t* start,
             std::size_t* n) const {
    int position = 0;
    for (*start = 0;; *start += *n - overlap) {
      *n = ReadAt(*start, block);
      if (text.size() < *n) position = FindInBlock(block, static_cast<std::uint16_t>(*n), text);
      if (position != 0 || *n != 4096) return position;
    }
  }

  std::string CacheFileForUrl(std::string url) const {
    url = url.substr(0, std::min<std::size_t>(url.find('\0'), 255));
    std::string result = (url.starts_with("M0") || HasScheme(url, "file://")) ? url : "MISSING.GIF";
    char block[4097];
    std::size_t start = 0, n = 0;
    std::size_t position = static_cast<std::size_t>(Locate(url, 40, block, &start, &n));
    if (position == 0) return result;
    // The last, short block reaches back too (the old reading left it out).
    if (position < 200 && start > 0) {
      n = ReadAt(start - 200, block);
      position += 200;
    }
    for (std::size_t i = position; i >= 1; --i) {
      if (block[i] == 'M' && block[i + 1] == '0') {
        return std::string(block + i, std::min({std::strlen(block + i), n - i, std::size_t{13}}));
      }
    }
    return result;
  }

  std::string UrlForCacheFile(std::string name) const {
    std::string wanted = UpperCase(name.substr(name.find_last_of("\\:") + 1)).str();
    if (!wanted.starts_with("M0")) return name;
    char block[4097];
    std::size_t start = 0, n = 0;
    std::size_t position = static_cast<std::size_t>(Locate(wanted, 15, block, &start, &n));
    if (position == 0) return name;
    if (n == 4096 && position > 3896) {
      n = ReadAt(start + 200, block);
      position -= 200;
    }
    for (std::size_t i = position; i + 4 < n; ++i) {
      if (block[i] == 'h' && block[i + 1] == 't' && block[i + 4] == ':') {
        return std::string(block + i, std::min({std::strlen(block + i), n - i, std::size_t{255}}));
      }
    }
    return name;
  }
};

TEST_F(CacheIndexTest, GivesTheAnswersOfTheBlockByBlockReading) {
  std::mt19937 random(4096);
  const std::string alphabet("M0ht:/ax\0\x01", 10);
  auto pick = [&](std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound)(random);
  };
  for (int round = 0; round < 150; ++round) {
    // Sizes cluster around whole blocks and their reach.
    const std::size_t size = round % 3 == 0 ? pick(20000) : 4056 * (1 + pick(4)) + pick(500) - 250;
    std::string bytes(size, '\0');
    for (char& c : bytes) c = alphabet[pick(alphabet.size() - 1)];
    SetIndex(bytes);
    const ReferenceIndex reference{bytes};
    for (int query = 0; query < 30; ++query) {
      std::string text;
      if (size > 0 && query % 4 != 3) {
        const std::size_t at = pick(size - 1);
        text = bytes.substr(at, 1 + pick(query % 2 == 0 ? 8 : 120));
      } else {
        for (std::size_t i = pick(12); i > 0; --i) text += alphabet[pick(alphabet.size() - 1)];
      }
      EXPECT_EQ(index.CacheFileForUrl(text).str(), reference.CacheFileForUrl(text))
          << "round " << round << " size " << size;
      const std::string name = "c:\\x\\M0" + text;
      EXPECT_EQ(index.UrlForCacheFile(name).str(),
                reference.UrlForCacheFile(ShortString(name).str()))
          << "round " << round << " size " << size;
    }
    if (HasFailure()) break;
  }
}

// ---------------------------------------------------------------------------
// A fat.db written by the hash-file library: answered from its live records.

class HashIndexTest : public CacheIndexTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!HashFileLibraryAvailable(&why)) GTEST_SKIP() << "no libdb.so.2: " << why;
  }
  // Writes documents as the browser would, and gives the bytes.
  std::string SetDocuments(const std::vector<IndexDocument>& documents,
                           HashFileLayout layout = {}) {
    std::string bytes = testing::IndexFile(documents, layout);
    SetIndex(bytes);
    return bytes;
  }
};

TEST_F(HashIndexTest, AnswersAnExactUrlBeforeALongerOneThatHoldsIt) {
  SetDocuments({{"http://home.netscape.com/images/nav.gif", "M0NAV.GIF"},
                {"http://home.netscape.com/images/", "M0DIR.HTM"},
                {"http://home.netscape.com/", "M0HOME.HTM"}});
  struct Case {
    std::string_view text;
    std::string_view name;
    bool found;
  } cases[] = {
      {"http://home.netscape.com/", "M0HOME.HTM", true},
      {"http://home.netscape.com/images/", "M0DIR.HTM", true},
      {"http://home.netscape.com/images/nav.gif", "M0NAV.GIF", true},
      {"nav.gif", "M0NAV.GIF", true},  // a part of one URL only
      {"http://home.netscape.com/other", "MISSING.GIF", false},
      {"file:///C|/x.gif", "file:///C|/x.gif", false},
      {"M0NAV.GIF", "M0NAV.GIF", false},  // a name, not a URL
      {"", "MISSING.GIF", false},
  };
  for (const Case& c : cases) {
    bool found = !c.found;
    EXPECT_EQ(index.CacheFileForUrl(c.text, &found), c.name) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
    EXPECT_EQ(index.ImageLinkLine.str(),
              ShortString(c.text).Copy(1, 45).str() +
                  std::string(45 - std::min<std::size_t>(45, c.text.size()), ' ') +
                  std::string(c.name));
  }
  bool found = false;
  EXPECT_EQ(index.UrlForCacheFile("c:\\netscape\\cache\\m0home.htm", &found),
            "http://home.netscape.com/");
  EXPECT_TRUE(found);
  EXPECT_EQ(index.UrlForCacheFile("M0GONE.GIF", &found), "M0GONE.GIF");
  EXPECT_FALSE(found);
}

TEST_F(HashIndexTest, AReplacedRecordsOldCopyInThePageIsNotAnswered) {
  // The second record of the URL replaces the first, which was longer; the
  // library leaves the start of the old one behind in the page's free space,
  // where a scan of the bytes meets its name.
  const std::string bytes =
      SetDocuments({{"http://h/other.gif", "M0OTHER.GIF"},
                    {"http://h/pic.gif", "M0OLD.GIF", "image/" + std::string(300, 'x')},
                    {"http://h/pic.gif", "M0NEW.GIF"}});
  ASSERT_NE(bytes.find("M0OLD.GIF"), std::string::npos);
  EXPECT_EQ(index.CacheFileForUrl("http://h/pic.gif"), "M0NEW.GIF");
  EXPECT_EQ(index.CacheFileForUrl("pic.gif"), "M0NEW.GIF");
  EXPECT_EQ(index.UrlForCacheFile("M0OLD.GIF"), "M0OLD.GIF");
  EXPECT_EQ(index.UrlForCacheFile("M0NEW.GIF"), "http://h/pic.gif");
}

// Two thousand records over many pages, with the buckets split as the
// library grows its table: every record answers both ways whole, wherever
// its bytes fall against the scan's blocks. The same bytes with the header
// spoiled are scanned, and the scan gets some of them wrong.
TEST_F(HashIndexTest, EveryRecordAnswersWholeWhereTheByteScanCutsOrStrays) {
  std::vector<IndexDocument> documents;
  for (int i = 0; i < 2000; ++i) {
    documents.push_back(
        {"http://site" + std::to_string(i % 13) + ".com/d/" + std::to_string(i) + ".gif",
         "M0" + std::to_string(10000 + i) + ".GIF"});
  }
  std::string bytes = SetDocuments(documents);
  for (const IndexDocument& document : documents) {
    ASSERT_EQ(index.CacheFileForUrl(document.url), document.name) << document.url;
    ASSERT_EQ(index.UrlForCacheFile(document.name), document.url) << document.name;
  }
  bytes[0] = 'X';
  SetIndex(bytes);
  int wrong = 0;
  for (const IndexDocument& document : documents) {
    if (index.CacheFileForUrl(document.url).view() != document.name) ++wrong;
    if (index.UrlForCacheFile(document.name).view() != document.url) ++wrong;
  }
  EXPECT_GT(wrong, 0);
}

TEST_F(HashIndexTest, ReadsTheIndexOnceWhileItStaysTheSame) {
  SetDocuments({{"http://h/a.gif", "M0A.GIF"}});
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0A.GIF");
  // Any further read would fail: the answers come from memory.
  fs.fail_read_after[MemoryDosFileSystem::Key(kIndexPath)] = 0;
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0A.GIF");
  EXPECT_EQ(index.UrlForCacheFile("M0A.GIF"), "http://h/a.gif");
  fs.fail_read_after.clear();

  // A changed index is read again.
  SetDocuments({{"http://h/a.gif", "M0B.GIF"}});
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0B.GIF");

  // While a hold lives the file is not even opened again.
  {
    CacheIndex::RecordsHold hold(index);
    EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0B.GIF");
    fs.fail_open.insert(MemoryDosFileSystem::Key(kIndexPath));
    EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "M0B.GIF");
  }
  EXPECT_EQ(index.CacheFileForUrl("http://h/a.gif"), "MISSING.GIF");
  EXPECT_EQ(index.ImageLinkLine, "http://h/a.gif" + std::string(31, ' '));
  EXPECT_EQ(fs.open_handles, 0);
}

}  // namespace
}  // namespace ovelin
