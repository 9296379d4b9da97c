// The cache index lookups by byte scan over a 64 MiB index of 100,000
// documents that is not a hash file, each compared with one plain memmem
// pass over the same bytes (the counter "x_memmem" is the lookup's time
// divided by the pass's), and the text probe over large documents. The
// lookups from a hash file's records: index_records_bench.cpp.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cache/cache_index.h"
#include "cache/document_probes.h"
#include "cache/sample_cache.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

constexpr char kCacheDir[] = "C:\\NETSCAPE\\CACHE";
constexpr std::size_t kIndexSize = 64u << 20;

// The sample index as a stand-in writes it, not as a hash file: the lookups
// scan its bytes.
struct BigIndex {
  explicit BigIndex(bool hash_file = false) : cache(Options(hash_file)) {
    bytes = cache.IndexBytes();
    fs.AddFile(std::string(kCacheDir) + "\\fat.db", bytes);
    settings.CacheDir = kCacheDir;
  }
  static SampleCacheOptions Options(bool hash_file) {
    SampleCacheOptions options;
    options.documents = 100000;
    options.index_size = kIndexSize;
    options.hash_file = hash_file;
    return options;
  }
  SampleCache cache;
  std::string bytes;
  testing::MemoryDosFileSystem fs;
  Settings settings;
};

BigIndex& Index(bool hash_file = false) {
  static BigIndex* index = new BigIndex();
  if (!hash_file) return *index;
  static BigIndex* hashed = new BigIndex(true);
  return *hashed;
}

double MemmemSeconds(const std::string& bytes, std::string_view text) {
  const auto start = std::chrono::steady_clock::now();
  const void* at = memmem(bytes.data(), bytes.size(), text.data(), text.size());
  benchmark::DoNotOptimize(at);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs lookup and sets "x_memmem" to its time over that of memmem passes for
// text over the whole index.
template <typename Lookup>
void CompareWithMemmem(benchmark::State& state, std::string_view text, Lookup lookup,
                       BigIndex& index = Index()) {
  double lookup_seconds = 0;
  double memmem_seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lookup());
    lookup_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    memmem_seconds += MemmemSeconds(index.bytes, text);
    state.ResumeTiming();
  }
  state.counters["x_memmem"] = lookup_seconds / memmem_seconds;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * index.bytes.size()));
}

void BM_CacheFileForUrlMiss(benchmark::State& state) {
  CacheIndex lookups(Index().fs, Index().settings);
  const std::string url = "http://www.site42.com/section7/not-cached.html";
  CompareWithMemmem(state, url, [&] { return lookups.CacheFileForUrl(url); });
}
BENCHMARK(BM_CacheFileForUrlMiss)->Unit(benchmark::kMillisecond);

void BM_UrlForCacheFileMiss(benchmark::State& state) {
  CacheIndex lookups(Index().fs, Index().settings);
  const std::string name = "M0ZZZZZZ.HTM";
  CompareWithMemmem(state, name, [&] { return lookups.UrlForCacheFile(name); });
}
BENCHMARK(BM_UrlForCacheFileMiss)->Unit(benchmark::kMillisecond);

// The block scan's two searches over the same index, for a URL and a name
// that it does not hold, over the stand-in index and over the sample's hash
// file: the lookups take the faster (cache_index.cpp).
void BM_IndexScanMiss(benchmark::State& state, std::string_view text, bool plain, bool hash_file) {
  BigIndex& index = Index(hash_file);
  std::vector<char> window(64 * 1024);
  BlockScan scan{4096, text.starts_with("M0") ? 15u : 40u};
  scan.plain_search = plain;
  CompareWithMemmem(
      state, text,
      [&] {
        std::unique_ptr<FileHandle> file;
        index.fs.OpenRead(std::string(kCacheDir) + "\\fat.db", &file);
        BlockMatch match;
        return ScanBlocks(*file, text, scan, window.data(), window.size(), &match);
      },
      index);
}
constexpr char kMissingUrl[] = "http://www.site42.com/section7/not-cached.html";
constexpr char kMissingName[] = "M0ZZZZZZ.HTM";
BENCHMARK_CAPTURE(BM_IndexScanMiss, url_memmem, kMissingUrl, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, url_findtext, kMissingUrl, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, name_memmem, kMissingName, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, name_findtext, kMissingName, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, hash_url_memmem, kMissingUrl, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, hash_url_findtext, kMissingUrl, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, hash_name_memmem, kMissingName, true, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IndexScanMiss, hash_name_findtext, kMissingName, false, true)
    ->Unit(benchmark::kMillisecond);

// A document whose entry lies about halfway into the index.
void BM_CacheFileForUrlHit(benchmark::State& state) {
  BigIndex& index = Index();
  CacheIndex lookups(index.fs, index.settings);
  std::string url;
  for (const SampleDocument& document : index.cache.documents()) {
    const std::size_t at = index.bytes.find(document.url);
    if (at > index.bytes.size() / 2) {
      url = document.url;
      break;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(lookups.CacheFileForUrl(url));
}
BENCHMARK(BM_CacheFileForUrlHit)->Unit(benchmark::kMillisecond);

void BM_UrlForCacheFileHit(benchmark::State& state) {
  BigIndex& index = Index();
  CacheIndex lookups(index.fs, index.settings);
  const std::string name = index.cache.documents()[index.cache.documents().size() / 2].name;
  for (auto _ : state) benchmark::DoNotOptimize(lookups.UrlForCacheFile(name));
}
BENCHMARK(BM_UrlForCacheFileHit)->Unit(benchmark::kMillisecond);

// A large document without the text: read once to its end. Argument: MiB.
void BM_FileContainsTextMiss(benchmark::State& state, bool case_sensitive) {
  testing::MemoryDosFileSystem fs;
  std::string document;
  const auto size = static_cast<std::size_t>(state.range(0)) << 20;
  SampleCache cache;
  while (document.size() < size) document += cache.Contents(document.size() % 5);
  fs.AddFile("C:\\BIG.HTM", document);
  DocumentProbes probes(fs, [](std::string_view) {});
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        probes.FileContainsText("C:\\BIG.HTM", "Lighthouse keepers wanted", case_sensitive));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK_CAPTURE(BM_FileContainsTextMiss, case_sensitive, true)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FileContainsTextMiss, ignoring_case, false)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond);

void BM_DocumentTitle(benchmark::State& state) {
  testing::MemoryDosFileSystem fs;
  SampleCache cache;
  fs.AddFile("C:\\PAGE.HTM", cache.Contents(0));
  DocumentProbes probes(fs, [](std::string_view) {});
  for (auto _ : state) benchmark::DoNotOptimize(probes.DocumentTitle("C:\\PAGE.HTM"));
}
BENCHMARK(BM_DocumentTitle);

}  // namespace
}  // namespace ovelin
