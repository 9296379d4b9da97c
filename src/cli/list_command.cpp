#include "cli/list_command.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cache/cache_listing.h"
#include "cache/date_presets.h"
#include "cache/document_probes.h"
#include "platform/text.h"

namespace ovelin::cli {

namespace {

struct ListArguments {
  std::optional<std::string> dir;
  std::string since = "creation";
  std::string before = "now";
  std::string text;
  bool case_sensitive = false;
};

bool Parse(const Context& context, std::span<const std::string> arguments, ListArguments* parsed,
           std::string* error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--case") {
      parsed->case_sensitive = true;
      continue;
    }
    std::string* slot = option == "--since"    ? &parsed->since
                        : option == "--before" ? &parsed->before
                        : option == "--text"   ? &parsed->text
                                               : nullptr;
    if (slot == nullptr && option != "--dir") {
      *error = "list: unknown argument " + option;
      return false;
    }
    if (i + 1 == arguments.size()) {
      *error = "list: " + option + " needs a value";
      return false;
    }
    const std::string value = Input(context, arguments[++i]);
    if (slot == nullptr) {
      parsed->dir = value;
    } else {
      *slot = value;
    }
  }
  return true;
}

// The listing's lines kept as they arrive, end to end in one buffer, and put
// in the found list's order at the end: by byte codes, equal lines in their
// order of arrival.
class PrintedListingView : public ListingView {
 public:
  explicit PrintedListingView(ListingFilter filter) : filter_(std::move(filter)) {}

  ListingFilter Filter() override { return filter_; }
  void AddLine(const ShortString& line) override {
    lines_.push_back({text_.size(), line.size()});
    text_ += line.view();
  }
  int LineCount() override { return static_cast<int>(lines_.size()); }
  void ShowFileTotals(std::int32_t files, std::int64_t bytes) override {
    files_ = files;
    bytes_ = bytes;
  }
  void ShowDocumentCount(int documents) override { documents_ = documents; }
  void ProcessMessages() override {}
  bool Stopped() override { return false; }

  // The lines in the found list's order; they live as long as the view.
  std::vector<std::string_view> SortedLines() const {
    // Sorted by each line's first 32 bytes as four big-endian numbers (its
    // date, to the minute, and the start of its name), so that nearly every
    // comparison is of numbers; lines with equal keys are compared whole,
    // and equal lines keep their order.
    struct Keyed {
      std::array<std::uint64_t, 4> key;
      std::uint32_t index;
    };
    const auto line = [this](std::uint32_t i) {
      return std::string_view(text_).substr(lines_[i].at, lines_[i].size);
    };
    std::vector<Keyed> keyed;
    keyed.reserve(lines_.size());
    for (std::uint32_t i = 0; i < lines_.size(); ++i) keyed.push_back({TextSortKey<4>(line(i)), i});
    std::sort(keyed.begin(), keyed.end(), [&line](const Keyed& a, const Keyed& b) {
      if (a.key != b.key) return a.key < b.key;
      if (const int order = CompareText(line(a.index), line(b.index)); order != 0) return order < 0;
      return a.index < b.index;
    });
    std::vector<std::string_view> sorted;
    sorted.reserve(keyed.size());
    for (const Keyed& key : keyed) sorted.push_back(line(key.index));
    return sorted;
  }
  std::vector<std::string> Panels() const {
    return {documents_ ? DocumentsPanelText(*documents_) : "",
            files_ ? FilesPanelText(*files_) : "", bytes_ ? SizePanelText(*bytes_) : ""};
  }

 private:
  struct Line {
    std::size_t at;
    std::size_t size;
  };
  ListingFilter filter_;
  std::string text_;
  std::vector<Line> lines_;
  // Unset until the listing first shows them.
  std::optional<int> documents_;
  std::optional<std::int32_t> files_;
  std::optional<std::int64_t> bytes_;
};

ShortString ConvertedDate(std::string_view text, PresetWords words, const DosDateTime& now) {
  return ConvertDatePreset(text, words, now).value_or(ShortString(text));
}

}  // namespace

ListingFilter ListFilter(std::string_view since, std::string_view before, std::string_view text,
                         bool case_sensitive, const DosDateTime& now) {
  return {ConvertedDate(since, PresetWords::kSinceOnOk, now),
          ConvertedDate(before, PresetWords::kBefore, now), ShortString(text), case_sensitive};
}

int ListCommand(Context& context, std::span<const std::string> arguments, const Clock& clock) {
  ListArguments parsed;
  std::string error;
  if (!Parse(context, arguments, &parsed, &error)) {
    PrintError(context, error);
    return kExitUsage;
  }
  PrintedListingView view(
      ListFilter(parsed.since, parsed.before, parsed.text, parsed.case_sensitive, clock.Now()));
  DocumentProbes probes(context.fs,
                        [&context](std::string_view message) { PrintError(context, message); });
  CacheListing listing(context.fs, probes, view);
  const bool any_entry =
      listing.ListDirectory(ListingDirFor(parsed.dir.value_or(context.settings.CacheDir.str())));

  const std::vector<std::string_view> lines = view.SortedLines();
  for (const std::string_view line : lines) PrintLine(context, line);
  if (any_entry) {
    // The panels as the found window shows them, without the tool's prefix.
    for (const std::string& panel : view.Panels()) {
      std::fprintf(context.err, "%s\n", panel.c_str());
    }
  }
  return lines.empty() ? kExitNo : kExitOk;
}

}  // namespace ovelin::cli
