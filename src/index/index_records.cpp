#include "index/index_records.h"

namespace ovelin {

// Placeholder until the hash-file reader lands: every index reads as one that
// is not a hash file, so every lookup keeps scanning the bytes.
struct IndexRecords::Store {};

IndexRecords IndexRecords::Read(DosFileSystem&, std::string_view) {
  IndexRecords records;
  records.format_ = IndexFormat::kNotHashFile;
  return records;
}

IndexRecords IndexRecords::Parse(std::string_view) {
  IndexRecords records;
  records.format_ = IndexFormat::kNotHashFile;
  return records;
}

std::size_t IndexRecords::size() const { return 0; }
IndexRecord IndexRecords::operator[](std::size_t) const { return {}; }
bool IndexRecords::FindByUrl(std::string_view, IndexRecord*) const { return false; }
bool IndexRecords::FindByFileName(std::string_view, IndexRecord*) const { return false; }

}  // namespace ovelin
