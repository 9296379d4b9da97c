// Runs CacheFileForUrl and UrlForCacheFile over arbitrary index bytes and
// compares each answer with a plain reading of the index in 4096-byte
// blocks, one block after another, as the lookups are defined; the lookups
// themselves read it in large windows. AddressSanitizer watches every byte
// they touch.
//
// Input: a byte and a word for how the index reads, a byte and a word for
// the size of the filler put before the index and a byte to fill with
// (one_file_fs.h), the looked-up text (length first), then the index's own
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cache/cache_index.h"
#include "index/hash_file.h"
#include "one_file_fs.h"

namespace {

using ovelin::ShortString;
using ovelin::fuzz::FileBytes;
using ovelin::fuzz::FileRules;

constexpr std::size_t kBlock = 4096;
constexpr std::size_t kReach = 200;

struct Index {
  std::string_view bytes;
  FileRules rules;
};

// The block that holds text first, read blocks overlapping by overlap bytes
// until one holds it or one is short; false on a miss or a failed read.
bool LocateBlock(const Index& index, std::string_view text, std::size_t overlap,
                 std::size_t* block_start, std::string_view* block, std::size_t* position) {
  std::size_t start = 0;
  for (;;) {
    bool failed = false;
    const std::string_view read = FileBytes(index.bytes, index.rules, start, kBlock, &failed);
    if (failed) return false;
    if (text.size() < read.size()) {
      const std::size_t at = read.find(text);
      if (!text.empty() && at != std::string_view::npos) {
        *block_start = start;
        *block = read;
        *position = at + 1;
        return true;
      }
    }
    if (read.size() != kBlock) return false;
    start += read.size() - overlap;
  }
}

// The text from at up to the first NUL or the end of block.
std::string_view TextAt(std::string_view block, std::size_t at) {
  const std::string_view rest = block.substr(at);
  return rest.substr(0, rest.find('\0'));
}

ShortString ExpectedCacheFile(const Index& index, std::string_view url, ShortString* line) {
  const ShortString text(url.substr(0, url.find('\0')));
  ShortString result = text;
  if (!(text.At(1) == 'M' && text.At(2) == '0') && !ovelin::HasScheme(text, "file://")) {
    result = "MISSING.GIF";
  }
  *line = text.Copy(1, 45);
  while (line->size() < 45) *line += ' ';
  if (index.rules.open_fails) return result;

  std::size_t start = 0;
  std::string_view block;
  std::size_t position = 0;
  if (LocateBlock(index, text, 40, &start, &block, &position)) {
    bool failed = false;
    // The first block is kept as read; any later one, even the short last
    // one, is read again from 200 bytes earlier.
    if (position < kReach && start > 0) {
      block = FileBytes(index.bytes, index.rules, start - kReach, kBlock, &failed);
      position += kReach;
    }
    if (!failed) {
      const std::string terminated = std::string(block) + '\0';
      for (std::size_t i = std::min(position, block.size()); i >= 1; --i) {
        if (terminated[i] == 'M' && terminated[i + 1] == '0') {
          result = TextAt(block, i).substr(0, 13);
          break;
        }
      }
    }
  }
  *line += result;
  return result;
}

ShortString ExpectedUrl(const Index& index, std::string_view name) {
  const ShortString result(name);
  const std::size_t cut = result.view().find_last_of("\\:");
  const ShortString wanted = ovelin::UpperCase(
      cut == std::string_view::npos ? result.view() : result.view().substr(cut + 1));
  if (!(wanted.At(1) == 'M' && wanted.At(2) == '0') || index.rules.open_fails) return result;

  std::size_t start = 0;
  std::string_view block;
  std::size_t position = 0;
  if (!LocateBlock(index, wanted, 15, &start, &block, &position)) return result;
  bool failed = false;
  if (block.size() == kBlock && position > kBlock - kReach) {
    block = FileBytes(index.bytes, index.rules, start + kReach, kBlock, &failed);
    position -= kReach;
  }
  if (failed) return result;
  for (std::size_t i = position; i + 4 < block.size(); ++i) {
    if (block[i] == 'h' && block[i + 1] == 't' && block[i + 4] == ':') return TextAt(block, i);
  }
  return result;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ovelin::fuzz::Input input(data, size);
  const std::uint8_t how = input.Byte();
  const std::uint16_t bad = input.Word();
  const std::size_t filler = ovelin::fuzz::FillerSize(input, kBlock);
  const char filler_byte = static_cast<char>(input.Byte());
  const std::string_view text = input.Text();
  const std::string bytes = std::string(filler, filler_byte) + std::string(input.Rest());

  const Index index{bytes, ovelin::fuzz::MakeRules(how, bad, bytes.size())};
  ovelin::fuzz::OneFileSystem fs("C:\\CACHE\\fat.db", bytes, index.rules);
  ovelin::Settings settings;
  settings.CacheDir = "C:\\CACHE";
  ovelin::CacheIndex lookups(fs, settings);

  // An index with the header of a hash file is answered from its records
  // (index_records_fuzz); the lookups only have to survive it here.
  const bool scanned = !ovelin::HasHashFileHeader(bytes);
  // Twice each: the lookups keep their buffers from one call to the next.
  for (int round = 0; round < 2 && !scanned; ++round) {
    lookups.CacheFileForUrl(text);
    lookups.UrlForCacheFile(text);
  }
  for (int round = 0; round < 2 && scanned; ++round) {
    ShortString line;
    const ShortString name = lookups.CacheFileForUrl(text);
    Check(name == ExpectedCacheFile(index, text, &line).view());
    Check(lookups.ImageLinkLine == line.view());
    Check(lookups.UrlForCacheFile(text) == ExpectedUrl(index, text).view());
  }
  return 0;
}
