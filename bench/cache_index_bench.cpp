// The cache index lookups over a 64 MiB index of 100,000 documents, each
// compared with one plain memmem pass over the same bytes (the counter
// "x_memmem" is the lookup's time divided by the pass's), and the text probe
// over large documents.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

#include "cache/cache_index.h"
#include "cache/document_probes.h"
#include "cache/sample_cache.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

constexpr char kCacheDir[] = "C:\\NETSCAPE\\CACHE";
constexpr std::size_t kIndexSize = 64u << 20;

struct BigIndex {
  BigIndex() : cache(Options()) {
    bytes = cache.IndexBytes();
    fs.AddFile(std::string(kCacheDir) + "\\fat.db", bytes);
    settings.CacheDir = kCacheDir;
  }
  static SampleCacheOptions Options() {
    SampleCacheOptions options;
    options.documents = 100000;
    options.index_size = kIndexSize;
    return options;
  }
  SampleCache cache;
  std::string bytes;
  testing::MemoryDosFileSystem fs;
  Settings settings;
};

BigIndex& Index() {
  static BigIndex* index = new BigIndex();
  return *index;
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
void CompareWithMemmem(benchmark::State& state, std::string_view text, Lookup lookup) {
  BigIndex& index = Index();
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
