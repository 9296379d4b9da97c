#include "cache/cache_listing.h"

#include <algorithm>
#include <array>
#include <memory>

#include "cache/listing_readers.h"

namespace ovelin {

namespace {

// Writes value as exactly width decimal digits.
void PutDigits(char* out, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

ShortString ListingDate(const DosDateTime& time) {
  std::array<char, 16> text{};
  PutDigits(&text[0], std::clamp(time.year, 0, 9999), 4);
  text[4] = '.';
  PutDigits(&text[5], time.month, 2);
  text[7] = '.';
  PutDigits(&text[8], time.day, 2);
  text[10] = ' ';
  PutDigits(&text[11], time.hour, 2);
  text[13] = ':';
  PutDigits(&text[14], time.minute, 2);
  return ShortString(std::string_view(text.data(), text.size()));
}

ShortString FoundListLine(std::string_view date, std::string_view name, std::string_view title) {
  // A control character in a name or a title would break the line (or
  // forge another one) in the window and on a terminal.
  std::string escaped_name;
  std::string escaped_title;
  if (HasControlCharacters(name)) name = escaped_name = EscapeControlCharacters(name);
  if (HasControlCharacters(title)) title = escaped_title = EscapeControlCharacters(title);
  name = name.substr(0, kFoundNameWidth);
  ShortString line = date;
  line += "  ";
  line += name;
  for (std::size_t pad = name.size(); pad < kFoundNameWidth; ++pad) line += ' ';
  line += kUnvisitedMark;
  line += title;
  return line;
}

ShortString FoundLineFileName(std::string_view line) {
  if (line.size() < kFoundNameColumn) return ShortString();
  // The name never runs past its 13 columns: a name that fills them has the
  // mark column, not a blank, after it once the line is visited.
  const std::string_view rest = line.substr(kFoundNameColumn - 1, kFoundNameWidth);
  return ShortString(rest.substr(0, rest.find(' ')));
}

ShortString ListingDirFor(std::string_view dir_text) {
  if (!dir_text.empty() && dir_text.back() == '\\') dir_text.remove_suffix(1);
  return LowerCase(dir_text);
}

bool IsSkippedListingName(std::string_view name) {
  return (!name.empty() && name.front() == '.') || EqualsIgnoreCase(name, "OVELIN$$.HTM") ||
         EqualsIgnoreCase(name, "OVELIN$$.TXT");
}

bool HasUnlistedExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::size_t separator = path.find_last_of("\\:");
  if (separator != std::string_view::npos && separator > dot) return false;
  const std::string_view extension = path.substr(dot);
  return EqualsIgnoreCase(extension, ".gif") || EqualsIgnoreCase(extension, ".jpg") ||
         EqualsIgnoreCase(extension, ".db");
}

bool WithinDateBounds(std::string_view date, std::string_view since, std::string_view before) {
  return CompareTextIgnoreCase(since, date) <= 0 && CompareTextIgnoreCase(date, before) <= 0;
}

std::string FilesPanelText(std::int32_t files) { return std::to_string(files) + " Files"; }

std::string SizePanelText(std::int64_t bytes) { return std::to_string(bytes / 1024) + " K"; }

std::string DocumentsPanelText(int documents) { return std::to_string(documents) + " Documents"; }

namespace {

// Names taken from the directory ahead of the one being listed: enough to
// keep every reader busy while the listing adds lines, few enough that a
// filter changed in the middle of a listing costs little reading.
constexpr std::size_t kReadAhead = 128;
// While a reader is at a slow file, the window's messages run this often.
constexpr int kWaitSliceMs = 50;

}  // namespace

bool CacheListing::ListDirectory(std::string_view listing_dir) {
  return ListDirectory(listing_dir, ListingReaders::DefaultThreads());
}

bool CacheListing::ListDirectory(std::string_view listing_dir, int readers) {
  files_ = 0;
  bytes_ = 0;
  // Paths are built whole: a path cut short could name another file.
  const std::string dir(listing_dir);
  const std::unique_ptr<DirSearch> search =
      fs_.FindFiles(dir + "\\*.*", kAttrReadOnly | kAttrHidden);
  // Every file listed is read, unless the filters leave it out: opened as
  // it is looked at, it is read without a second look-up by name.
  search->OpenFiles();
  // The names are read here and looked at by the readers; declared after the
  // search, so that they end before it closes its folder.
  ListingReaders reading(fs_, *search, dir, readers);
  std::shared_ptr<const ListingFilter> handed;
  const std::size_t read_ahead = readers > 0 ? kReadAhead : 1;
  std::size_t ahead = 0;  // names handed on and not yet taken back
  bool more = true;
  bool any_entry = false;
  for (;;) {
    // Topped up in batches, so that a reader back for work finds several.
    if (more && ahead <= read_ahead / 2) {
      // Files that the filter as it stands now would not open are left alone;
      // each entry's own turn reads the filter again.
      const ListingFilter filter = view_.Filter();
      if (!handed || *handed != filter) handed = std::make_shared<const ListingFilter>(filter);
      DirName name;
      while (ahead < read_ahead && (more = search->NextName(&name))) {
        reading.Submit(std::move(name), handed);
        ++ahead;
      }
      reading.Flush();
    }
    if (ahead == 0) break;
    ProbeOutcome outcome;
    const bool taken = reading.TakeOldest(
        &outcome,
        [this] {
          view_.ProcessMessages();
          return !view_.Stopped();
        },
        kWaitSliceMs);
    --ahead;
    // Stopped while a reader was still at the entry: it is given up.
    if (!taken) break;
    if (!outcome.exists) continue;
    any_entry = true;
    if (IsSkippedListingName(outcome.entry.name)) continue;
    ListEntry(dir, outcome);
    if (view_.Stopped()) break;
  }
  return any_entry;
}

void CacheListing::ListEntry(std::string_view dir, const ProbeOutcome& read) {
  ++files_;
  bytes_ += read.entry.size;
  view_.ShowFileTotals(files_, bytes_);
  if (!HasUnlistedExtension(read.entry.name)) {
    // Built in a buffer kept from entry to entry.
    path_.assign(dir);
    path_ += '\\';
    path_ += read.entry.name.view();
    AddLineFrom(path_, read.entry, &read);
  }
  view_.ShowDocumentCount(view_.LineCount());
  view_.ProcessMessages();
}

void CacheListing::AddListingLine(std::string_view path, const DirEntry& entry) {
  if (HasUnlistedExtension(path)) return;
  AddLineFrom(path, entry, nullptr);
}

void CacheListing::AddLineFrom(std::string_view path, const DirEntry& entry,
                               const ProbeOutcome* read) {
  const ShortString date = ListingDate(entry.time);
  const ListingFilter filter = view_.Filter();
  if (!WithinDateBounds(date, filter.since, filter.before)) return;

  ProbeOutcome outcome;
  if (read != nullptr && read->probed && read->filter->text == filter.text &&
      read->filter->case_sensitive == filter.case_sensitive) {
    for (const std::string& message : read->messages) probes_.ShowMessage(message);
    outcome.matched = read->matched;
    outcome.title = read->title;
  } else {
    // Not read yet, or read for a text filter changed since; it counts as
    // the user has it now.
    outcome.matched =
        filter.text.empty() || probes_.FileContainsText(path, filter.text, filter.case_sensitive);
    if (outcome.matched) outcome.title = probes_.DocumentTitle(path);
  }
  if (!outcome.matched) return;
  view_.AddLine(FoundListLine(date, entry.name, outcome.title));
  view_.ProcessMessages();
}

}  // namespace ovelin
