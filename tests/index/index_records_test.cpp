/*
 * Checks that IndexRecords reads a hash-file cache index the way the external hash-file library's
 * sequential read does. Documents makes reproducible random documents, IndexFile writes them with
 * a chosen page size and byte order, and ReadHashFile gives the library's pairs. Those pairs are
 * compared with ReadHashFilePairs byte for byte, and with IndexRecords::Parse through
 * LibraryOrder. Further tests cover format detection, lookups and damaged bytes. Every test skips
 * itself when the library cannot be loaded.
 */
#include "index/index_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "cache/sample_cache.h"
#include "index/hash_file.h"
#include "support/index_fixture.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

using testing::IndexDocument;
using testing::IndexFile;

// Keeps each pair the reader reports, in order, as owned strings, so they can be compared after
// the read has returned.
class CollectPairs : public HashPairSink {
 public:
  void Pair(const HashPair& pair) override {
    pairs.push_back({std::string(pair.key), std::string(pair.value)});
  }
  std::vector<HashRecord> pairs;
};

// Skips the current test and gives the reason from HashFileLibraryAvailable; the do/while(false)
// wrapper lets the macro stand as one statement.
#define SKIP_WITHOUT_LIBRARY()                                                     \
  do {                                                                             \
    std::string why;                                                               \
    if (!HashFileLibraryAvailable(&why)) GTEST_SKIP() << "no libdb.so.2: " << why; \
  } while (false)

// Documents with URLs of every length up to several pages (big keys and
// overflow chains), now and then a MIME type long enough to make the value
// big, and now and then a URL stored twice, the second record replacing the
// first and leaving its old copy behind in the page.
std::vector<IndexDocument> Documents(std::size_t count, std::size_t page_size, std::uint32_t seed,
                                     unsigned big_every = 41) {
  // Seeded, so a given count, page size and seed always give the same documents and the same file.
  std::mt19937 random(seed);
  std::vector<IndexDocument> documents;
  for (std::size_t i = 0; i < count; ++i) {
    IndexDocument document;
    // Seven hosts share the documents, and the trailing index keeps every URL distinct until a
    // duplicate is forced below.
    document.url = "http://host" + std::to_string(i % 7) + ".example/dir/" + std::to_string(i);
    // With the default big_every of 41, about one draw in 41 pads the URL by page_size to
    // 4*page_size-1 bytes: for 512-byte pages, 512 to 2047 bytes.
    if (random() % big_every == 0)
      document.url += std::string(page_size + random() % (3 * page_size), 'u');
    else
      document.url += std::string(random() % 60, 'p');
    // Names run from M0100000.GIF upward, so each one is unique.
    document.name = "M0" + std::to_string(100000 + i) + ".GIF";
    if (random() % (big_every + 12) == 0)
      document.mime = "image/" + std::string(page_size + random() % page_size, 'm');
    document.content_length = random();
    document.last_modified = random();
    document.last_visited = random();
    // Two draws: roughly a third of the documents get expires 0, and the rest get a fresh random
    // value.
    document.expires = random() % 3 == 0 ? 0 : random();
    document.version = random() % 5 == 0 ? 2 : 3;
    // Roughly one document in 29 after the first takes an earlier document's URL but keeps its own
    // other fields, so the same key is written twice.
    if (i > 0 && random() % 29 == 0) {
      document.url = documents[random() % documents.size()].url;
    }
    documents.push_back(std::move(document));
  }
  return documents;
}

// The documents the library's sequential read gives, in its order, known by
// the URL in each key; the bookkeeping records are left out. (The library
// may hand back a replaced record's key with a stray byte after it, so the
// URL is taken by its length field.)
std::vector<const IndexDocument*> LibraryOrder(const std::string& file,
                                               const std::vector<IndexDocument>& documents) {
  // Later documents overwrite earlier ones under the same URL, so a duplicated URL maps to the
  // last document, the one whose record replaced the first.
  std::unordered_map<std::string, const IndexDocument*> by_url;
  for (const IndexDocument& document : documents) by_url[document.url] = &document;
  std::vector<HashRecord> pairs;
  EXPECT_TRUE(ReadHashFile(file, &pairs).ok());
  std::vector<const IndexDocument*> order;
  for (const HashRecord& pair : pairs) {
    // Keys shorter than 8 bytes cannot hold the length field, so they are bookkeeping and are
    // skipped.
    if (pair.key.size() < 8) continue;
    std::uint32_t length = 0;
    // Little-endian 32-bit length from key bytes 4 to 7: the bytes 05 00 00 00 give 5.
    for (int i = 3; i >= 0; --i)
      length = (length << 8) | static_cast<unsigned char>(pair.key[4 + i]);
    // A zero length, or one running past the key's end, marks a key that holds no URL.
    if (length == 0 || length > pair.key.size() - 8) continue;
    // The stored length counts one byte past the URL, so a length of 10 gives a 9-character URL,
    // and any stray byte after that is ignored.
    auto found = by_url.find(pair.key.substr(8, length - 1));
    if (found != by_url.end()) order.push_back(found->second);
  }
  return order;
}

// Compares up to the shorter list before the sizes, so a failure names the first record that
// differs rather than only a count.
void ExpectSameRecords(const IndexRecords& records,
                       const std::vector<const IndexDocument*>& expected) {
  // An ASSERT ends this helper only, so the caller's following steps still run.
  ASSERT_EQ(records.format(), IndexFormat::kHashFile);
  for (std::size_t i = 0; i < std::min(records.size(), expected.size()); ++i) {
    const IndexRecord record = records[i];
    const IndexDocument& document = *expected[i];
    ASSERT_EQ(record.url, document.url) << "record " << i;
    ASSERT_EQ(record.file_name, document.name) << "record " << i;
    ASSERT_EQ(record.mime_type, document.mime) << "record " << i;
    ASSERT_EQ(record.content_length, document.content_length) << "record " << i;
    ASSERT_EQ(record.last_modified, document.last_modified) << "record " << i;
    ASSERT_EQ(record.last_visited, document.last_visited) << "record " << i;
    ASSERT_EQ(record.expires, document.expires) << "record " << i;
    ASSERT_EQ(record.version, document.version) << "record " << i;
  }
  ASSERT_EQ(records.size(), expected.size());
}

TEST(IndexRecordsTest, AgreesWithTheLibrarysSequentialRead) {
  SKIP_WITHOUT_LIBRARY();
  // The cases mix one, ten and a thousand documents with pages from 256 to 4096 bytes and both
  // byte orders.
  struct Case {
    std::size_t documents;
    unsigned page_size;
    bool big_endian;
  } cases[] = {
      {1, 4096, false},    {1, 512, true},     {10, 4096, true},   {10, 256, false},
      {1000, 4096, false}, {1000, 1024, true}, {1000, 256, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.documents << " documents, " << c.page_size
                                      << "-byte pages, big-endian " << c.big_endian);
    const std::vector<IndexDocument> documents =
        Documents(c.documents, c.page_size, static_cast<std::uint32_t>(c.documents + c.page_size));
    HashFileLayout layout;
    layout.page_size = c.page_size;
    layout.big_endian = c.big_endian;
    const std::string file = IndexFile(documents, layout);
    ASSERT_FALSE(file.empty());

    // The pairs themselves, byte for byte, bookkeeping and all.
    std::vector<HashRecord> library;
    // The library's pairs come first; they are the reference for both reads that follow.
    ASSERT_TRUE(ReadHashFile(file, &library).ok());
    CollectPairs mine;
    ASSERT_TRUE(ReadHashFilePairs(file, &mine));
    // Pairs are compared index by index, so this reader must report them in the library's order,
    // bookkeeping pairs included.
    for (std::size_t i = 0; i < std::min(library.size(), mine.pairs.size()); ++i) {
      ASSERT_EQ(mine.pairs[i].key, library[i].key) << "pair " << i;
      ASSERT_EQ(mine.pairs[i].value, library[i].value) << "pair " << i;
    }
    ASSERT_EQ(mine.pairs.size(), library.size());
    // The parsed records must be the documents, in the library's order, with each field as
    // generated.
    ExpectSameRecords(IndexRecords::Parse(file), LibraryOrder(file, documents));
  }
}

TEST(IndexRecordsTest, AgreesWithTheLibraryOnAHundredThousandRecords) {
  SKIP_WITHOUT_LIBRARY();
  // big_every of 1009 makes big URLs about one in 1009 and big MIME types about one in 1021, which
  // keeps a hundred thousand documents to a manageable file.
  const std::vector<IndexDocument> documents = Documents(100000, 4096, 7, 1009);
  const std::string file = IndexFile(documents);
  ASSERT_FALSE(file.empty());
  ExpectSameRecords(IndexRecords::Parse(file), LibraryOrder(file, documents));
}

// The sample cache's fat.db, written by the library: every document, in the
// library's order, with the fields the generator gave it.
TEST(IndexRecordsTest, ReadsTheSampleCachesIndexAsTheLibraryDoes) {
  SKIP_WITHOUT_LIBRARY();
  SampleCacheOptions options;
  options.documents = 1500;
  // The generator writes 1500 documents and their index.
  const SampleCache cache(options);
  ASSERT_EQ(cache.index_format(), SampleIndexFormat::kHashFile);
  const std::string file = cache.IndexBytes();
  std::vector<HashRecord> library;
  ASSERT_TRUE(ReadHashFile(file, &library).ok());
  std::unordered_map<std::string, const SampleDocument*> by_key;
  for (const SampleDocument& document : cache.documents()) {
    // IndexKey gives a URL's key as stored, so the library's raw keys can be matched against the
    // documents.
    by_key[testing::IndexKey(document.url)] = &document;
  }
  const IndexRecords records = IndexRecords::Parse(file);
  ASSERT_EQ(records.format(), IndexFormat::kHashFile);
  std::size_t at = 0;
  // Walks the library's order and skips keys that are not documents; at moves only on a document,
  // so records[at] must be the next document.
  for (const HashRecord& pair : library) {
    const auto found = by_key.find(pair.key);
    if (found == by_key.end()) continue;
    ASSERT_LT(at, records.size());
    EXPECT_EQ(records[at].url, found->second->url);
    EXPECT_EQ(records[at].file_name, found->second->name);
    EXPECT_EQ(records[at].mime_type, found->second->mime);
    // Every document from the sample generator is expected to carry version 3.
    EXPECT_EQ(records[at].version, 3u);
    ++at;
  }
  // Every generated document was met once in the library's read, and Parse gave no extra record.
  EXPECT_EQ(at, cache.documents().size());
  EXPECT_EQ(records.size(), at);
}

TEST(IndexRecordsTest, TellsAHashFileFromOtherBytesAndFromNoFile) {
  SKIP_WITHOUT_LIBRARY();
  const std::string file = IndexFile({{"http://a/", "M0A.GIF"}});
  EXPECT_EQ(IndexRecords::Parse(file).format(), IndexFormat::kHashFile);
  // The header with its byte order reversed, as a stand-in index might
  // write it, is not one.
  std::string reversed = file;
  // Reverses only the first four bytes of the header.
  std::reverse(reversed.begin(), reversed.begin() + 4);
  // Empty, plain text, the reversed header, a zero page and a file cut to 200 bytes must each be
  // kNotHashFile with no records.
  const std::string not_hash_files[] = {"", "plain text, no header", reversed,
                                        std::string(4096, '\0'), file.substr(0, 200)};
  for (const std::string& bytes : not_hash_files) {
    const IndexRecords records = IndexRecords::Parse(bytes);
    EXPECT_EQ(records.format(), IndexFormat::kNotHashFile) << bytes.size() << " bytes";
    EXPECT_EQ(records.size(), 0u);
  }

  testing::MemoryDosFileSystem fs;
  // A file that does not exist is kUnreadable, which is kept apart from bytes that are there but
  // are not a hash file.
  EXPECT_EQ(IndexRecords::Read(fs, "C:\\NETSCAPE\\CACHE\\fat.db").format(),
            IndexFormat::kUnreadable);
  fs.AddFile("C:\\NETSCAPE\\CACHE\\fat.db", file);
  EXPECT_EQ(IndexRecords::Read(fs, "C:\\NETSCAPE\\CACHE\\fat.db").size(), 1u);
  // With fail_read_after set for this file, the read fails, and Read reports kUnreadable rather
  // than parsing what came in.
  fs.fail_read_after[testing::MemoryDosFileSystem::Key("C:\\NETSCAPE\\CACHE\\fat.db")] = 100;
  EXPECT_EQ(IndexRecords::Read(fs, "C:\\NETSCAPE\\CACHE\\fat.db").format(),
            IndexFormat::kUnreadable);
}

TEST(IndexRecordsTest, FindsByUrlByNameAndByTheFirstUrlHoldingAText) {
  SKIP_WITHOUT_LIBRARY();
  std::vector<IndexDocument> documents = {
      {"http://home.netscape.com/images/logo.gif", "M0LOGO.GIF"},
      {"http://home.netscape.com/", "M0HOME.HTM", "text/html"},
      {"http://other.site/images/logo.gif", "M0OTHER.GIF"},
  };
  const IndexRecords records = IndexRecords::Parse(IndexFile(documents));
  ASSERT_EQ(records.size(), 3u);
  IndexRecord record;
  ASSERT_TRUE(records.FindByUrl("http://home.netscape.com/", &record));
  EXPECT_EQ(record.file_name, "M0HOME.HTM");
  EXPECT_EQ(record.mime_type, "text/html");
  // The missing trailing slash finds nothing, and neither does the upper-case scheme on the next
  // line, so URL lookup is exact.
  EXPECT_FALSE(records.FindByUrl("http://home.netscape.com", &record));
  EXPECT_FALSE(records.FindByUrl("HTTP://home.netscape.com/", &record));
  // File name lookup ignores case, but it still matches the whole name, extension included.
  ASSERT_TRUE(records.FindByFileName("m0other.gif", &record));
  EXPECT_EQ(record.url, "http://other.site/images/logo.gif");
  EXPECT_FALSE(records.FindByFileName("M0OTHER", &record));

  // The URL that holds the text first in the file, wherever the records
  // stand in reading order.
  std::size_t first = records.size();
  // FindUrlContaining picks the match whose URL stands earliest in the file's bytes, not the
  // earliest in reading order, so this loop finds that record by offset.
  std::size_t first_offset = SIZE_MAX;
  // The file is built again from the same documents; this relies on IndexFile giving the same
  // bytes as the one parsed above.
  const std::string file = IndexFile(documents);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].url.find("images/logo.gif") == std::string_view::npos) continue;
    const std::size_t offset = file.find(std::string(records[i].url));
    if (offset < first_offset) {
      first_offset = offset;
      first = i;
    }
  }
  ASSERT_TRUE(records.FindUrlContaining("images/logo.gif", &record));
  EXPECT_EQ(record.url, records[first].url);
  EXPECT_FALSE(records.FindUrlContaining("nowhere", &record));
  // An empty text matches nothing.
  EXPECT_FALSE(records.FindUrlContaining("", &record));
}

// Bytes the browser never wrote: cut short, bytes changed, links that loop.
// Nothing may crash or hang, and what is read must still be whole records.
TEST(IndexRecordsTest, SurvivesDamagedFiles) {
  SKIP_WITHOUT_LIBRARY();
  HashFileLayout layout;
  layout.page_size = 512;
  // Small pages over 300 documents give many pages for the damage to land in.
  const std::string file = IndexFile(Documents(300, 512, 3), layout);
  ASSERT_FALSE(file.empty());
  // A fixed seed makes all 300 damaged variants reproducible.
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    std::string damaged = file;
    if (round % 3 == 0) {
      // Every third round cuts the file at a random length below its full size.
      damaged.resize(random() % file.size());
    } else {
      // The other rounds change 1 to 7 bytes, one more for each round up to seven, and then start
      // again.
      for (int i = 0; i < 1 + round % 7; ++i) {
        // Mostly the page heads, where the offsets and links are.
        const std::size_t page = 1 + random() % (file.size() / 512 - 1);
        // Even rounds hit the first 16 bytes of a page; odd rounds hit anywhere in it.
        const std::size_t at = page * 512 + (round % 2 == 0 ? random() % 16 : random() % 512);
        damaged[at] = static_cast<char>(random());
      }
    }
    const IndexRecords records = IndexRecords::Parse(damaged);
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Whatever survives must still be whole records, each with a URL and a file name.
      ASSERT_FALSE(records[i].url.empty());
      ASSERT_FALSE(records[i].file_name.empty());
    }
  }
}

}  // namespace
}  // namespace ovelin
