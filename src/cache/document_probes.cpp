#include "cache/document_probes.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "cache/cache_index.h"

namespace ovelin {

namespace {

constexpr char kTitleTag[] = "<title>";
constexpr std::size_t kTitleTagLength = 7;
// Consecutive blocks always shared this many bytes; a longer text shares one
// byte less than its length, so that no occurrence falls between two blocks.
constexpr std::size_t kMinimumOverlap = 15;

constexpr std::string_view kClosingTitleTag = "</title";

bool IsLineBreakOrTab(char c) { return c == '\r' || c == '\n' || c == '\t'; }

// Where the title ends: before its closing tag, whatever its letter case
// (pages wrote </Title> as often as </title>), or at the end of the text.
std::size_t ClosingTagAt(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (EqualsIgnoreCase(text.substr(at, kClosingTitleTag.size()), kClosingTitleTag)) return at;
  }
  return text.size();
}

}  // namespace

ShortString TitleText(std::string_view after_tag) {
  const std::string_view text = after_tag.substr(0, ClosingTagAt(after_tag));
  // A title written over several lines reads as one: the break between two
  // words stands for the blank that separates them.
  std::array<char, ShortString::kMaxLength> mended;
  std::size_t length = 0;
  bool pending_break = false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 32) {
      pending_break = pending_break || IsLineBreakOrTab(c);
      continue;
    }
    if (pending_break && length > 0 && mended[length - 1] != ' ' && c != ' ') {
      if (length == mended.size()) break;
      mended[length++] = ' ';
    }
    pending_break = false;
    if (length == mended.size()) break;
    mended[length++] = c;
  }
  return ShortString(std::string_view(mended.data(), length));
}

bool DocumentProbes::FileContainsText(std::string_view path, std::string_view text,
                                      bool case_sensitive, FileHandle* file) {
  BlockMatch match;
  return Probe(path, file, text, case_sensitive, 0, &match);
}

bool DocumentProbes::Probe(std::string_view path, FileHandle* given, std::string_view text,
                           bool case_sensitive, std::size_t first_read, BlockMatch* found) {
  LastMatchOffset = 0;
  match_offset_ = 0;
  const ShortString pattern = case_sensitive ? ShortString(text) : LowerCase(text);
  if (window_.empty()) window_.resize(kWindowSize);

  // The path is handed on whole: a cut path could name another file.
  std::unique_ptr<FileHandle> opened;
  ScanResult result = ScanResult::kReadFailed;
  BlockMatch match;
  if (given != nullptr || fs_.OpenRead(path, &opened).ok()) {
    FileHandle& file = given != nullptr ? *given : *opened;
    const std::size_t overlap =
        pattern.size() > kMinimumOverlap ? pattern.size() - 1 : kMinimumOverlap;
    const BlockScan scan{kBlockSize, overlap, !case_sensitive, first_read};
    result = ScanBlocks(file, pattern, scan, window_.data(), window_.size(), &match);
    if (opened) opened->Close();
  }
  if (result == ScanResult::kReadFailed) {
    show_message_(std::string(path) + "  is not readable for text search.");
    return false;
  }
  if (result == ScanResult::kNotFound) return false;
  match_offset_ = match.offset;
  LastMatchOffset = static_cast<std::int32_t>(match.offset);
  *found = match;
  return true;
}

ShortString DocumentProbes::DocumentTitle(std::string_view path, FileHandle* given) {
  ShortString title = "?";
  BlockMatch match;
  if (Probe(path, given, kTitleTag, false, kTitleFirstRead, &match)) {
    std::array<char, kTitleRead> head;
    std::size_t got = 0;
    bool read = false;
    std::unique_ptr<FileHandle> opened;
    if (match.available >= head.size() || match.ended) {
      // The probe has read the bytes after the tag already.
      got = std::min(match.available, head.size());
      std::memcpy(head.data(), match.bytes, got);
      read = true;
    } else if (given != nullptr || fs_.OpenRead(path, &opened).ok()) {
      FileHandle& file = given != nullptr ? *given : *opened;
      read = file.Seek(match_offset_).ok() && ReadFully(file, head.data(), head.size(), &got).ok();
      if (opened) opened->Close();
    }
    if (read && got > 0) {
      const std::size_t start = std::min(got, kTitleTagLength);
      const std::string_view after_tag(head.data() + start, got - start);
      title = TitleText(after_tag.substr(0, after_tag.find('\0')));
    }
  }
  return title;
}

}  // namespace ovelin
