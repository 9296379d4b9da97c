#include "support/sample_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cache/cache_index.h"
#include "cache/document_probes.h"

namespace ovelin {
namespace {

using testing::AddSampleCache;
using testing::kSampleCacheDir;
using testing::MemoryDosFileSystem;

TEST(CacheFileNameTest, FollowsTheBrowsersNaming) {
  struct Case {
    std::int64_t second;
    std::string_view url;
    std::string_view expected;
  } cases[] = {
      {831945600, "http://h/index.html", "M0OPCUS0.HTM"},  // 1996-05-13 00:00:00
      {883612799, "http://h/a.jpeg", "M0QALN3V.JPE"},
      {0, "http://h/a.gif", "M0000000.GIF"},
      {831945600, "http://h/dir/", "M0OPCUS0"},
      {831945600, "http://h/cgi-bin/weather", "M0OPCUS0"},
      {831945600, "http://h.com/a.b/page", "M0OPCUS0"},  // the dot is in another part
      {831945600, "http://h/search.cgi?q=1", "M0OPCUS0.CGI"},
      {831945600, "http://h/x.1234567890123456789", "M0OPCUS0"},  // 20 characters from the dot
      {831945600, "http://h/x.123456789012345678", "M0OPCUS0.123"},
      {831945600, "http://h/readme.", "M0OPCUS0"},
  };
  for (const Case& c : cases) EXPECT_EQ(CacheFileName(c.second, c.url), c.expected) << c.url;
}

TEST(CacheFileNameTest, CivilTimeRoundTrips) {
  const DosDateTime leap{1996, 2, 29, 23, 59, 58};
  EXPECT_EQ(FromSecondsSince1970(SecondsSince1970(leap)), leap);
  EXPECT_EQ(SecondsSince1970({1970, 1, 1, 0, 0, 0}), 0);
  EXPECT_EQ(SecondsSince1970({1996, 5, 13, 0, 0, 0}), 831945600);
}

// The values a rebuild looks up for a page's images: after SRC, src,
// BACKGROUND and background, with leading blanks, '=', '.' and '"' skipped.
std::vector<std::string> ImageValues(const std::string& page) {
  std::vector<std::string> values;
  for (std::string_view keyword : {"SRC", "src", "BACKGROUND", "background"}) {
    for (std::size_t at = page.find(keyword); at != std::string::npos;
         at = page.find(keyword, at + 1)) {
      std::size_t start = at + keyword.size();
      while (start < page.size() &&
             std::string_view(" =.\"").find(page[start]) != std::string::npos) {
        ++start;
      }
      std::size_t end = start;
      while (end < page.size() && std::string_view(" \">").find(page[end]) == std::string::npos) {
        ++end;
      }
      values.push_back(page.substr(start, end - start));
    }
  }
  return values;
}

// The formats of fat.db to try: always the imitation, and the hash file
// where the library can be loaded.
std::vector<bool> HashFileChoices() {
  std::vector<bool> choices = {false};
  if (HashFileLibraryAvailable()) choices.push_back(true);
  return choices;
}

// Whether no block of the URL lookup's reading (4096 bytes every 4056) holds
// the length bytes from offset whole.
bool CrossesEveryUrlBlock(std::size_t offset, std::size_t length) {
  return offset % (4096 - 40) + length > 4096;
}

class SampleCacheTest : public ::testing::Test {
 protected:
  SampleCacheTest() { settings.CacheDir = kSampleCacheDir; }

  MemoryDosFileSystem fs;
  Settings settings;
  CacheIndex index{fs, settings};
};

TEST_F(SampleCacheTest, EveryImageOfEveryPageResolvesToItsCacheFile) {
  for (bool hash_file : HashFileChoices()) {
    for (std::size_t index_size : {std::size_t{0}, std::size_t{1} << 20}) {
      SampleCacheOptions options;
      options.documents = 402;  // the site's 17, then whole groups of four pages and their image
      options.index_size = index_size;
      options.hash_file = hash_file;
      const SampleCache cache = AddSampleCache(fs, kSampleCacheDir, options);
      std::size_t images = 0;
      for (std::size_t i = 0; i < cache.documents().size(); ++i) {
        if (cache.documents()[i].mime != "text/html") continue;
        for (const std::string& value : ImageValues(cache.Contents(i))) {
          const auto image =
              std::find_if(cache.documents().begin(), cache.documents().end(),
                           [&](const SampleDocument& d) { return d.url.ends_with(value); });
          ASSERT_NE(image, cache.documents().end()) << value;
          EXPECT_EQ(index.CacheFileForUrl(value), image->name) << value << " " << hash_file;
          ++images;
        }
      }
      EXPECT_GT(images, 100u);
    }
  }
}

TEST_F(SampleCacheTest, EveryDocumentAndItsUrlLeadToEachOther) {
  for (bool hash_file : HashFileChoices()) {
    // The hash file's pages keep stale copies of records that moved when a
    // bucket split, and many documents lead the lookups to such a copy;
    // the site alone keeps clear of them.
    for (std::size_t documents : {std::size_t{0}, std::size_t{hash_file ? 0u : 1500u}}) {
      SampleCacheOptions options;
      options.documents = documents;
      options.hash_file = hash_file;
      const SampleCache cache = AddSampleCache(fs, kSampleCacheDir, options);
      std::set<std::string> names;
      for (const SampleDocument& document : cache.documents()) {
        EXPECT_TRUE(names.insert(document.name).second) << document.name;
        EXPECT_EQ(index.CacheFileForUrl(document.url), document.name);
        EXPECT_EQ(index.UrlForCacheFile(std::string(kSampleCacheDir) + "\\" + document.name),
                  document.url);
      }
      const std::string bytes = *fs.Contents(std::string(kSampleCacheDir) + "\\fat.db");
      EXPECT_EQ(bytes.size() % 4096, 0u);
    }
  }
}

// In a large hash file a lookup goes wrong only where the file's bytes
// mislead it: a URL that no block holds whole (the blocks overlap by 40
// bytes only), or a name whose first copy is a stale one, cut off or
// overwritten by the records that moved in after it.
TEST_F(SampleCacheTest, InTheHashFileLookupsFailOnlyWhereTheBytesMislead) {
  if (!HashFileLibraryAvailable()) GTEST_SKIP() << "no Berkeley DB 1.85 library";
  SampleCacheOptions options;
  options.documents = 1500;
  const SampleCache cache = AddSampleCache(fs, kSampleCacheDir, options);
  const std::string bytes = *fs.Contents(std::string(kSampleCacheDir) + "\\fat.db");
  const std::vector<HashRecord> records = cache.IndexRecords();
  std::size_t urls_missed = 0;
  std::size_t names_misled = 0;
  for (std::size_t i = 0; i < cache.documents().size(); ++i) {
    const SampleDocument& document = cache.documents()[i];
    const HashRecord& record = records[i + 1];
    const ShortString name = index.CacheFileForUrl(document.url);
    if (name != document.name) {
      EXPECT_EQ(name, "MISSING.GIF") << document.url;
      for (std::size_t at = bytes.find(document.url); at != std::string::npos;
           at = bytes.find(document.url, at + 1)) {
        EXPECT_TRUE(CrossesEveryUrlBlock(at, document.url.size())) << document.url;
      }
      ++urls_missed;
    }
    const ShortString url = index.UrlForCacheFile(document.name);
    if (url != document.url) {
      const std::size_t first_value = bytes.find(document.name) - 33;
      EXPECT_NE(bytes.substr(first_value, record.value.size() + record.key.size()),
                record.value + record.key)
          << document.name << " " << url.str();
      ++names_misled;
    }
  }
  // Seen with this seed: 2 URLs cross block edges, 25 names lead to stale
  // copies. The bounds only say that these stay the exception.
  EXPECT_LT(urls_missed, 15u);
  EXPECT_LT(names_misled, 75u);
}

// The file the library writes reads back through it, and through the
// library's own dump tool, with every record the browser stored.
TEST_F(SampleCacheTest, TheHashFileHoldsEveryRecord) {
  std::string why;
  if (!HashFileLibraryAvailable(&why)) GTEST_SKIP() << why;
  SampleCacheOptions options;
  options.documents = 600;
  const SampleCache cache(options);
  ASSERT_EQ(cache.index_format(), SampleIndexFormat::kHashFile);
  std::string bytes;
  ASSERT_TRUE(cache.MakeIndex(&bytes).ok());
  std::vector<HashRecord> read;
  ASSERT_TRUE(ReadHashFile(bytes, &read).ok());
  auto sorted = [](std::vector<HashRecord> records) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (HashRecord& record : records) pairs.emplace_back(record.key, record.value);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  };
  EXPECT_EQ(sorted(read), sorted(cache.IndexRecords()));

  const std::string dump_tool = "/usr/bin/db_dump185";
  if (access(dump_tool.c_str(), X_OK) != 0) return;
  char path[] = "/tmp/ovelin-fatdb-test-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  std::string dump;
  if (FILE* pipe = popen((dump_tool + " -p " + path + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      dump.append(buffer, got);
    }
    EXPECT_EQ(pclose(pipe), 0) << dump.substr(0, 200);
  }
  unlink(path);
  EXPECT_NE(dump.find("type=hash\n"), std::string::npos);
  EXPECT_NE(dump.find("db_lorder=1234\n"), std::string::npos);
  EXPECT_NE(dump.find("db_pagesize=4096\n"), std::string::npos);
  // The print format shows each key and each value on a line of its own.
  const std::size_t data = dump.find("HEADER=END\n") + 11;
  const auto lines = static_cast<std::size_t>(std::count(dump.begin() + data, dump.end(), '\n'));
  EXPECT_EQ(lines, 2 * cache.IndexRecords().size());
  EXPECT_NE(dump.find("\nINT_ExternalCacheNameString\nNetscape Internal Disk Cache\\00\n"),
            std::string::npos);
}

TEST_F(SampleCacheTest, SpreadsTheFetchesOverTheDaysFromTheFirst) {
  SampleCacheOptions options;
  options.first_fetch = {1997, 3, 1, 8, 0, 0};
  options.days = 3;
  const SampleCache cache = AddSampleCache(fs, kSampleCacheDir, options);
  std::int64_t previous = 0;
  std::set<int> days;
  for (const SampleDocument& document : cache.documents()) {
    const std::int64_t second = SecondsSince1970(document.time);
    EXPECT_GT(second, previous);
    EXPECT_TRUE(document.name.starts_with("M0P")) << document.name;
    EXPECT_EQ(fs.Find(std::string(kSampleCacheDir) + "\\" + document.name)->time, document.time);
    previous = second;
    days.insert(document.time.day);
  }
  EXPECT_GE(days.size(), 3u);
  EXPECT_LT(previous - SecondsSince1970(options.first_fetch), 3 * 86400);
}

TEST_F(SampleCacheTest, ThePagesCarryTheTitlesOfTheSite) {
  const SampleCache cache = AddSampleCache(fs);
  std::vector<std::string> messages;
  DocumentProbes probes(fs, [&](std::string_view text) { messages.emplace_back(text); });
  auto title_of = [&](std::string_view url_end) {
    for (const SampleDocument& document : cache.documents()) {
      if (document.url.ends_with(url_end)) {
        return probes.DocumentTitle(std::string(kSampleCacheDir) + "\\" + document.name).str();
      }
    }
    return std::string("no such document");
  };
  EXPECT_EQ(title_of("/index.html"), "Harbour View Hotel");
  EXPECT_EQ(title_of("/rooms.html"), "Rooms and Rates");
  EXPECT_EQ(title_of("/wine.html"), "The WineList of theHarbour View");
  EXPECT_TRUE(title_of("/menu.html").starts_with("Dining at the Harbour</Title></Head><Body"));
  EXPECT_EQ(title_of("/slides.html"), "?");
  EXPECT_EQ(title_of("/readme.txt"), "?");
  EXPECT_EQ(title_of("/timetable.htm"), "FERRY TIMETABLE - SUMMER 1996");
  EXPECT_EQ(title_of("/weather"), "Weather today");
  EXPECT_TRUE(messages.empty());
}

TEST_F(SampleCacheTest, ImagesAreWellFormed) {
  const std::string gif = MakeGif(7, 5, 1);
  EXPECT_TRUE(gif.starts_with("GIF89a\x07\x00\x05\x00"));
  EXPECT_TRUE(gif.ends_with(std::string("\0;", 2)));
  const std::string jpeg = MakeJpeg(20, 9, 1);
  EXPECT_TRUE(jpeg.starts_with("\xFF\xD8\xFF\xE0"));
  EXPECT_TRUE(jpeg.ends_with("\xFF\xD9"));
  EXPECT_NE(jpeg.find(std::string("\xFF\xC0\x00\x0B\x08\x00\x09\x00\x14", 9)), std::string::npos);
}

TEST_F(SampleCacheTest, TheIndexGrowsToTheSizeAskedFor) {
  for (bool hash_file : HashFileChoices()) {
    SampleCacheOptions options;
    options.documents = 100;
    options.index_size = 300000;
    options.hash_file = hash_file;
    const std::string bytes = SampleCache(options).IndexBytes();
    EXPECT_GE(bytes.size(), 300000u);
    // The hash file has a power of two of buckets, and a page each for its
    // header and its overflow bitmap.
    EXPECT_LE(bytes.size(), hash_file ? 2 * 300000u + 2 * 4096 : 300000u + 4096);
    EXPECT_EQ(bytes.size() % 4096, 0u);
    std::vector<std::string> churn(1000, std::string(5000, 'M'));  // garbage left in free memory
    churn.clear();
    EXPECT_EQ(SampleCache(options).IndexBytes(), bytes) << "the same seed, the same bytes";
  }
}

}  // namespace
}  // namespace ovelin
