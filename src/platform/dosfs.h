// The DOS file system Ovelin sees, laid over the host. Every path the logic
// builds is a DOS path ("c:\netscape\cache\M0ABC.HTM", "D:/CACHE/FAT.DB") or a
// host path beginning with '/'. HostDosFileSystem resolves them inside a root
// laid out like a Wine prefix; tests use MemoryDosFileSystem (platform/fake).
#ifndef OVELIN_PLATFORM_DOSFS_H_
#define OVELIN_PLATFORM_DOSFS_H_

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "platform/text.h"

namespace ovelin {

// A file's last-write time in local time, as a directory entry gives it.
struct DosDateTime {
  int year = 1980;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (the time of day left at midnight).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
DosDateTime CivilFromDays(std::int64_t days);

// The local date and time, as localtime_r gives them, of seconds since
// 1970-01-01 UTC (a file's last write); safe on any thread.
DosDateTime LocalDateTime(std::time_t time);

// Seconds since 1970-01-01 UTC of a time in this machine's local time, as
// directory entries give it (the host's summer-time rules decide).
std::int64_t LocalSecondsSince1970(const DosDateTime& local);

// Attribute bits of a directory entry and of a search mask.
enum FileAttribute : std::uint8_t {
  kAttrReadOnly = 0x01,
  kAttrHidden = 0x02,
  kAttrSystem = 0x04,
  kAttrVolume = 0x08,
  kAttrDirectory = 0x10,
  kAttrArchive = 0x20,
};

struct DirEntry {
  ShortString name;       // the bare file name as the host stores it
  std::int64_t size = 0;  // bytes
  std::uint8_t attributes = 0;
  DosDateTime time;  // last write, local time
};

// Which file an open handle reads and in what state: two equal identities
// are the same bytes, as far as the file system can tell.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// An open file. Closes itself quietly when destroyed; Close() reports errors.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to count bytes; *read is 0 at the end of the file.
  virtual Status Read(void* buffer, std::size_t count, std::size_t* read) = 0;
  // Writes up to count bytes; *written < count means the disk is full.
  virtual Status Write(const void* buffer, std::size_t count, std::size_t* written) = 0;
  virtual Status Seek(std::int64_t offset) = 0;
  virtual Status Size(std::int64_t* size) = 0;
  virtual Status Close() = 0;
  // The file's identity now; an error where the file system cannot tell one
  // (then nothing read from the file may be kept for later).
  virtual Status Identify(FileIdentity* identity) {
    (void)identity;
    return Status::Error(Status::Code::kInvalidArgument, "no file identity");
  }
};

// One name of a directory search, read but not yet looked at (see
// DirSearch::NextName).
struct DirName {
  ShortString name;  // as DirEntry::name will give it
  std::string host;  // as the host stores it, for the search's own use
  // What the folder says the entry is (a host's d_type), 0 when it does not.
  std::uint8_t kind = 0;
  // A search that looks at each name as it reads it keeps what it found here.
  std::optional<DirEntry> entry;
  std::unique_ptr<FileHandle> file;
};

// A find-first/find-next search. Next() gives the entries one by one in the
// order the file system returns them; false when there are no more (or the
// directory could not be read).
class DirSearch {
 public:
  virtual ~DirSearch() = default;
  virtual bool Next(DirEntry* entry) = 0;

  // The search in two halves, for a caller that looks at many entries on
  // several threads: NextName reads the next name in the search's order, and
  // Look looks at it as Next would, giving false where Next would skip it.
  // Look may run on other threads, while NextName and other Looks run; the
  // search must outlive them. With OpenFiles asked, Look hands over the
  // regular files it reports open. A search that cannot split looks at each
  // name in NextName.
  virtual bool NextName(DirName* name);
  virtual bool Look(DirName& name, DirEntry* entry, std::unique_ptr<FileHandle>* file);

  // Asks the search to open each regular file it reports for reading as it
  // looks at it, so that a caller that reads every file it is given (the
  // cache listing) never looks a name up twice. A search that cannot leaves
  // its files closed.
  virtual void OpenFiles() {}
  // The file of the entry Next() gave last, when the search opened it; taken
  // at most once. A file not taken is closed by the next Next().
  virtual std::unique_ptr<FileHandle> TakeFile() { return nullptr; }
};

class DosFileSystem {
 public:
  virtual ~DosFileSystem() = default;

  // True when path names an existing normal file (not a directory).
  virtual bool FileExists(std::string_view path) = 0;
  virtual Status FileSize(std::string_view path, std::int64_t* size) = 0;

  virtual Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) = 0;
  // Creates the file, or truncates it when it exists.
  virtual Status CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) = 0;
  // Creates a new file; kExists when the name is taken. Never follows a link at
  // the last component.
  virtual Status CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) = 0;
  virtual Status Remove(std::string_view path) = 0;
  // Renames from over to, replacing to at once (never a half-written to).
  virtual Status Rename(std::string_view from, std::string_view to) = 0;

  // Searches pattern ("dir\*.*") for the entries whose attributes fit mask:
  // normal and read-only files always; hidden and system files and
  // directories only when their bit is in mask. A name beginning with a dot is
  // hidden.
  virtual std::unique_ptr<DirSearch> FindFiles(std::string_view pattern, std::uint8_t mask) = 0;

  // The host path a DOS path resolves to, for handing files to host programs
  // (the browser stand-in); nullopt when it cannot be resolved.
  virtual std::optional<std::string> HostPath(std::string_view path) = 0;

  // True when both paths name one existing file, so that truncating one
  // would destroy the other. This default compares the host paths; a file
  // system that can tell one file reached under two names (links) should
  // say so as well.
  virtual bool SameFile(std::string_view a, std::string_view b) {
    const std::optional<std::string> host_a = HostPath(a);
    const std::optional<std::string> host_b = HostPath(b);
    return host_a && host_b && *host_a == *host_b;
  }
};

// A file that Ovelin writes: written as a new file beside the target (hidden,
// named ".ovelin-<random>.tmp") and renamed over the target by Commit(), so
// that a link at the target is replaced, never written through, and the
// target is only ever the old file or the whole new one. Discarded (the new
// file removed, the target left as it was) when it is destroyed without a
// successful Commit().
class ReplacementFile {
 public:
  ReplacementFile(DosFileSystem& fs, std::string target);
  ~ReplacementFile() { Discard(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Makes the new file; its error is the create's (an empty target is
  // kInvalidArgument).
  Status Create();
  // Writes all of count bytes; a short write is kNoSpace, "Disk full".
  Status Write(const void* buffer, std::size_t count);
  // Closes the new file and renames it over the target; on failure the
  // new file is removed.
  Status Commit();
  void Discard();

 private:
  DosFileSystem& fs_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<FileHandle> file_;
};

// Removes the files of ReplacementFile's naming (".ovelin-*.tmp") that a
// killed program left in folder (a DOS path) and that were last written
// before older_than; a file being written now is younger. Failures are
// passed over.
void RemoveStaleTemporaryFiles(DosFileSystem& fs, std::string_view folder,
                               const DosDateTime& older_than);

// Reads the whole file (for small files: profiles, list files, help pages).
Status ReadWholeFile(DosFileSystem& fs, std::string_view path, std::string* contents);
// Writes contents to path through a file beside it and a rename, so that a
// crash leaves the old file or the new one, never half of one.
Status WriteFileAtomically(DosFileSystem& fs, std::string_view path, std::string_view contents);

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_DOSFS_H_
