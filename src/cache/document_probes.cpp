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

}  // namespace

bool DocumentProbes::FileContainsText(std::string_view path, std::string_view text,
                                      bool case_sensitive) {
  BlockMatch match;
  return Probe(path, text, case_sensitive, 0, &match);
}

bool DocumentProbes::Probe(std::string_view path, std::string_view text, bool case_sensitive,
                           std::size_t first_read, BlockMatch* found) {
  LastMatchOffset = 0;
  match_offset_ = 0;
  const ShortString pattern = case_sensitive ? ShortString(text) : LowerCase(text);
  if (window_.empty()) window_.resize(kWindowSize);

  // The path is handed on whole: a cut path could name another file.
  std::unique_ptr<FileHandle> file;
  ScanResult result = ScanResult::kReadFailed;
  BlockMatch match;
  if (fs_.OpenRead(path, &file).ok()) {
    const std::size_t overlap =
        pattern.size() > kMinimumOverlap ? pattern.size() - 1 : kMinimumOverlap;
    const BlockScan scan{kBlockSize, overlap, !case_sensitive, first_read};
    result = ScanBlocks(*file, pattern, scan, window_.data(), window_.size(), &match);
    file->Close();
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

ShortString DocumentProbes::DocumentTitle(std::string_view path) {
  ShortString title = "?";
  BlockMatch match;
  if (Probe(path, kTitleTag, false, kTitleFirstRead, &match)) {
    std::array<char, kTitleRead> head;
    std::size_t got = 0;
    bool read = false;
    std::unique_ptr<FileHandle> file;
    if (match.available >= head.size() || match.ended) {
      // The probe has read the bytes after the tag already.
      got = std::min(match.available, head.size());
      std::memcpy(head.data(), match.bytes, got);
      read = true;
    } else if (fs_.OpenRead(path, &file).ok()) {
      read =
          file->Seek(match_offset_).ok() && ReadFully(*file, head.data(), head.size(), &got).ok();
      file->Close();
    }
    if (read && got > 0) {
      const std::size_t start = std::min(got, kTitleTagLength);
      const auto* end = std::find(head.data() + start, head.data() + got, '\0');
      title = std::string_view(head.data() + start, end);
    }
  }

  std::size_t close = title.Pos("</title");
  if (close == 0) close = title.Pos("</TITLE");
  if (close != 0) title.Truncate(close - 1);

  std::array<char, ShortString::kMaxLength> kept;
  const auto end = std::copy_if(title.data(), title.data() + title.size(), kept.data(),
                                [](char c) { return static_cast<unsigned char>(c) >= 32; });
  return ShortString(std::string_view(kept.data(), static_cast<std::size_t>(end - kept.data())));
}

}  // namespace ovelin
