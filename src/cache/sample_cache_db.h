// Netscape keeps its cache index fat.db as a Berkeley DB 1.85 hash file. The
// sample cache writes it through that very library as the system ships it
// (libdb.so.2, Debian's libdb1-compat), loaded when first needed so that
// nothing links against it; a machine without it gets no such file.
#ifndef OVELIN_CACHE_SAMPLE_CACHE_DB_H_
#define OVELIN_CACHE_SAMPLE_CACHE_DB_H_

#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

namespace ovelin {

// One key/data pair of a hash file, as bytes.
struct HashRecord {
  std::string key;
  std::string value;
};

// How a new hash file is laid out. Zeros take the library's defaults.
struct HashFileLayout {
  // Bytes per page: 4096 unless given.
  unsigned page_size = 0;
  // The pages' byte order: little-endian (1234) unless set.
  bool big_endian = false;
  // Keys per bucket before the table grows.
  unsigned fill_factor = 0;
  // Records expected: with fill_factor, sizes the table from the start.
  unsigned expected_records = 0;
};

// Whether the library can be loaded; when not, *why (if given) says why.
bool HashFileLibraryAvailable(std::string* why = nullptr);

// The bytes of a new hash file holding records, stored in their order (a
// later record with an earlier one's key replaces it). The file is built in
// the temporary directory and removed again.
Status MakeHashFile(std::span<const HashRecord> records, const HashFileLayout& layout,
                    std::string* bytes);

// Every record of the hash file whose bytes are given, in the library's
// order.
Status ReadHashFile(const std::string& bytes, std::vector<HashRecord>* records);

}  // namespace ovelin

#endif  // OVELIN_CACHE_SAMPLE_CACHE_DB_H_
