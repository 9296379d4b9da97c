#include "support/index_fixture.h"

namespace ovelin::testing {

namespace {

void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutString(std::string& out, std::string_view text) {
  if (text.empty()) {
    Put32(out, 0);
    return;
  }
  Put32(out, static_cast<std::uint32_t>(text.size() + 1));
  out += text;
  out += '\0';
}

}  // namespace

std::string IndexKey(std::string_view url) {
  std::string key;
  Put32(key, static_cast<std::uint32_t>(url.size() + 13));
  Put32(key, static_cast<std::uint32_t>(url.size() + 1));
  key += url;
  key += '\0';
  Put32(key, 0);
  return key;
}

std::string IndexValue(const IndexDocument& document) {
  std::string value;
  Put32(value, 0);
  Put32(value, document.version);
  Put32(value, document.last_modified);
  Put32(value, document.last_visited);
  Put32(value, document.expires);
  Put32(value, document.content_length);
  value += '\0';
  Put32(value, 0);
  Put32(value, static_cast<std::uint32_t>(document.name.size() + 1));
  value += document.name;
  value += '\0';
  Put32(value, 0);
  PutString(value, "");
  PutString(value, "");
  Put32(value, 0);
  PutString(value, "");
  PutString(value, document.mime);
  PutString(value, "");
  PutString(value, "");
  value += '\0';
  Put32(value, document.content_length);
  while (value.size() % 4 != 0) value += '\0';
  const auto size = static_cast<std::uint32_t>(value.size());
  for (int i = 0; i < 4; ++i) value[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return value;
}

HashRecord IndexHashRecord(const IndexDocument& document) {
  return {IndexKey(document.url), IndexValue(document)};
}

std::string IndexFile(const std::vector<IndexDocument>& documents, HashFileLayout layout) {
  std::vector<HashRecord> records;
  records.push_back(
      {"INT_ExternalCacheNameString", std::string("Netscape Internal Disk Cache") + '\0'});
  for (const IndexDocument& document : documents) records.push_back(IndexHashRecord(document));
  std::string count;
  Put32(count, static_cast<std::uint32_t>(documents.size()));
  records.push_back({"INT_DiskCacheNumber", count});
  std::string bytes;
  if (!MakeHashFile(records, layout, &bytes).ok()) bytes.clear();
  return bytes;
}

}  // namespace ovelin::testing

// The library keeps the buffers in which it joins a big key or value after
// the database is closed; that is its leak, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdb.so.2\n"; }
