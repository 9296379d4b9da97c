#include "support/sample_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace ovelin::testing {

SampleCache AddSampleCache(MemoryDosFileSystem& fs, std::string_view dir,
                           SampleCacheOptions options) {
  SampleCache cache(options);
  fs.AddDirectory(dir);
  const Status status =
      cache.Write([&](std::string_view name, std::string_view bytes, const DosDateTime& time) {
        fs.AddFile(std::string(dir) + "\\" + std::string(name), bytes, time);
        return Status::Ok();
      });
  // Adding to memory cannot fail, but building fat.db through the hash file
  // library can (no temporary file, for one).
  if (!status.ok()) ADD_FAILURE() << "the sample cache's fat.db: " << status.message();
  return cache;
}

SampleCache AddSampleRoot(MemoryDosFileSystem& fs, std::string_view windows_dir,
                          SampleCacheOptions options) {
  fs.AddDirectory(windows_dir);
  fs.AddDirectory("C:\\NETSCAPE");
  fs.AddFile(std::string(windows_dir) + "\\WIN.INI", SampleWinIni());
  fs.AddFile("C:\\NETSCAPE\\NETSCAPE.INI", SampleNetscapeIni());
  return AddSampleCache(fs, kSampleCacheDir, options);
}

}  // namespace ovelin::testing
