// The in-memory parts of a cache listing: building the sorted found list of
// 100,000 lines, and the text search over a read window, against folding the
// window first and searching it with memmem.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cache/cache_listing.h"
#include "cache/text_search.h"
#include "platform/ui/controls.h"
#include "platform/ui/silent_services.h"

namespace ovelin {
namespace {

// Found-list lines of 100,000 documents, in the order a directory gives
// them (no order at all); dates over 60 days, so that many share a minute.
std::vector<std::string> DirectoryOrderLines() {
  std::mt19937 random(1996);
  std::vector<std::string> lines;
  lines.reserve(100000);
  for (int i = 0; i < 100000; ++i) {
    const DosDateTime time{1996,
                           3 + static_cast<int>(random() % 2),
                           1 + static_cast<int>(random() % 30),
                           static_cast<int>(random() % 24),
                           static_cast<int>(random() % 60),
                           0};
    const std::string name = "M0" + std::to_string(100000 + i) + ".HTM";
    lines.push_back(
        FoundListLine(ListingDate(time), name, "A document title of ordinary length").str());
  }
  return lines;
}

void BM_SortedFoundListOf100000Lines(benchmark::State& state) {
  const std::vector<std::string> lines = DirectoryOrderLines();
  ui::SilentServices services;
  ui::Application app(services.services());
  for (auto _ : state) {
    ui::Form form(app, "Found", {0, 0, 632, 383});
    ui::ListBox list(form, "FoundL", {11, 10, 606, 243}, true);
    for (const std::string& line : lines) list.Add(line);
    benchmark::DoNotOptimize(list.Count());
  }
}
BENCHMARK(BM_SortedFoundListOf100000Lines)->Unit(benchmark::kMillisecond);

// A 64 KiB window of page text without the word.
std::string PageText() {
  std::mt19937 random(1996);
  const std::string words[] = {"the ",   "Harbour ", "<P>",     "view ",
                               "of ",    "ROOMS ",   "and\r\n", "<A HREF=\"x.html\">",
                               "rates ", "Ferry "};
  std::string text;
  while (text.size() < 64 * 1024) text += words[random() % std::size(words)];
  text.resize(64 * 1024);
  return text;
}

void BM_FindTextFoldingCase(benchmark::State& state) {
  const std::string text = PageText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindText(text.data(), text.size(), "zanzibarian", true));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindTextFoldingCase);

void BM_FindTextExact(benchmark::State& state) {
  const std::string text = PageText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindText(text.data(), text.size(), "Zanzibarian", false));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindTextExact);

// What the probe did before: fold the window in place, then memmem.
void BM_FoldThenMemmem(benchmark::State& state) {
  const std::string text = PageText();
  std::string window = text;
  for (auto _ : state) {
    std::memcpy(window.data(), text.data(), text.size());
    LowerCaseInPlace(window.data(), window.size());
    benchmark::DoNotOptimize(memmem(window.data(), window.size(), "zanzibarian", 11));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FoldThenMemmem);

}  // namespace
}  // namespace ovelin
