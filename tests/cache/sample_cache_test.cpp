#include "support/sample_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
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

class SampleCacheTest : public ::testing::Test {
 protected:
  SampleCacheTest() { settings.CacheDir = kSampleCacheDir; }

  MemoryDosFileSystem fs;
  Settings settings;
  CacheIndex index{fs, settings};
};

TEST_F(SampleCacheTest, EveryImageOfEveryPageResolvesToItsCacheFile) {
  for (std::size_t index_size : {std::size_t{0}, std::size_t{1} << 20}) {
    SampleCacheOptions options;
    options.documents = 402;  // the site's 17, then whole groups of four pages and their image
    options.index_size = index_size;
    const SampleCache cache = AddSampleCache(fs, kSampleCacheDir, options);
    std::size_t images = 0;
    for (std::size_t i = 0; i < cache.documents().size(); ++i) {
      if (cache.documents()[i].mime != "text/html") continue;
      for (const std::string& value : ImageValues(cache.Contents(i))) {
        const auto image =
            std::find_if(cache.documents().begin(), cache.documents().end(),
                         [&](const SampleDocument& d) { return d.url.ends_with(value); });
        ASSERT_NE(image, cache.documents().end()) << value;
        EXPECT_EQ(index.CacheFileForUrl(value), image->name) << value;
        ++images;
      }
    }
    EXPECT_GT(images, 100u);
  }
}

TEST_F(SampleCacheTest, EveryDocumentAndItsUrlLeadToEachOther) {
  for (std::size_t documents : {std::size_t{0}, std::size_t{1500}}) {
    SampleCacheOptions options;
    options.documents = documents;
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
  SampleCacheOptions options;
  options.documents = 100;
  options.index_size = 300000;
  const std::string bytes = SampleCache(options).IndexBytes();
  EXPECT_GE(bytes.size(), 300000u);
  EXPECT_LT(bytes.size(), 300000u + 4096);
  EXPECT_EQ(bytes.size() % 4096, 0u);
  EXPECT_EQ(SampleCache(options).IndexBytes(), bytes);  // the same seed, the same bytes
}

}  // namespace
}  // namespace ovelin
