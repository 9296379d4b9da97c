// Listing a large cache folder through the host DOS file system: how soon the
// first entry comes (the listing must start at once), how long the whole
// folder takes, and what a name costs that must be found without regard to
// case or is missing (a scan of the folder).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/dosfs.h"
#include "platform/host_dosfs.h"

namespace ovelin {
namespace {

// A root whose C:\CACHE holds count small files, made once per count.
class CacheRoot {
 public:
  explicit CacheRoot(int count) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ovelin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::filesystem::create_directories(path_ + "/drive_c/cache");
    for (int i = 0; i < count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "/drive_c/cache/M0%06X.HTM", i);
      std::ofstream(path_ + name) << "<title>page</title>";
    }
    fs_ = std::make_unique<HostDosFileSystem>(path_);
  }
  ~CacheRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  HostDosFileSystem& fs() { return *fs_; }

  static CacheRoot& For(int count) {
    static std::map<int, std::unique_ptr<CacheRoot>> roots;
    auto& root = roots[count];
    if (!root) root = std::make_unique<CacheRoot>(count);
    return *root;
  }

 private:
  std::string path_;
  std::unique_ptr<HostDosFileSystem> fs_;
};

void BM_FindFirstEntry(benchmark::State& state) {
  HostDosFileSystem& fs = CacheRoot::For(static_cast<int>(state.range(0))).fs();
  DirEntry entry;
  for (auto _ : state) {
    auto search = fs.FindFiles("c:\\cache\\*.*", kAttrReadOnly | kAttrHidden);
    benchmark::DoNotOptimize(search->Next(&entry));
  }
}
BENCHMARK(BM_FindFirstEntry)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void ListWholeFolder(benchmark::State& state, HostDosFileSystem& fs) {
  DirEntry entry;
  for (auto _ : state) {
    auto search = fs.FindFiles("c:\\cache\\*.*", kAttrReadOnly | kAttrHidden);
    std::int64_t count = 0;
    while (search->Next(&entry)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ListWholeFolder(benchmark::State& state) {
  ListWholeFolder(state, CacheRoot::For(static_cast<int>(state.range(0))).fs());
}
BENCHMARK(BM_ListWholeFolder)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the folder set as the cache folder, whose links are held to
// its bounds: plain files must cost nothing more.
void BM_ListWholeCacheFolder(benchmark::State& state) {
  HostDosFileSystem& fs = CacheRoot::For(static_cast<int>(state.range(0))).fs();
  fs.SetCacheFolder([] { return std::string("C:\\cache"); });
  ListWholeFolder(state, fs);
  fs.SetCacheFolder(nullptr);
}
BENCHMARK(BM_ListWholeCacheFolder)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_FileExistsInTheCacheFolder(benchmark::State& state) {
  HostDosFileSystem& fs = CacheRoot::For(static_cast<int>(state.range(0))).fs();
  fs.SetCacheFolder([] { return std::string("C:\\cache"); });
  for (auto _ : state) benchmark::DoNotOptimize(fs.FileExists("C:\\cache\\M0000010.HTM"));
  fs.SetCacheFolder(nullptr);
}
BENCHMARK(BM_FileExistsInTheCacheFolder)->Arg(1000)->Arg(100000);

// exact: the name as stored; folded: another case; missing: no such file.
void BM_FileExists(benchmark::State& state, const char* name) {
  HostDosFileSystem& fs = CacheRoot::For(static_cast<int>(state.range(0))).fs();
  const std::string path = std::string("C:\\cache\\") + name;
  for (auto _ : state) benchmark::DoNotOptimize(fs.FileExists(path));
}
BENCHMARK_CAPTURE(BM_FileExists, exact, "M0000010.HTM")->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_FileExists, folded, "m0000010.htm")->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(BM_FileExists, missing, "M0FFFFFF.HTM")->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace ovelin
