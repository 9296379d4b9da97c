/*
 * Builds Netscape cache-index hash files for tests. IndexKey and IndexValue pass a document's
 * fields to the cache library's record encoders, and IndexHashRecord pairs the two results.
 * IndexFile puts the document records between two bookkeeping records, a cache-name record first
 * and a document-count record last, and hands them all to MakeHashFile.
 */
#include "support/index_fixture.h"

#include "cache/sample_cache.h"

namespace ovelin::testing {

std::string IndexKey(std::string_view url) { return IndexRecordKey(url); }

std::string IndexValue(const IndexDocument& document) {
  return IndexRecordValue({.url = document.url,
                           .name = document.name,
                           .mime = document.mime,
                           .content_length = document.content_length,
                           .last_modified = document.last_modified,
                           .last_visited = document.last_visited,
                           .expires = document.expires,
                           .version = document.version});
}

HashRecord IndexHashRecord(const IndexDocument& document) {
  return {IndexKey(document.url), IndexValue(document)};
}

std::string IndexFile(const std::vector<IndexDocument>& documents, HashFileLayout layout) {
  std::vector<HashRecord> records;
  // The '\0' is appended as a separate char so the stored value ends in a NUL byte, which the
  // literal alone would not carry into the std::string.
  records.push_back(
      {"INT_ExternalCacheNameString", std::string("Netscape Internal Disk Cache") + '\0'});
  for (const IndexDocument& document : documents) records.push_back(IndexHashRecord(document));
  const auto number = static_cast<std::uint32_t>(documents.size());
  std::string count;
  // Encodes the count as four little-endian bytes: 258 documents give 0x02, 0x01, 0x00, 0x00.
  for (int i = 0; i < 4; ++i) count += static_cast<char>((number >> (8 * i)) & 0xFF);
  records.push_back({"INT_DiskCacheNumber", count});
  std::string bytes;
  // Any failure while building the file gives an empty string rather than a partial one, so
  // callers test for emptiness.
  if (!MakeHashFile(records, layout, &bytes).ok()) bytes.clear();
  return bytes;
}

}  // namespace ovelin::testing

// The library keeps the buffers in which it joins a big key or value after
// the database is closed; that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdb.so.2\n"; }
