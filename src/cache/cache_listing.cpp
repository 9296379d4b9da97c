#include "cache/cache_listing.h"

#include <algorithm>
#include <array>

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
  const std::string shown_name = EscapeControlCharacters(name);
  name = std::string_view(shown_name).substr(0, kFoundNameWidth);
  ShortString line = date;
  line += "  ";
  line += name;
  for (std::size_t pad = name.size(); pad < kFoundNameWidth; ++pad) line += ' ';
  line += kUnvisitedMark;
  line += EscapeControlCharacters(title);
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

bool CacheListing::ListDirectory(std::string_view listing_dir) {
  files_ = 0;
  bytes_ = 0;
  // Paths are built whole: a path cut short could name another file.
  const std::string dir(listing_dir);
  const std::unique_ptr<DirSearch> search =
      fs_.FindFiles(dir + "\\*.*", kAttrReadOnly | kAttrHidden);
  DirEntry entry;
  if (!search->Next(&entry)) return false;
  do {
    if (IsSkippedListingName(entry.name)) continue;
    ++files_;
    bytes_ += entry.size;
    view_.ShowFileTotals(FilesPanelText(files_), SizePanelText(bytes_));
    AddListingLine(dir + "\\" + entry.name.str(), entry);
    view_.ShowDocumentCount(DocumentsPanelText(view_.LineCount()));
    view_.ProcessMessages();
  } while (!view_.Stopped() && search->Next(&entry));
  return true;
}

void CacheListing::AddListingLine(std::string_view path, const DirEntry& entry) {
  if (HasUnlistedExtension(path)) return;
  const ShortString date = ListingDate(entry.time);
  const ListingFilter filter = view_.Filter();
  if (!WithinDateBounds(date, filter.since, filter.before)) return;
  if (!filter.text.empty() && !probes_.FileContainsText(path, filter.text, filter.case_sensitive)) {
    return;
  }
  const ShortString title = probes_.DocumentTitle(path);
  view_.AddLine(FoundListLine(date, entry.name, title));
  view_.ProcessMessages();
}

}  // namespace ovelin
