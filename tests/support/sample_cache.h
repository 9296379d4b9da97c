// The generated Netscape cache (cache/sample_cache.h) laid into the in-memory
// file system, with each file's fetch time as its last-write time.
#ifndef OVELIN_TESTS_SUPPORT_SAMPLE_CACHE_H_
#define OVELIN_TESTS_SUPPORT_SAMPLE_CACHE_H_

#include <string_view>

#include "cache/sample_cache.h"
#include "support/memory_fs.h"

namespace ovelin::testing {

inline constexpr char kSampleCacheDir[] = "C:\\NETSCAPE\\CACHE";

// Writes the cache's files into dir and returns the cache, whose documents()
// tell each file's URL, name and time.
SampleCache AddSampleCache(MemoryDosFileSystem& fs, std::string_view dir = kSampleCacheDir,
                           SampleCacheOptions options = {});

// A whole sample root: WIN.INI in windows_dir, C:\NETSCAPE\NETSCAPE.INI and
// the cache in C:\NETSCAPE\CACHE.
SampleCache AddSampleRoot(MemoryDosFileSystem& fs, std::string_view windows_dir = "C:\\WINDOWS",
                          SampleCacheOptions options = {});

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_SAMPLE_CACHE_H_
