// Lookups through Netscape's cache index fat.db: which cache file holds a URL,
// and which URL a cache file holds. A fat.db written by the hash-file library
// is answered from its live records, read once and kept while the file stays
// the same; any other index is scanned as raw bytes in 4096-byte blocks for
// the known text, and the nearest name or URL beside the match is taken.
#ifndef OVELIN_CACHE_CACHE_INDEX_H_
#define OVELIN_CACHE_CACHE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "index/index_records.h"
#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// The 1-based position of the first byte of the first occurrence of pattern
// that lies wholly within the first count bytes of block; 0 when there is
// none, when pattern is empty or when count is smaller than pattern. Byte for
// byte, case matters.
std::int16_t FindInBlock(const char* block, std::uint16_t count, std::string_view pattern);

// Reads up to count bytes, calling file.Read until the count is reached or the
// file ends; *read tells how many arrived, also when the status is an error.
Status ReadFully(FileHandle& file, char* buffer, std::size_t count, std::size_t* read);

// How a file is read in overlapping blocks: block k starts at
// k * (block_size - overlap) and holds up to block_size bytes; the reading
// stops at the first block that holds the pattern or at the first block
// shorter than block_size.
struct BlockScan {
  std::size_t block_size;
  std::size_t overlap;
  // Fold A-Z of the file's bytes to a-z before they are searched (the
  // pattern is then given in lower case).
  bool fold_case = false;
  // When not 0, the first read asks for only this many bytes, for a pattern
  // expected near the start of the file; the reading goes on as usual when
  // they do not hold it.
  std::size_t first_read = 0;
  // Search with the C library's memmem rather than FindText (case kept
  // only). Which is faster depends on the pattern and the bytes: the index's
  // URLs and names are full of digits and dots, common bytes of the index
  // itself, which FindText's guess of a rare byte does not skip.
  bool plain_search = false;
};

// Where the block-by-block reading finds the pattern: the start of the first
// block that holds a whole occurrence, and the file offset of the first such
// occurrence in it.
struct BlockMatch {
  std::int64_t block_start = 0;
  std::int64_t offset = 0;
  // The file's bytes from the occurrence on, as far as they were read into
  // the window (they stay there until the window is used again); ended when
  // the file ends right after them.
  const char* bytes = nullptr;
  std::size_t available = 0;
  bool ended = false;
};

enum class ScanResult { kFound, kNotFound, kReadFailed };

// Gives the result of reading file from its current position (offset 0) in
// the blocks of scan and searching each with FindInBlock, without reading it
// block by block: the file is read sequentially into window (any size larger
// than the pattern) and searched with one pass. An empty pattern is never
// found, so the whole file is read. kReadFailed when a read fails before an
// occurrence is found in the bytes that arrived.
ScanResult ScanBlocks(FileHandle& file, std::string_view pattern, const BlockScan& scan,
                      char* window, std::size_t window_size, BlockMatch* match);

class CacheIndex {
 public:
  // Reads settings.CacheDir at every call (the index is settings.CacheDir +
  // "\fat.db").
  CacheIndex(DosFileSystem& fs, const Settings& settings) : fs_(fs), settings_(settings) {}

  // The cache file that holds url (its first 255 characters are used), else
  // url itself when it is already a cache file name ("M0...") or a "file://"
  // URL, else "MISSING.GIF". Never fails. Sets ImageLinkLine to url in a
  // 45-column field followed by the result (only the field when the index
  // cannot be opened). *found (if given) tells whether the index gave the
  // name.
  //
  // From a hash-file index the name (at most 13 characters) is that of the
  // live record whose URL is url exactly, else of the live record whose URL
  // holds url first in the file. Any other index is scanned as bytes: the
  // name nearest before url's first occurrence.
  ShortString CacheFileForUrl(std::string_view url, bool* found = nullptr);
  // The same, trying first the record whose URL is absolute exactly (the
  // value url resolved against its page's URL) when the index reads as
  // records; ImageLinkLine shows url all the same.
  ShortString CacheFileForUrl(std::string_view url, std::string_view absolute,
                              bool* found = nullptr);

  // The URL the index records for the cache file name (with or without a
  // directory; its case is ignored), else name unchanged. Never fails; no
  // side effects. *found (if given) tells whether the index gave the URL.
  ShortString UrlForCacheFile(std::string_view name, bool* found = nullptr);

  // The index's records as last read: read again when the file has changed
  // since (or that cannot be told), kept otherwise; of format kUnreadable
  // when a read failed, null when the index cannot be opened. While a
  // RecordsHold lives the file is not looked at again.
  std::shared_ptr<const IndexRecords> Records();

  // Keeps the index's records as first read for as long as it lives, so that
  // a rebuild run, a listing or a burst of lookups reads the index once and
  // answers every lookup from memory.
  class RecordsHold {
   public:
    explicit RecordsHold(CacheIndex& index) : index_(index) { ++index_.holds_; }
    ~RecordsHold() {
      if (--index_.holds_ == 0) index_.held_ = false;
    }
    RecordsHold(const RecordsHold&) = delete;
    RecordsHold& operator=(const RecordsHold&) = delete;

   private:
    CacheIndex& index_;
  };

  // The pending line of the image links list; the cache file copy completes
  // it with a status and lists it.
  ShortString ImageLinkLine;

 private:
  static constexpr std::size_t kBlockSize = 4096;
  static constexpr std::size_t kWindowSize = 64 * 1024;

  // The block of the index that holds a lookup's text, as read into block_
  // (a NUL after its bytes).
  struct Located {
    std::int64_t block_start = 0;
    std::size_t count = 0;     // bytes in the block
    std::size_t position = 0;  // FindInBlock's result within the block
  };

  // The byte scans of an index that is not a hash file, over the open file.
  bool ScanForName(FileHandle& file, const ShortString& text, ShortString* result);
  bool ScanForUrl(FileHandle& file, const ShortString& wanted, ShortString* url);
  // Finds the first block of the open index that holds text, reading blocks
  // that overlap by overlap bytes and searching them with memmem when
  // plain_search (else FindText), and reads it into block_. False on a miss
  // or any failure.
  bool LocateBlock(FileHandle& file, std::string_view text, std::size_t overlap, bool plain_search,
                   Located* at);
  // Reads up to one block from start into block_; false when that fails.
  bool ReadBlockAt(FileHandle& file, std::int64_t start, std::size_t* count);
  std::string IndexPath() const;

  DosFileSystem& fs_;
  const Settings& settings_;
  // Read buffers, sized on first use and kept: the index is scanned through
  // window_, and the block around a match is read again into block_.
  std::vector<char> window_;
  std::vector<char> block_;
  // The records last read, the file they were read from and its identity
  // then (known_ false when it could not be told).
  std::shared_ptr<const IndexRecords> records_;
  std::string records_path_;
  ShortString records_dir_;  // the CacheDir of records_path_
  FileIdentity identity_;
  bool known_ = false;
  int holds_ = 0;
  bool held_ = false;  // records_ were taken while a hold lives
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_CACHE_INDEX_H_
