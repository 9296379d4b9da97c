// Lookups through Netscape's cache index fat.db: which cache file holds a URL,
// and which URL a cache file holds. The index is never parsed: its raw bytes
// are scanned in 4096-byte blocks for the known text, and the nearest name or
// URL beside the match is taken.
#ifndef OVELIN_CACHE_CACHE_INDEX_H_
#define OVELIN_CACHE_CACHE_INDEX_H_

#include <cstdint>
#include <string_view>

#include "app/settings.h"
#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// The 1-based position of the first byte of the first occurrence of pattern
// that lies wholly within the first count bytes of block; 0 when there is
// none, when pattern is empty or when count is smaller than pattern. Byte for
// byte, case matters.
std::int16_t FindInBlock(const char* block, std::uint16_t count, std::string_view pattern);

class CacheIndex {
 public:
  // Reads settings.CacheDir at every call (the index is settings.CacheDir +
  // "\fat.db").
  CacheIndex(DosFileSystem& fs, const Settings& settings) : fs_(fs), settings_(settings) {}

  // The cache file that holds url (its first 255 characters are used): the
  // name found in the index (at most 13 characters), else url itself when it
  // is already a cache file name ("M0...") or a "file://" URL, else
  // "MISSING.GIF". Never fails. Sets ImageLinkLine to url in a 45-column field
  // followed by the result (only the field when the index cannot be opened).
  ShortString CacheFileForUrl(std::string_view url);

  // The URL the index records for the cache file name (with or without a
  // directory), else name unchanged. Never fails; no side effects.
  ShortString UrlForCacheFile(std::string_view name);

  // The pending line of the image links list; the cache file copy completes
  // it with a status and lists it.
  ShortString ImageLinkLine;

 private:
  DosFileSystem& fs_;
  const Settings& settings_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_CACHE_INDEX_H_
