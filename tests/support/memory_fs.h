// An in-memory DosFileSystem that records what was touched and fails chosen
// calls. Paths are matched without regard to ASCII case, with '\' and '/'
// alike, as the host file system's resolver matches them. Safe to use from
// several threads at once (a listing's readers open and read files while the
// test thread lists); the test set-up and the records are for the test thread
// while nothing else runs.
#ifndef OVELIN_TESTS_SUPPORT_MEMORY_FS_H_
#define OVELIN_TESTS_SUPPORT_MEMORY_FS_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"

namespace ovelin::testing {

class MemoryDosFileSystem : public DosFileSystem {
 public:
  struct File {
    std::string path;  // as first written (its case is kept for listings)
    std::shared_ptr<std::string> data = std::make_shared<std::string>();
    DosDateTime time;
    std::uint8_t attributes = 0;
  };

  // Test set-up.
  void AddFile(std::string_view path, std::string_view contents, DosDateTime time = {});
  void AddDirectory(std::string_view path);
  // The contents of a file, nullopt when there is none.
  std::optional<std::string> Contents(std::string_view path) const;
  File* Find(std::string_view path);

  // DosFileSystem.
  bool FileExists(std::string_view path) override;
  Status FileSize(std::string_view path, std::int64_t* size) override;
  Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status Remove(std::string_view path) override;
  Status Rename(std::string_view from, std::string_view to) override;
  std::unique_ptr<DirSearch> FindFiles(std::string_view pattern, std::uint8_t mask) override;
  std::optional<std::string> HostPath(std::string_view path) override;

  // Failure switches. Paths are compared as keys (case and slashes folded).
  std::set<std::string> fail_open;    // OpenRead fails
  // CreateTruncate / CreateNew fail, and so does a Rename onto the path: no
  // file of that name can come to be, written in place or through a new file.
  std::set<std::string> fail_create;
  std::set<std::string> fail_seek;    // Seek fails on files opened from here
  // A read of a file opened from one of these paths fails once this many
  // bytes have been read from it.
  std::map<std::string, std::int64_t> fail_read_after;
  // Total bytes the disk can still take; writes beyond it are short.
  std::optional<std::int64_t> free_space;
  bool fail_rename = false;

  // Records.
  std::vector<std::string> opened;   // OpenRead calls, as given
  std::vector<std::string> created;  // CreateTruncate / CreateNew calls, as given
  int open_handles = 0;              // handles currently open

  static std::string Key(std::string_view path);

 private:
  friend class MemoryFileHandle;
  // Held by every call and every handle's call; recursive, since calls call
  // each other.
  // A file system given a new value keeps a lock of its own.
  struct OwnMutex : std::recursive_mutex {
    OwnMutex() = default;
    OwnMutex(const OwnMutex&) : std::recursive_mutex() {}
    OwnMutex& operator=(const OwnMutex&) { return *this; }
  };
  OwnMutex mutex_;
  std::map<std::string, File> files_;
  std::set<std::string> directories_;
  // When each file's contents last changed, counted in changes to any file.
  std::map<const std::string*, std::uint64_t> writes_;
  std::uint64_t generation_ = 0;
};

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_SUPPORT_MEMORY_FS_H_
