#include "cache/cache_listing.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>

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

// The text filter that files were handed to the readers with.
struct CacheListing::TextFilter {
  ShortString text;
  bool case_sensitive = false;
};

// An entry taken from the directory ahead of the one being listed, and what
// its file was handed to the readers for.
struct CacheListing::Ahead {
  DirEntry entry;
  // The file, when the directory search opened it; handed to the readers
  // with the submission.
  std::unique_ptr<FileHandle> file;
  // Not an image or the index; judged once, from the name.
  bool listed = false;
  // Handed to the readers, with this text filter (shared by every file of a
  // batch).
  bool submitted = false;
  std::shared_ptr<const TextFilter> text;
};

namespace {

// Entries taken from the directory ahead of the one being listed: enough to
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
  // the search looks at it, it is read without a second look-up by name.
  search->OpenFiles();
  DirEntry entry;
  std::unique_ptr<FileHandle> file;
  if (!search->Next(&entry)) return false;
  file = search->TakeFile();
  // Declared after the search: the threads end before its folder closes.
  std::optional<EntryPrefetch> entries;
  std::optional<ListingReaders> reading;
  if (readers > 0) {
    entries.emplace(*search);
    reading.emplace(fs_, readers);
  }
  std::deque<Ahead> ahead;
  std::shared_ptr<const TextFilter> text;
  const std::size_t read_ahead = reading ? kReadAhead : 1;
  bool more = true;
  for (;;) {
    // Topped up in batches, so that a reader back for work finds several.
    const bool top_up = ahead.size() <= read_ahead / 2;
    // Files that the filter as it stands now would not open are left alone;
    // each entry's own turn reads the filter again.
    const ListingFilter filter = top_up && reading ? view_.Filter() : ListingFilter();
    if (top_up && reading &&
        (!text || text->text != filter.text || text->case_sensitive != filter.case_sensitive)) {
      text = std::make_shared<const TextFilter>(TextFilter{filter.text, filter.case_sensitive});
    }
    while (top_up && more && ahead.size() < read_ahead) {
      if (!IsSkippedListingName(entry.name)) {
        Ahead& next = ahead.emplace_back();
        next.entry = entry;
        next.listed = !HasUnlistedExtension(entry.name);
        if (next.listed) next.file = std::move(file);
        if (reading && next.listed &&
            WithinDateBounds(ListingDate(entry.time), filter.since, filter.before)) {
          reading->Submit(dir, entry.name, text->text, text->case_sensitive, std::move(next.file));
          next.submitted = true;
          next.text = text;
        }
      }
      file.reset();
      if (entries) {
        more = entries->Next(&entry, &file);
      } else if ((more = search->Next(&entry))) {
        file = search->TakeFile();
      }
    }
    if (top_up && reading) reading->Flush();
    if (ahead.empty()) break;
    const bool finished = ListEntry(dir, ahead.front(), reading ? &*reading : nullptr);
    ahead.pop_front();
    if (!finished || view_.Stopped()) break;
  }
  return true;
}

bool CacheListing::ListEntry(std::string_view dir, Ahead& ahead, ListingReaders* readers) {
  ++files_;
  bytes_ += ahead.entry.size;
  view_.ShowFileTotals(FilesPanelText(files_), SizePanelText(bytes_));
  bool finished = true;
  if (ahead.listed) {
    // Built in a buffer kept from entry to entry.
    path_.assign(dir);
    path_ += '\\';
    path_ += ahead.entry.name.view();
    finished = AddLineFrom(path_, ahead.entry, readers, &ahead);
  }
  view_.ShowDocumentCount(DocumentsPanelText(view_.LineCount()));
  view_.ProcessMessages();
  return finished;
}

void CacheListing::AddListingLine(std::string_view path, const DirEntry& entry) {
  if (HasUnlistedExtension(path)) return;
  AddLineFrom(path, entry, nullptr, nullptr);
}

bool CacheListing::AddLineFrom(std::string_view path, const DirEntry& entry,
                               ListingReaders* readers, Ahead* ahead) {
  const bool submitted = ahead != nullptr && ahead->submitted;
  const ShortString date = ListingDate(entry.time);
  const ListingFilter filter = view_.Filter();
  if (!WithinDateBounds(date, filter.since, filter.before)) {
    if (submitted) readers->DropOldest();
    return true;
  }

  ProbeOutcome outcome;
  auto taken = ListingReaders::Taken::kYours;
  // The file opened by the search, when this thread is to read it after all.
  std::unique_ptr<FileHandle> file = ahead != nullptr ? std::move(ahead->file) : nullptr;
  if (submitted && ahead->text->text == filter.text &&
      ahead->text->case_sensitive == filter.case_sensitive) {
    taken = readers->TakeOldest(
        &outcome, &file,
        [this] {
          view_.ProcessMessages();
          return !view_.Stopped();
        },
        kWaitSliceMs);
  } else if (submitted) {
    // The text filter changed after the file was handed on; it counts as
    // the user has it now.
    readers->DropOldest();
  }
  if (taken == ListingReaders::Taken::kAbandoned) return false;
  if (taken == ListingReaders::Taken::kDone) {
    for (const std::string& message : outcome.messages) probes_.ShowMessage(message);
  } else {
    outcome.matched =
        filter.text.empty() ||
        probes_.FileContainsText(path, filter.text, filter.case_sensitive, file.get());
    if (outcome.matched && file && !filter.text.empty() && !file->Seek(0).ok()) file.reset();
    if (outcome.matched) outcome.title = probes_.DocumentTitle(path, file.get());
  }
  if (!outcome.matched) return true;
  view_.AddLine(FoundListLine(date, entry.name, outcome.title));
  view_.ProcessMessages();
  return true;
}

}  // namespace ovelin
