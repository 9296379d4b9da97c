// A rebuild of a 1 MiB page with 2,000 image references against a 16 MiB
// index, on the host file system.
// - scanned: an index that is not a hash file. Every lookup reads the index
//   afresh and finds its image's entry only at the index's end, so the work
//   that cannot be avoided is 2,000 searches through the whole index; the
//   "ratio" counter compares the rebuild with 2,000 plain memmem passes over
//   the index held in memory.
// - hash_file: the index as the browser writes it, read once per run (it is
//   given a new modification time before each); "x_one_pass" compares the
//   run with one read of the index file and one memmem pass over it.
// - hash_file_kept: the same with the records of an earlier run kept: the
//   rest of the run (the rewriting, the image links list, the copies).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/ovelin_app.h"
#include "cache/found_window.h"
#include "platform/host_dosfs.h"
#include "platform/ui/silent_services.h"
#include "rebuild/image_links_window.h"
#include "support/index_fixture.h"

namespace ovelin {
namespace {

constexpr int kImages = 2000;
constexpr std::size_t kIndexSize = 16u << 20;
constexpr std::size_t kPageSize = 1u << 20;

std::string ImageName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "M0I%05d.GIF", k);
  return name;
}

std::string ImagePath(int k) {
  char path[40];
  std::snprintf(path, sizeof path, "images/img%05d.gif", k);
  return path;
}

class AnsweringDde : public DdeClient {
 public:
  bool Connect(std::string_view, std::string_view) override { return true; }
  bool Request(std::string_view, int) override { return true; }
  void Disconnect() override {}
  int StartProgram(std::string_view) override { return 33; }
};

// A root with the index, the page and its images in C:\CACHE, made once.
class RebuildSetup {
 public:
  // hash_file: fat.db as the browser writes it, a hash file of the same size
  // whose records the run reads once; else the imitation above, scanned by
  // every lookup.
  explicit RebuildSetup(bool hash_file) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovelin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    fs_ = std::make_unique<HostDosFileSystem>(path_);
    if (!fs_->CreateRootSkeleton().ok()) std::abort();
    const std::string cache = path_ + "/drive_c/cache/";
    std::filesystem::create_directories(cache);

    // Filler entries, then the images' entries at the very end.
    std::string tail;
    for (int k = 0; k < kImages; ++k) {
      tail += ImageName(k) + std::string(4, '\0') + "http://host/dir/" + ImagePath(k);
      tail += std::string(8, '\0');
    }
    index_.reserve(kIndexSize);
    for (int k = 0; index_.size() + tail.size() < kIndexSize; ++k) {
      char entry[96];
      const int n =
          std::snprintf(entry, sizeof entry, "M0F%05X.HTM%c%c%chttp://filler.example/p/%08d.htm%c",
                        k & 0xFFFFF, 0, 0, 0, k, 0);
      index_.append(entry, static_cast<std::size_t>(n));
    }
    index_.resize(kIndexSize - tail.size(), '\0');
    index_ += tail;
    if (hash_file) index_ = HashIndex();
    index_path_ = cache + "fat.db";
    std::ofstream(index_path_, std::ios::binary) << index_;

    std::string page = "<HTML><BODY>\n";
    for (int k = 0; k < kImages; ++k) {
      page += "<P>Some text of the page around an image.<IMG SRC=\"" + ImagePath(k) + "\">\n";
      std::ofstream(cache + ImageName(k), std::ios::binary) << "GIF89a";
    }
    while (page.size() < kPageSize - 20) page += "<P>Filler text of a long page.\n";
    page += "</BODY></HTML>\n";
    std::ofstream(cache + "M0PAGE.HTM", std::ios::binary) << page;

    for (int k = 0; k < kImages; ++k) patterns_.push_back("http://host/dir/" + ImagePath(k));
  }
  ~RebuildSetup() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  static RebuildSetup& Get(bool hash_file) {
    static RebuildSetup scanned(false);
    if (!hash_file) return scanned;
    static RebuildSetup hashed(true);
    return hashed;
  }

  // Gives fat.db a new modification time, so that the next run reads it as
  // a changed index.
  void TouchIndex() {
    static int touches = 0;
    std::filesystem::last_write_time(index_path_, std::filesystem::file_time_type::clock::now() +
                                                      std::chrono::seconds(++touches));
  }

  HostDosFileSystem& fs() { return *fs_; }
  // The index's bytes, and the 2,000 texts the lookups search for.
  const std::string& index() const { return index_; }
  const std::vector<std::string>& patterns() const { return patterns_; }
  const std::string& index_path() const { return index_path_; }

 private:
  // The image documents and filler documents: the table's growth makes
  // about 12 MiB of them, the nearest a default table comes to the
  // imitation's 16 MiB.
  static std::string HashIndex() {
    std::vector<testing::IndexDocument> documents;
    for (int k = 0; k < kImages; ++k) {
      documents.push_back({"http://host/dir/" + ImagePath(k), ImageName(k)});
    }
    constexpr int kFiller = 50000;
    for (int k = 0; k < kFiller; ++k) {
      char url[64];
      std::snprintf(url, sizeof url, "http://filler.example/p/%08d.htm", k);
      char name[16];
      std::snprintf(name, sizeof name, "M0F%05X.HTM", k & 0xFFFFF);
      documents.push_back({url, name, "text/html"});
    }
    return testing::IndexFile(documents);
  }

  std::string path_;
  std::string index_path_;
  std::unique_ptr<HostDosFileSystem> fs_;
  std::string index_;
  std::vector<std::string> patterns_;
};

double MemmemPasses(const RebuildSetup& setup) {
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& pattern : setup.patterns()) {
    benchmark::DoNotOptimize(
        memmem(setup.index().data(), setup.index().size(), pattern.data(), pattern.size()));
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One plain pass: the index file read from the disk and searched with
// memmem for a text it does not hold.
double ReadAndMemmemPass(const RebuildSetup& setup) {
  const auto start = std::chrono::steady_clock::now();
  std::ifstream in(setup.index_path(), std::ios::binary);
  std::string bytes(setup.index().size(), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const std::string_view text = "http://host/dir/images/not-cached.gif";
  benchmark::DoNotOptimize(memmem(bytes.data(), bytes.size(), text.data(), text.size()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// keep_index: fat.db is left as it is, so that the app's records from the
// first run answer every later one; the difference to a run that reads them
// is the reading's cost.
void BM_RebuildPageAgainstLargeIndex(benchmark::State& state, bool hash_file,
                                     bool keep_index = false) {
  RebuildSetup& setup = RebuildSetup::Get(hash_file);
  if (hash_file && setup.index().empty()) {
    state.SkipWithError("no libdb.so.2: no hash-file index");
    return;
  }
  ui::SilentServices quiet;
  AnsweringDde dde;
  SystemClock clock;
  OvelinApp app(Platform{setup.fs(), dde, clock, quiet.services(), setup.fs().WindowsDirectory(),
                         "C:\\OVELIN\\OVELIN.EXE"});
  app.CreateWindows();
  app.settings.CacheDir = "c:\\cache";

  double rebuild_seconds = 0;
  double memmem_seconds = 0;
  double pass_seconds = 0;
  for (auto _ : state) {
    if (!keep_index) setup.TouchIndex();
    app.settings.CurrentDocument = "c:\\cache\\M0PAGE.HTM";
    app.settings.RebuildOutput = "c:\\cache\\ovelin$$.htm";
    app.Found->WWWURL.SetText("http://host/dir/page.htm");
    const auto start = std::chrono::steady_clock::now();
    app.rebuild.RebuildDocument();
    rebuild_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!hash_file) memmem_seconds += MemmemPasses(setup);
    pass_seconds += ReadAndMemmemPass(setup);
  }
  if (app.Progress->List.Count() != kImages) state.SkipWithError("not every image was listed");
  state.counters["rebuild_s"] = rebuild_seconds / static_cast<double>(state.iterations());
  if (!hash_file) {
    state.counters["memmem_s"] = memmem_seconds / static_cast<double>(state.iterations());
  }
  if (!hash_file) state.counters["ratio"] = rebuild_seconds / memmem_seconds;
  // Against one read of the index and memmem pass over it.
  state.counters["x_one_pass"] = rebuild_seconds / pass_seconds;
  state.counters["index_MiB"] = static_cast<double>(setup.index().size()) / (1 << 20);
}
BENCHMARK_CAPTURE(BM_RebuildPageAgainstLargeIndex, scanned, false)
    ->Unit(benchmark::kSecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_RebuildPageAgainstLargeIndex, hash_file, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_RebuildPageAgainstLargeIndex, hash_file_kept, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace ovelin
