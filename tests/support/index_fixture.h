// Records of Netscape's cache index as the browser writes them, for building
// real hash-file indexes through the library in tests and benchmarks.
#ifndef OVELIN_TESTS_SUPPORT_INDEX_FIXTURE_H_
#define OVELIN_TESTS_SUPPORT_INDEX_FIXTURE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cache/sample_cache_db.h"

namespace ovelin::testing {

struct IndexDocument {
  std::string url;
  std::string name;
  std::string mime = "image/gif";
  std::uint32_t content_length = 0;
  std::uint32_t last_modified = 0;
  std::uint32_t last_visited = 0;
  std::uint32_t expires = 0;
  std::uint32_t version = 3;
};

// The key: sizes, the URL and its NUL, no post data.
std::string IndexKey(std::string_view url);
// The value of a record of the given version, laid out as version 3's.
std::string IndexValue(const IndexDocument& document);
HashRecord IndexHashRecord(const IndexDocument& document);

// The hash file of documents (in their order), with the browser's
// bookkeeping records around them; empty when the library is missing.
std::string IndexFile(const std::vector<IndexDocument>& documents, HashFileLayout layout = {});

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_INDEX_FIXTURE_H_
