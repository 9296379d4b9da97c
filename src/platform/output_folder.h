// Writing under one host folder and nowhere else: the export's mirror folder
// and the folder beside a WARC file. Names come from URLs and cache files and
// are not trusted, so every file is reached from an open handle of the folder,
// one component at a time, and no link is ever followed below it: a
// component that exists as a link refuses the write instead. The host calls
// for this live here alone.
#ifndef OVELIN_PLATFORM_OUTPUT_FOLDER_H_
#define OVELIN_PLATFORM_OUTPUT_FOLDER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/status.h"

namespace ovelin {

// A file being written. Buffered; Close() flushes and reports what the
// buffered writes could not. Destroying an open file closes it quietly.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual Status Write(std::string_view bytes) = 0;
  // Sets the file's last-write time (seconds since 1970, UTC).
  virtual Status SetTime(std::int64_t unix_seconds) = 0;
  // Bytes written so far, buffered ones included.
  virtual std::int64_t Position() const = 0;
  // Cuts the file back to size bytes (at most Position()); writing goes on
  // from there.
  virtual Status Truncate(std::int64_t size) = 0;
  virtual Status Close() = 0;
};

class OutputFolder {
 public:
  ~OutputFolder();
  OutputFolder() = default;
  OutputFolder(OutputFolder&& other) noexcept;
  OutputFolder& operator=(OutputFolder&& other) noexcept;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the folder at the absolute host path path; with create, makes it
  // (and its missing parents, 0755) first. The folder itself may be reached
  // through links the user chose; below it none is followed.
  static Status Open(std::string_view path, bool create, OutputFolder* folder);

  bool is_open() const { return fd_ >= 0; }
  // True when the folder holds no entry besides "." and "..".
  bool IsEmpty() const;

  // Creates the file at relative, a '/'-separated path of plain names (none
  // empty, ".", "..", or holding a NUL), making the missing folders on the
  // way. A component that is a link, or a folder where a file is wanted,
  // gives kAccessDenied; an existing file gives kExists unless replace, which
  // removes that regular file first (never a folder, never a link's target).
  Status CreateFile(std::string_view relative, bool replace, std::unique_ptr<OutputFile>* file);

  // Removes the regular file at relative (a link or folder there refuses).
  Status RemoveFile(std::string_view relative);

  // Renames the entry from over to, both plain names in this folder; without
  // replace an existing to gives kExists and is left alone.
  Status Rename(std::string_view from, std::string_view to, bool replace);
  // True when a plain name of this folder exists (of any kind, links too).
  bool Exists(std::string_view name) const;

 private:
  explicit OutputFolder(int fd) : fd_(fd) {}
  // The folder holding relative's last component (made when missing) as a
  // descriptor of the folder cache, and that component.
  Status OpenParent(std::string_view relative, int* parent, std::string* name);
  void CloseFolders();

  int fd_ = -1;
  // Folders below this one already opened, by their relative path: a mirror
  // writes thousands of files into each, and walking the path again for each
  // file would cost more than the write. Bounded; emptied when full.
  std::unordered_map<std::string, int> folders_;
};

// The absolute, link-free form of a host path whose last components may not
// exist yet: the existing part resolved by the host, the rest appended.
// Empty for a relative path, or one whose ".." follows a missing folder.
std::string CanonicalHostPath(std::string_view path);

// True when path (canonical) is folder (canonical) or lies below it.
bool IsSameOrInside(std::string_view path, std::string_view folder);

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_OUTPUT_FOLDER_H_
