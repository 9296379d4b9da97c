// The cache index read as records: reading a 64 MiB hash-file index of
// 100,000 documents, against one plain read of the file and memmem pass over
// it in the same run ("x_read_memmem"), with the memory the records keep
// ("x_file_size"); and the lookups answered from the records afterwards.
#include <benchmark/benchmark.h>
#include <string.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cache/cache_index.h"
#include "cache/sample_cache.h"
#include "index/index_records.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

constexpr char kCacheDir[] = "C:\\NETSCAPE\\CACHE";
constexpr char kIndexPath[] = "C:\\NETSCAPE\\CACHE\\fat.db";

struct HashIndex {
  HashIndex() : cache(Options()) {
    bytes = cache.IndexBytes();
    fs.AddFile(kIndexPath, bytes);
    settings.CacheDir = kCacheDir;
  }
  static SampleCacheOptions Options() {
    SampleCacheOptions options;
    options.documents = 100000;
    options.index_size = 64u << 20;
    return options;
  }
  SampleCache cache;
  std::string bytes;
  testing::MemoryDosFileSystem fs;
  Settings settings;
};

HashIndex& Index() {
  static HashIndex* index = new HashIndex();
  return *index;
}

bool Usable(benchmark::State& state) {
  if (Index().cache.index_format() == SampleIndexFormat::kHashFile) return true;
  state.SkipWithError("no libdb.so.2: the sample index is no hash file");
  return false;
}

// One plain pass: the file read into fresh memory and searched with memmem
// for a text it does not hold.
double ReadAndMemmemSeconds(HashIndex& index) {
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<FileHandle> file;
  index.fs.OpenRead(kIndexPath, &file);
  std::string bytes(index.bytes.size(), '\0');
  std::size_t read = 0;
  file->Read(bytes.data(), bytes.size(), &read);
  const std::string_view text = "http://www.site42.com/section7/not-cached.html";
  benchmark::DoNotOptimize(memmem(bytes.data(), read, text.data(), text.size()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadIndexRecords(benchmark::State& state) {
  if (!Usable(state)) return;
  HashIndex& index = Index();
  double read_seconds = 0;
  double pass_seconds = 0;
  std::size_t kept = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const IndexRecords read = IndexRecords::Read(index.fs, kIndexPath);
    // The tables a lookup needs are part of the reading.
    IndexRecord record;
    benchmark::DoNotOptimize(read.FindByUrl("http://nowhere/", &record));
    benchmark::DoNotOptimize(read.FindByFileName("M0NOWHERE.GIF", &record));
    read_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kept = read.MemoryUsed();
    records = read.size();
    state.PauseTiming();
    pass_seconds += ReadAndMemmemSeconds(index);
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["x_read_memmem"] = read_seconds / pass_seconds;
  state.counters["x_file_size"] =
      static_cast<double>(kept) / static_cast<double>(index.bytes.size());
}
BENCHMARK(BM_ReadIndexRecords)->Unit(benchmark::kMillisecond)->Iterations(5);

// Absolute URLs of documents picked at random, looked up after the reading.
void BM_FindByUrlAfterReading(benchmark::State& state) {
  if (!Usable(state)) return;
  HashIndex& index = Index();
  const IndexRecords records = IndexRecords::Parse(index.bytes);
  std::vector<std::string> urls;
  std::mt19937 random(5);
  for (int i = 0; i < 4096; ++i) {
    urls.push_back(index.cache.documents()[random() % index.cache.documents().size()].url);
  }
  IndexRecord record;
  records.FindByUrl(urls[0], &record);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(records.FindByUrl(urls[i++ & 4095], &record));
  }
}
BENCHMARK(BM_FindByUrlAfterReading)->Repetitions(5)->ReportAggregatesOnly(true);

// The same through CacheFileForUrl, as the rebuild asks while it holds the
// records: the image links line is made too.
void BM_CacheFileForUrlHeld(benchmark::State& state) {
  if (!Usable(state)) return;
  HashIndex& index = Index();
  CacheIndex lookups(index.fs, index.settings);
  const CacheIndex::RecordsHold hold(lookups);
  std::vector<std::string> urls;
  std::mt19937 random(6);
  for (int i = 0; i < 4096; ++i) {
    urls.push_back(index.cache.documents()[random() % index.cache.documents().size()].url);
  }
  lookups.CacheFileForUrl(urls[0]);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(lookups.CacheFileForUrl(urls[i++ & 4095]));
}
BENCHMARK(BM_CacheFileForUrlHeld)->Repetitions(5)->ReportAggregatesOnly(true);

// A relative value that no URL holds, after the exact URL was not found:
// one pass over the records' bytes, against one memmem pass over the index
// in memory ("x_memmem").
void BM_CacheFileForUrlPartMiss(benchmark::State& state) {
  if (!Usable(state)) return;
  HashIndex& index = Index();
  CacheIndex lookups(index.fs, index.settings);
  const CacheIndex::RecordsHold hold(lookups);
  const std::string text = "images/not-cached-anywhere.gif";
  lookups.CacheFileForUrl(text);
  double lookup_seconds = 0;
  double memmem_seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lookups.CacheFileForUrl(text));
    lookup_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        memmem(index.bytes.data(), index.bytes.size(), text.data(), text.size()));
    memmem_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["x_memmem"] = lookup_seconds / memmem_seconds;
}
BENCHMARK(BM_CacheFileForUrlPartMiss)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ovelin
