// Reads arbitrary bytes as a hash-file cache index and asks the records for
// what the lookups ask. Whatever the bytes, nothing may read outside them,
// every record must be whole, and each record must be found again by its own
// URL and name.
//
// Input: the looked-up text (length first), then the index's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_input.h"
#include "index/index_records.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ovelin::fuzz::Input input(data, size);
  const std::string_view text = input.Text();
  const std::string_view bytes = input.Rest();
  const ovelin::IndexRecords records = ovelin::IndexRecords::Parse(bytes);
  Check(records.format() != ovelin::IndexFormat::kUnreadable);
  // A record takes at least a page entry's four bytes of the file.
  Check(records.size() <= bytes.size() / 4);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ovelin::IndexRecord record = records[i];
    Check(!record.url.empty() && !record.file_name.empty());
    ovelin::IndexRecord found;
    Check(records.FindByUrl(record.url, &found) && found.url == record.url);
    Check(records.FindByFileName(record.file_name, &found) &&
          SameIgnoringCase(found.file_name, record.file_name));
    Check(records.FindUrlContaining(record.url, &found));
  }
  ovelin::IndexRecord found;
  if (records.FindByUrl(text, &found)) Check(found.url == text);
  if (records.FindUrlContaining(text, &found)) Check(found.url.find(text) != std::string_view::npos);
  records.FindByFileName(text, &found);
  return 0;
}
