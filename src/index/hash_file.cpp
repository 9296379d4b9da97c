#include "index/hash_file.h"

#include <array>
#include <string>
#include <vector>

namespace ovelin {

namespace {

// The header, always stored with its most significant byte first.
constexpr std::uint32_t kMagic = 0x061561;
constexpr std::uint32_t kVersion = 2;
constexpr std::uint32_t kOldVersion = 1;
constexpr std::uint32_t kLittleEndianPages = 1234;
constexpr std::uint32_t kBigEndianPages = 4321;
constexpr std::size_t kHeaderSize = 260;
constexpr std::size_t kMagicAt = 0;
constexpr std::size_t kVersionAt = 4;
constexpr std::size_t kByteOrderAt = 8;
constexpr std::size_t kPageSizeAt = 12;
constexpr std::size_t kPageShiftAt = 16;
constexpr std::size_t kMaxBucketAt = 40;
constexpr std::size_t kHeaderPagesAt = 60;
constexpr std::size_t kSparesAt = 68;
constexpr std::size_t kSplitPoints = 32;
// Page sizes the library can have written: offsets within a page are
// 16-bit.
constexpr std::uint32_t kSmallestShift = 6;
constexpr std::uint32_t kLargestShift = 16;

// What the second of an entry's two offsets means when it is not a real
// offset: a link to the next page of the bucket, or a piece of a big pair.
constexpr std::uint16_t kOverflowPage = 0;
constexpr std::uint16_t kPartialKey = 1;
constexpr std::uint16_t kFullKey = 2;
constexpr std::uint16_t kFullKeyData = 3;
constexpr std::uint16_t kRealKey = 4;

// An overflow page's address: the split point in its top bits, the page's
// number after that split point's buckets in the rest.
constexpr unsigned kSplitShift = 11;
constexpr std::uint16_t kPageNumberMask = 0x7FF;

std::uint32_t Big32(std::string_view bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (static_cast<std::uint32_t>(p[0]) << 24) | static_cast<std::uint32_t>(p[1] << 16) |
         static_cast<std::uint32_t>(p[2] << 8) | p[3];
}

struct Header {
  bool big_endian_pages = false;
  std::uint32_t page_shift = 0;
  std::uint32_t max_bucket = 0;
  std::uint32_t header_pages = 0;
  std::array<std::int32_t, kSplitPoints> spares{};
};

bool ReadHeader(std::string_view file, Header* header) {
  if (file.size() < kHeaderSize) return false;
  const std::uint32_t version = Big32(file, kVersionAt);
  const std::uint32_t order = Big32(file, kByteOrderAt);
  const std::uint32_t shift = Big32(file, kPageShiftAt);
  if (Big32(file, kMagicAt) != kMagic || (version != kVersion && version != kOldVersion) ||
      (order != kLittleEndianPages && order != kBigEndianPages) || shift < kSmallestShift ||
      shift > kLargestShift || Big32(file, kPageSizeAt) != (std::uint32_t{1} << shift)) {
    return false;
  }
  header->big_endian_pages = order == kBigEndianPages;
  header->page_shift = shift;
  header->max_bucket = Big32(file, kMaxBucketAt);
  header->header_pages = Big32(file, kHeaderPagesAt);
  for (std::size_t i = 0; i < kSplitPoints; ++i) {
    header->spares[i] = static_cast<std::int32_t>(Big32(file, kSparesAt + 4 * i));
  }
  return header->header_pages >= 1;
}

// The smallest i with 2^i >= n.
unsigned CeilLog2(std::uint64_t n) {
  unsigned i = 0;
  while ((std::uint64_t{1} << i) < n) ++i;
  return i;
}

// Pieces of a big key or value, joined only when there is more than one.
class Pieces {
 public:
  void Clear() {
    count_ = 0;
    joined_.clear();
  }
  void Add(std::string_view piece, std::uint64_t offset) {
    if (count_ == 0) {
      first_ = piece;
      first_offset_ = offset;
    } else {
      if (count_ == 1) joined_.assign(first_);
      joined_.append(piece);
    }
    ++count_;
  }
  bool single() const { return count_ <= 1; }
  std::string_view text() const { return count_ <= 1 ? first_ : std::string_view(joined_); }
  std::uint64_t first_offset() const { return first_offset_; }

 private:
  int count_ = 0;
  std::string_view first_;
  std::uint64_t first_offset_ = 0;
  std::string joined_;
};

class HashFileReader {
 public:
  HashFileReader(std::string_view file, const Header& header, HashPairSink* sink)
      : file_(file),
        header_(header),
        sink_(sink),
        page_size_(std::size_t{1} << header.page_shift),
        page_count_(file.size() >> header.page_shift),
        visited_(page_count_, false) {}

  void Run() {
    // A bucket's page lies at or after its number plus the header pages, so
    // no bucket beyond the file's last page has a page in it.
    const std::uint64_t last = std::min<std::uint64_t>(header_.max_bucket, page_count_);
    for (std::uint64_t bucket = 0; bucket <= last; ++bucket) ReadBucket(bucket);
  }

 private:
  // One page of the file; count 0 for an empty page (also one that lies
  // beyond the file's end, as the library reads those).
  struct Page {
    const unsigned char* bytes = nullptr;
    std::uint64_t offset = 0;
    std::size_t count = 0;
  };

  std::uint16_t At(const Page& page, std::size_t i) const {
    const unsigned char* p = page.bytes + 2 * i;
    return static_cast<std::uint16_t>(header_.big_endian_pages ? (p[0] << 8) | p[1]
                                                               : p[0] | (p[1] << 8));
  }
  // The first byte after the page's entries and its two closing numbers.
  std::size_t EntriesEnd(const Page& page) const { return 2 * (page.count + 3); }
  bool ValidOffset(const Page& page, std::size_t offset) const {
    return offset >= EntriesEnd(page) && offset <= page_size_;
  }
  std::string_view Bytes(const Page& page, std::size_t from, std::size_t to) const {
    return file_.substr(page.offset + from, to - from);
  }

  std::int64_t BucketPage(std::uint64_t bucket) const {
    const std::int64_t spare = bucket == 0 ? 0 : header_.spares[CeilLog2(bucket + 1) - 1];
    return static_cast<std::int64_t>(bucket + header_.header_pages) + spare;
  }
  std::int64_t OverflowPage(std::uint16_t address) const {
    const unsigned split = address >> kSplitShift;
    return BucketPage((std::uint64_t{1} << split) - 1) + (address & kPageNumberMask);
  }

  // Takes page number n: false when it lies in the header, was read already,
  // or holds more entries than fit in it.
  bool Load(std::int64_t n, Page* page) {
    if (n < static_cast<std::int64_t>(header_.header_pages)) return false;
    *page = Page{};
    if (static_cast<std::uint64_t>(n) >= page_count_) return true;
    const auto number = static_cast<std::size_t>(n);
    if (visited_[number]) return false;
    visited_[number] = true;
    page->offset = static_cast<std::uint64_t>(number) << header_.page_shift;
    page->bytes = reinterpret_cast<const unsigned char*>(file_.data()) + page->offset;
    page->count = At(*page, 0);
    return page->count + 3 <= page_size_ / 2;
  }
  // The page that the link in entry count - 1 names.
  bool Next(const Page& page, Page* next) {
    return page.count >= 2 && Load(OverflowPage(At(page, page.count - 1)), next);
  }

  void ReadBucket(std::uint64_t bucket) {
    Page page;
    if (!Load(BucketPage(bucket), &page)) return;
    std::size_t entry = 1;
    while (page.count != 0) {
      while (entry + 1 <= page.count && At(page, entry + 1) == kOverflowPage) {
        if (!Load(OverflowPage(At(page, entry)), &page) || page.count == 0) return;
        entry = 1;
      }
      if (entry + 1 > page.count) return;
      if (At(page, entry + 1) < kRealKey) {
        // A big pair fills its pages from their first entry; the bucket
        // goes on after it only where its last page links on.
        if (!ReadBigPair(&page)) return;
        entry = 1;
        continue;
      }
      ReadPair(page, entry);
      entry += 2;
      if (entry > page.count) return;
    }
  }

  void ReadPair(const Page& page, std::size_t entry) {
    const std::size_t end = entry > 1 ? At(page, entry - 1) : page_size_;
    const std::size_t key = At(page, entry);
    const std::size_t value = At(page, entry + 1);
    if (!ValidOffset(page, value) || value > key || key > end || end > page_size_) return;
    HashPair pair;
    pair.key = Bytes(page, key, end);
    pair.value = Bytes(page, value, key);
    pair.key_offset = page.offset + key;
    pair.value_offset = page.offset + value;
    sink_->Pair(pair);
  }

  // The piece of a big pair's page from its first offset to the page's end.
  bool AddTail(const Page& page, Pieces* pieces) {
    if (page.count < 2 || !ValidOffset(page, At(page, 1))) return false;
    pieces->Add(Bytes(page, At(page, 1), page_size_), page.offset + At(page, 1));
    return true;
  }

  // Reads the big pair that begins on *page and hands it on. True when the
  // bucket goes on, *page then being the page after the pair.
  bool ReadBigPair(Page* page) {
    key_.Clear();
    value_.Clear();
    Page at = *page;
    std::uint16_t code = 0;
    for (;;) {
      if (!AddTail(at, &key_)) return false;
      code = At(at, 2);
      if (code == kFullKey || code == kFullKeyData) break;
      if (!Next(at, &at)) return false;
    }
    // The value begins on the key's last page when that says so; unless the
    // page is full, it ends there too.
    bool whole = false;
    if (code == kFullKeyData) {
      const std::size_t from = At(at, at.count);
      const std::size_t to = At(at, 1);
      if (!ValidOffset(at, from) || from > to) return false;
      value_.Add(Bytes(at, from, to), at.offset + from);
      whole = At(at, at.count + 1) != 0;
    }
    if (!whole) {
      if (!Next(at, &at)) return false;
      for (;;) {
        if (!AddTail(at, &value_)) return false;
        if (At(at, 2) == kFullKeyData) break;
        if (!Next(at, &at)) return false;
      }
    }
    HandOn();
    // The pair's last page links on to the rest of the bucket, if any.
    return at.count > 2 && Next(at, page);
  }

  void HandOn() {
    HashPair pair;
    pair.key = key_.text();
    pair.value = value_.text();
    pair.key_offset = key_.first_offset();
    pair.value_offset = value_.first_offset();
    pair.in_file = key_.single() && value_.single();
    sink_->Pair(pair);
  }

  std::string_view file_;
  const Header& header_;
  HashPairSink* sink_;
  std::size_t page_size_;
  std::uint64_t page_count_;
  std::vector<bool> visited_;
  Pieces key_;
  Pieces value_;
};

}  // namespace

bool ReadHashFilePairs(std::string_view file, HashPairSink* sink) {
  Header header;
  if (!ReadHeader(file, &header)) return false;
  HashFileReader(file, header, sink).Run();
  return true;
}

}  // namespace ovelin
