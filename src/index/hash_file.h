// The key/data pairs of a Berkeley DB 1.85 hash file, read by hand from its
// bytes in the order the library's sequential read gives them. Every offset
// the file holds is checked before it is used, and no page is read twice, so
// a damaged or hostile file costs at most one pass over its pages.
#ifndef OVELIN_INDEX_HASH_FILE_H_
#define OVELIN_INDEX_HASH_FILE_H_

#include <cstdint>
#include <string_view>

namespace ovelin {

// One pair as the reader met it. The views live until the sink returns.
struct HashPair {
  std::string_view key;
  std::string_view value;
  // Where the key starts in the file (its first piece, for a pair spread
  // over several pages), and where the value starts when in_file.
  std::uint64_t key_offset = 0;
  std::uint64_t value_offset = 0;
  // Key and value are views into the file's bytes, at the offsets above;
  // otherwise their pieces were joined elsewhere.
  bool in_file = true;
};

class HashPairSink {
 public:
  virtual ~HashPairSink() = default;
  virtual void Pair(const HashPair& pair) = 0;
};

// Hands every live pair of the hash file in file to sink, in sequential-read
// order. False, with nothing handed on, when file does not begin with the
// header of a hash file. A pair or a chain of pages that does not read is
// left out; the rest are still handed on.
bool ReadHashFilePairs(std::string_view file, HashPairSink* sink);

}  // namespace ovelin

#endif  // OVELIN_INDEX_HASH_FILE_H_
