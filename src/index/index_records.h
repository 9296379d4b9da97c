// The live records of Netscape's cache index fat.db, read as the Berkeley DB
// 1.85 hash file it is, in the order a sequential read of the database gives
// them. Nothing here knows of a window: the lookups, the listing, the rebuild,
// the export and ovelin-cli all read the index through this.
#ifndef OVELIN_INDEX_INDEX_RECORDS_H_
#define OVELIN_INDEX_INDEX_RECORDS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/status.h"

namespace ovelin {

// One cached document as the index records it. Times are seconds since
// 1970-01-01 UTC as the browser stored them; 0 means the record has none.
// The views point into the IndexRecords that handed the record out and live
// as long as it does.
struct IndexRecord {
  std::string_view url;        // as the browser requested it, without its NUL
  std::string_view file_name;  // the bare cache file name ("M0ABC123.HTM")
  std::string_view mime_type;  // empty when the record has none
  std::uint32_t content_length = 0;
  std::int64_t last_modified = 0;
  std::int64_t last_visited = 0;
  std::int64_t expires = 0;
  std::uint32_t version = 0;
};

// What reading an index found.
enum class IndexFormat {
  kHashFile,     // a DB 1.85 hash file: the records are its live records
  kNotHashFile,  // no such header: the lookups fall back to scanning the bytes
  kUnreadable,   // missing, or a read failed
};

// The live records of one fat.db, read whole once and kept.
class IndexRecords {
 public:
  // Reads the index at path (a DOS or host path of fs). A record that does
  // not parse is skipped; the rest are kept. Never throws; a hostile file gets
  // no read outside it and no allocation beyond a bound tied to its size.
  static IndexRecords Read(DosFileSystem& fs, std::string_view path);
  // The same over a file already open, read from its start.
  static IndexRecords Read(FileHandle& file);
  // The same over bytes already in memory (tests, fuzzing).
  static IndexRecords Parse(std::string_view bytes);

  IndexFormat format() const { return format_; }
  // The records in sequential-read order.
  std::size_t size() const;
  IndexRecord operator[](std::size_t i) const;

  // The record whose URL equals url exactly; nullptr-like: returns false when
  // there is none.
  bool FindByUrl(std::string_view url, IndexRecord* record) const;
  // The record whose cache file name equals name, ASCII case ignored.
  bool FindByFileName(std::string_view name, IndexRecord* record) const;
  // The record whose URL holds text at the smallest offset in the file: the
  // first occurrence of text that a scan of the file's bytes would meet if
  // it looked only inside the URLs of live records. False when none holds it
  // or text is empty. record may be null for FindBy* as well.
  bool FindUrlContaining(std::string_view text, IndexRecord* record) const;

 private:
  static IndexRecords FromBytes(std::string bytes);

  IndexFormat format_ = IndexFormat::kUnreadable;
  // Filled by the reader; its layout is the reader's own.
  struct Store;
  std::shared_ptr<const Store> store_;
};

}  // namespace ovelin

#endif  // OVELIN_INDEX_INDEX_RECORDS_H_
