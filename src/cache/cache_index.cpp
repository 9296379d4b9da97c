#include "cache/cache_index.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cache/text_search.h"

namespace ovelin {

namespace {

constexpr char kMissingName[] = "MISSING.GIF";
constexpr std::size_t kUrlField = 45;
constexpr std::size_t kNameCut = 13;
// How far the scans reach beyond the edge of the block that holds the match.
constexpr std::size_t kReach = 200;
constexpr std::size_t kUrlOverlap = 40;
constexpr std::size_t kNameOverlap = 15;
// Which search the scans of an index that is not a hash file use, chosen by
// measurement on the 64 MiB sample index (bench/cache_index_bench.cpp,
// BM_IndexScanMiss, two runs): for a URL that it does not hold, memmem takes
// 0.9-1.0 times one memmem pass and FindText 1.1-1.4; for a name, FindText
// takes 0.8-1.0 and memmem 1.0-1.1.
constexpr bool kPlainUrlSearch = true;
constexpr bool kPlainNameSearch = false;

// The first occurrence of pattern in [data, data + size), or nullptr.
const char* Search(const char* data, std::size_t size, std::string_view pattern) {
  if (pattern.empty() || size < pattern.size()) return nullptr;
  return static_cast<const char*>(memmem(data, size, pattern.data(), pattern.size()));
}

// Whether the occurrence at offset, length bytes long, lies wholly within a
// block of scan; *block_start is then the first such block. Blocks start at
// multiples of the step, so the first block that reaches the occurrence's end
// is the only candidate that can also begin at or before it.
bool FirstBlockHolding(std::int64_t offset, std::size_t length, const BlockScan& scan,
                       std::int64_t* block_start) {
  const auto step = static_cast<std::int64_t>(scan.block_size - scan.overlap);
  const auto size = static_cast<std::int64_t>(scan.block_size);
  const std::int64_t end = offset + static_cast<std::int64_t>(length);
  const std::int64_t block = end <= size ? 0 : (end - size + step - 1) / step;
  *block_start = block * step;
  return *block_start <= offset;
}

}  // namespace

std::int16_t FindInBlock(const char* block, std::uint16_t count, std::string_view pattern) {
  const char* at = Search(block, count, pattern);
  return at == nullptr ? 0 : static_cast<std::int16_t>(at - block + 1);
}

Status ReadFully(FileHandle& file, char* buffer, std::size_t count, std::size_t* read) {
  *read = 0;
  while (*read < count) {
    std::size_t got = 0;
    Status status = file.Read(buffer + *read, count - *read, &got);
    *read += got;
    if (!status.ok()) return status;
    if (got == 0) break;
  }
  return Status::Ok();
}

ScanResult ScanBlocks(FileHandle& file, std::string_view pattern, const BlockScan& scan,
                      char* window, std::size_t window_size, BlockMatch* match) {
  // The window holds the file's bytes from window_start on; an occurrence
  // may begin anywhere from search_at, and the last pattern.size() - 1 bytes
  // are carried over to the next fill so that no occurrence is cut apart.
  std::int64_t window_start = 0;
  std::size_t filled = 0;
  std::size_t search_at = 0;
  const std::size_t carry = pattern.empty() ? 0 : pattern.size() - 1;
  std::size_t limit = scan.first_read != 0 ? std::min(scan.first_read, window_size) : window_size;
  for (;;) {
    std::size_t got = 0;
    const std::size_t wanted = limit - filled;
    const Status status = ReadFully(file, window + filled, wanted, &got);
    filled += got;
    const bool ended = status.ok() && got < wanted;
    const auto search = [&](const char* data, std::size_t size) {
      return scan.plain_search && !scan.fold_case ? Search(data, size, pattern)
                                                  : FindText(data, size, pattern, scan.fold_case);
    };
    while (const char* at = search(window + search_at, filled - search_at)) {
      const std::int64_t offset = window_start + (at - window);
      std::int64_t block_start = 0;
      if (FirstBlockHolding(offset, pattern.size(), scan, &block_start)) {
        *match = {block_start, offset, at, static_cast<std::size_t>(window + filled - at), ended};
        return ScanResult::kFound;
      }
      search_at = static_cast<std::size_t>(at - window) + 1;
    }
    if (!status.ok()) return ScanResult::kReadFailed;
    if (ended) return ScanResult::kNotFound;
    const std::size_t keep_from = std::max(search_at, filled - std::min(filled, carry));
    if (filled < window_size) {
      // The short first read: read on into the rest of the window.
      limit = window_size;
      search_at = keep_from;
      continue;
    }
    std::memmove(window, window + keep_from, filled - keep_from);
    window_start += static_cast<std::int64_t>(keep_from);
    filled -= keep_from;
    search_at = 0;
  }
}

std::string CacheIndex::IndexPath() const { return settings_.CacheDir.str() + "\\fat.db"; }

bool CacheIndex::ReadBlockAt(FileHandle& file, std::int64_t start, std::size_t* count) {
  *count = 0;
  if (!file.Seek(start).ok()) return false;
  if (!ReadFully(file, block_.data(), kBlockSize, count).ok()) return false;
  block_[*count] = '\0';
  return true;
}

bool CacheIndex::LocateBlock(FileHandle& file, std::string_view text, std::size_t overlap,
                             bool plain_search, Located* at) {
  if (window_.empty()) {
    window_.resize(kWindowSize);
    block_.resize(kBlockSize + 1);
  }
  BlockMatch match;
  BlockScan scan{kBlockSize, overlap};
  scan.plain_search = plain_search;
  if (ScanBlocks(file, text, scan, window_.data(), window_.size(), &match) != ScanResult::kFound) {
    return false;
  }
  if (!ReadBlockAt(file, match.block_start, &at->count)) return false;
  // A block no longer than the text is never searched; at the end of the
  // file that ends the reading without a match.
  if (at->count <= text.size()) return false;
  at->block_start = match.block_start;
  at->position = static_cast<std::size_t>(match.offset - match.block_start) + 1;
  return true;
}

std::shared_ptr<const IndexRecords> CacheIndex::Records() {
  // Within a hold nothing is looked at again, not even the path.
  if (held_ && records_ && records_dir_ == settings_.CacheDir) return records_;
  const std::string path = IndexPath();
  std::unique_ptr<FileHandle> file;
  if (!fs_.OpenRead(path, &file).ok()) return nullptr;
  FileIdentity identity;
  const bool known = file->Identify(&identity).ok();
  if (!(known && known_ && identity == identity_ && records_ && records_path_ == path)) {
    records_ = std::make_shared<const IndexRecords>(IndexRecords::Read(*file));
    records_path_ = path;
    records_dir_ = settings_.CacheDir;
    identity_ = identity;
    // Kept only while the file can be told unchanged: not after a failed
    // read, nor when it changed while it was read.
    FileIdentity after;
    known_ = known && records_->format() != IndexFormat::kUnreadable &&
             file->Identify(&after).ok() && after == identity;
  }
  file->Close();
  held_ = holds_ > 0;
  return records_;
}

ShortString CacheIndex::CacheFileForUrl(std::string_view url, bool* found) {
  return CacheFileForUrl(url, {}, found);
}

ShortString CacheIndex::CacheFileForUrl(std::string_view url, std::string_view absolute,
                                        bool* found) {
  // The URL arrives as NUL-terminated text.
  const ShortString text(url.substr(0, url.find('\0')));
  ShortString result = text;
  if (!(text.At(1) == 'M' && text.At(2) == '0') && !HasScheme(text, "file://")) {
    result = kMissingName;
  }
  if (found != nullptr) *found = false;

  ImageLinkLine = text.Copy(1, kUrlField);
  while (ImageLinkLine.size() < kUrlField) ImageLinkLine += ' ';

  const std::shared_ptr<const IndexRecords> records = Records();
  if (records == nullptr) return result;
  bool hit = false;
  if (records->format() == IndexFormat::kHashFile) {
    // The exact URL first; a text that is part of URLs (a relative value)
    // gets the first of them in the file, as the byte scan would meet it.
    IndexRecord record;
    if ((!absolute.empty() && records->FindByUrl(absolute, &record)) ||
        records->FindByUrl(text.view(), &record) ||
        records->FindUrlContaining(text.view(), &record)) {
      result = record.file_name.substr(0, kNameCut);
      hit = true;
    }
  } else {
    // Not a hash file, or its reading failed: the bytes are scanned as they
    // always were, from a fresh opening.
    std::unique_ptr<FileHandle> file;
    if (!fs_.OpenRead(IndexPath(), &file).ok()) return result;
    hit = ScanForName(*file, text, &result);
    file->Close();
  }
  if (found != nullptr) *found = hit;
  ImageLinkLine += result;
  return result;
}

bool CacheIndex::ScanForName(FileHandle& file, const ShortString& text, ShortString* result) {
  Located at;
  if (!LocateBlock(file, text, kUrlOverlap, kPlainUrlSearch, &at)) return false;
  std::size_t position = at.position;
  // Room for the scan back to a name that lies before this block's start.
  // The last block of the index is short, and as the index is a whole
  // number of 4096-byte pages filled from their ends, the entries at the
  // very end of the file meet it; the bytes before it are there all the
  // same, so it gets the same reach as a full block.
  if (position < kReach && at.block_start > 0) {
    if (!ReadBlockAt(file, at.block_start - static_cast<std::int64_t>(kReach), &at.count)) {
      return false;
    }
    position += kReach;
  }
  const char* block = block_.data();
  // Index 0 is never examined: the scan starts at the URL's second byte.
  for (std::size_t i = std::min(position, at.count); i >= 1; --i) {
    if (block[i] == 'M' && block[i + 1] == '0') {
      const std::size_t length = std::min({std::strlen(block + i), at.count - i, kNameCut});
      *result = std::string_view(block + i, length);
      return true;
    }
  }
  return false;
}

ShortString CacheIndex::UrlForCacheFile(std::string_view name, bool* found) {
  const ShortString result(name);
  if (found != nullptr) *found = false;
  const std::size_t cut = result.view().find_last_of("\\:");
  const ShortString wanted =
      UpperCase(cut == std::string_view::npos ? result.view() : result.view().substr(cut + 1));
  if (!(wanted.At(1) == 'M' && wanted.At(2) == '0')) return result;

  const std::shared_ptr<const IndexRecords> records = Records();
  if (records == nullptr) return result;
  ShortString url = result;
  bool hit = false;
  if (records->format() == IndexFormat::kHashFile) {
    IndexRecord record;
    if (records->FindByFileName(wanted.view(), &record)) {
      url = record.url.substr(0, ShortString::kMaxLength);
      hit = true;
    }
  } else {
    std::unique_ptr<FileHandle> file;
    if (!fs_.OpenRead(IndexPath(), &file).ok()) return result;
    hit = ScanForUrl(*file, wanted, &url);
    file->Close();
  }
  if (found != nullptr) *found = hit;
  return url;
}

bool CacheIndex::ScanForUrl(FileHandle& file, const ShortString& wanted, ShortString* url) {
  Located at;
  if (!LocateBlock(file, wanted, kNameOverlap, kPlainNameSearch, &at)) return false;
  std::size_t position = at.position;
  // Room for the scan forward to a URL that lies beyond this block's end.
  if (at.count == kBlockSize && position > kBlockSize - kReach) {
    if (!ReadBlockAt(file, at.block_start + static_cast<std::int64_t>(kReach), &at.count)) {
      return false;
    }
    position -= kReach;
  }
  const char* block = block_.data();
  for (std::size_t i = position; i + 4 < at.count; ++i) {
    if (block[i] == 'h' && block[i + 1] == 't' && block[i + 4] == ':') {
      *url = std::string_view(block + i, std::min(std::strlen(block + i), at.count - i));
      return true;
    }
  }
  return false;
}

}  // namespace ovelin
