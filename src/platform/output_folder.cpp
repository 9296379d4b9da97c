/*
 * Writes an export into one host folder held open by a descriptor, making the files and subfolders
 * below it without following links on the way. OutputFolder keeps that root descriptor and a cache
 * of subfolder descriptors keyed by their relative folder path; CreateFile and RemoveFile go
 * through OpenParent, which walks each component with OpenSubfolder and caches the folder it ends
 * in. CreateFile hands out a HostOutputFile that buffers writes in memory and tracks the file's
 * length itself. Every failure becomes a Status through WriteError, with the path ahead of the
 * host's message. CanonicalHostPath and IsSameOrInside compare host paths as text once whatever
 * exists of them is resolved.
 */
#include "platform/output_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

namespace ovelin {
namespace {

using Code = Status::Code;

// Open folders kept by one OutputFolder; far below the usual limit of 1024
// descriptors a process may hold.
constexpr std::size_t kCachedFolders = 256;

// The export's errors name what was being written, so the host's text follows
// the path rather than standing alone.
Status WriteError(int error, std::string_view what) {
  // Any errno not listed stays kIoError; ENOTDIR counts as not found and ELOOP as denied, so a
  // refused link reads as denied access, e.g. "a/b.htm: No such file or directory" for ENOENT.
  Code code = Code::kIoError;
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      code = Code::kNotFound;
      break;
    case EEXIST:
      code = Code::kExists;
      break;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EROFS:
      code = Code::kAccessDenied;
      break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      code = Code::kNoSpace;
      break;
    case ENAMETOOLONG:
      code = Code::kInvalidArgument;
      break;
    default:
      break;
  }
  return Status::Error(code, std::string(what) + ": " + std::generic_category().message(error));
}

bool IsPlainName(std::string_view name) {
  // The view is built with length 2 so that the NUL byte is searched for too; a name holding '/'
  // or NUL, empty, "." or ".." is refused.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  // -1 means no descriptor is held; release hands ownership out and leaves -1, so the destructor
  // then closes nothing.
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// Opens the folder name in parent, making it when missing; never through a
// link. O_NOFOLLOW makes a link at name fail with ELOOP (or ENOTDIR with
// O_DIRECTORY on some kernels), which both refuse.
int OpenSubfolder(int parent, const std::string& name, std::string_view relative, Status* status) {
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    // EEXIST is accepted because the name may have appeared between the open and the mkdirat; the
    // second open then decides.
    if (mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
      *status = WriteError(errno, relative);
      return -1;
    }
    fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (fd < 0) {
    // ENOTDIR, from a link or a non-folder in the way, is reported as ELOOP so it maps to
    // kAccessDenied rather than kNotFound.
    const int error = errno == ENOTDIR ? ELOOP : errno;
    *status = WriteError(error, relative);
  }
  return fd;
}

class HostOutputFile : public OutputFile {
 public:
  HostOutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buffer_.reserve(kBufferSize);
  }
  ~HostOutputFile() override {
    if (fd_ >= 0) Close();
  }

  Status Write(std::string_view bytes) override {
    // Buffered bytes are flushed first when the new ones would overflow; a chunk of at least
    // kBufferSize then bypasses the buffer. With 200 KiB held, a 100 KiB write flushes the 200 KiB
    // and buffers the 100 KiB; a 300 KiB write goes straight to the descriptor.
    if (buffer_.size() + bytes.size() > kBufferSize) {
      Status status = Flush();
      if (!status.ok()) return status;
      if (bytes.size() >= kBufferSize) return WriteThrough(bytes);
    }
    buffer_.append(bytes);
    return Status::Ok();
  }

  Status SetTime(std::int64_t unix_seconds) override {
    // Flushing first keeps a later flush of held bytes from changing the modification time just
    // set.
    Status status = Flush();
    if (!status.ok()) return status;
    const timespec times[2] = {{static_cast<time_t>(unix_seconds), 0},
                               {static_cast<time_t>(unix_seconds), 0}};
    if (futimens(fd_, times) != 0) return WriteError(errno, name_);
    return Status::Ok();
  }

  std::int64_t Position() const override {
    // Counts the buffered bytes not yet written, so it is the file's length as the caller has
    // built it.
    return flushed_ + static_cast<std::int64_t>(buffer_.size());
  }

  Status Truncate(std::int64_t size) override {
    // At or past the flushed point only the buffer changes, growing with zero bytes: flushed 100
    // and 50 buffered, Truncate(120) keeps 20 buffered bytes and Truncate(160) appends 10 zeros.
    // Below it the buffer is dropped, the file cut and the offset moved back so the next write
    // lands at size.
    if (size >= flushed_) {
      buffer_.resize(static_cast<std::size_t>(size - flushed_));
      return Status::Ok();
    }
    buffer_.clear();
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
        lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
      return WriteError(errno, name_);
    }
    flushed_ = size;
    return Status::Ok();
  }

  Status Close() override {
    if (fd_ < 0) return Status::Ok();
    Status status = Flush();
    // A close error is reported only when the flush succeeded; fd_ becomes -1 either way so the
    // destructor does not close again.
    if (close(fd_) != 0 && status.ok()) status = WriteError(errno, name_);
    fd_ = -1;
    return status;
  }

 private:
  static constexpr std::size_t kBufferSize = 256 * 1024;

  Status Flush() {
    Status status = WriteThrough(buffer_);
    buffer_.clear();
    return status;
  }

  Status WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return WriteError(errno, name_);
      }
      // A write of nothing for a non-empty request is taken as a full disk, so the loop cannot
      // spin forever.
      if (written == 0) return WriteError(ENOSPC, name_);
      bytes.remove_prefix(static_cast<std::size_t>(written));
      // Advancing per partial write keeps Position true after a later failure.
      flushed_ += written;
    }
    return Status::Ok();
  }

  int fd_;
  std::string name_;
  std::string buffer_;
  std::int64_t flushed_ = 0;
};

}  // namespace

OutputFolder::~OutputFolder() {
  CloseFolders();
  if (fd_ >= 0) close(fd_);
}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), folders_(std::move(other.folders_)) {
  // The moved-from map is cleared because its state after a move is unspecified; its destructor
  // must close nothing.
  other.folders_.clear();
}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
  if (this != &other) {
    CloseFolders();
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    folders_ = std::move(other.folders_);
    other.folders_.clear();
  }
  return *this;
}

Status OutputFolder::Open(std::string_view path, bool create, OutputFolder* folder) {
  const std::string host(path);
  if (host.empty() || host.front() != '/') {
    return Status::Error(Code::kInvalidArgument, host + ": not an absolute path");
  }
  if (create) {
    // The user names the folder, so its own path may pass through links;
    // only what the export makes below it is held to the stricter rule.
    for (std::size_t slash = host.find('/', 1);; slash = host.find('/', slash + 1)) {
      const std::string prefix = host.substr(0, slash);
      if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return WriteError(errno, prefix);
      if (slash == std::string::npos) break;
    }
  }
  // No O_NOFOLLOW here: the chosen folder itself may be a link.
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WriteError(errno, host);
  *folder = OutputFolder(fd);
  return Status::Ok();
}

bool OutputFolder::IsEmpty() const {
  // A fresh descriptor is opened because closedir closes the one fdopendir took, which must not be
  // fd_; any failure reports the folder as not empty.
  const int copy = openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (copy < 0) return false;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(dir);
  return empty;
}

// Opens the folder that holds relative's last component, making the missing
// folders on the way, never through a link; *name is that last component.
// The descriptor belongs to the folder cache.
Status OutputFolder::OpenParent(std::string_view relative, int* parent, std::string* name) {
  // For "a/b/c.htm" name is "c.htm" and the folder path "a/b"; with no slash the name is the whole
  // text and the parent is fd_.
  const std::size_t last = relative.rfind('/');
  *name = std::string(relative.substr(last == std::string_view::npos ? 0 : last + 1));
  if (!IsPlainName(*name)) {
    return Status::Error(Code::kInvalidArgument, std::string(relative) + ": not a plain path");
  }
  if (last == std::string_view::npos) {
    *parent = fd_;
    return Status::Ok();
  }
  const std::string folder_path(relative.substr(0, last));
  if (const auto cached = folders_.find(folder_path); cached != folders_.end()) {
    *parent = cached->second;
    return Status::Ok();
  }
  // When full, every cached folder is closed at once, so a parent descriptor handed out earlier is
  // good only until the next OpenParent.
  if (folders_.size() >= kCachedFolders) CloseFolders();
  // Walking from a duplicate lets reset close each intermediate folder without closing fd_; Fd
  // closes the partial walk on any early return.
  Fd folder(dup(fd_));
  if (folder.get() < 0) return WriteError(errno, relative);
  std::string_view rest = folder_path;
  for (;;) {
    const std::size_t slash = rest.find('/');
    const std::string component(rest.substr(0, slash));
    if (!IsPlainName(component)) {
      return Status::Error(Code::kInvalidArgument, std::string(relative) + ": not a plain path");
    }
    Status status;
    const int next = OpenSubfolder(folder.get(), component, relative, &status);
    if (next < 0) return status;
    folder.reset(next);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  *parent = folder.release();
  folders_.emplace(folder_path, *parent);
  return Status::Ok();
}

void OutputFolder::CloseFolders() {
  for (const auto& [path, fd] : folders_) close(fd);
  folders_.clear();
}

Status OutputFolder::CreateFile(std::string_view relative, bool replace,
                                std::unique_ptr<OutputFile>* file) {
  int parent = -1;
  std::string name;
  Status status = OpenParent(relative, &parent, &name);
  if (!status.ok()) return status;
  // O_EXCL with O_NOFOLLOW fails with EEXIST on any existing name, a link included, so nothing is
  // ever written through a link.
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(parent, name.c_str(), kFlags, 0644);
  if (fd < 0 && errno == EEXIST && replace) {
    // Only a regular file is replaced; a link or a folder in the way refuses.
    struct stat st {};
    if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      return WriteError(S_ISDIR(st.st_mode) ? EISDIR : ELOOP, relative);
    }
    // Replacing unlinks and recreates rather than truncating, so another hard link to the old file
    // keeps its contents; a failed fstatat falls through to this unlink, which reports the error.
    if (unlinkat(parent, name.c_str(), 0) != 0) return WriteError(errno, relative);
    fd = openat(parent, name.c_str(), kFlags, 0644);
  }
  if (fd < 0) return WriteError(errno, relative);
  *file = std::make_unique<HostOutputFile>(fd, std::string(relative));
  return Status::Ok();
}

Status OutputFolder::RemoveFile(std::string_view relative) {
  int parent = -1;
  std::string name;
  Status status = OpenParent(relative, &parent, &name);
  if (!status.ok()) return status;
  struct stat st {};
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return WriteError(errno, relative);
  }
  // Anything but a regular file, a link included, is refused as EISDIR, which maps to
  // kAccessDenied.
  if (!S_ISREG(st.st_mode)) return WriteError(EISDIR, relative);
  if (unlinkat(parent, name.c_str(), 0) != 0) return WriteError(errno, relative);
  return Status::Ok();
}

Status OutputFolder::Rename(std::string_view from, std::string_view to, bool replace) {
  const std::string source(from);
  const std::string target(to);
  if (!IsPlainName(source) || !IsPlainName(target)) {
    return Status::Error(Code::kInvalidArgument, target + ": not a plain name");
  }
  // Both names must sit directly in the root folder; without replace an existing target fails with
  // EEXIST, giving kExists.
  const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
  if (renameat2(fd_, source.c_str(), fd_, target.c_str(), flags) != 0) {
    return WriteError(errno, target);
  }
  return Status::Ok();
}

bool OutputFolder::Exists(std::string_view name) const {
  struct stat st {};
  // AT_SYMLINK_NOFOLLOW makes a dangling link count as existing.
  return IsPlainName(name) &&
         fstatat(fd_, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Drops trailing components until realpath succeeds, then appends them back: for
// "/home/u/new/x.htm" with only "/home/u" present, the result is its real path plus "/new/x.htm".
// "." in the missing part is skipped, ".." gives an empty result, as does a relative path.
std::string CanonicalHostPath(std::string_view path) {
  if (path.empty() || path.front() != '/') return {};
  std::string existing(path);
  std::string rest;
  for (;;) {
    if (char* real = realpath(existing.c_str(), nullptr)) {
      std::string result(real);
      std::free(real);
      // Avoids a double slash when the existing part resolves to "/".
      if (!rest.empty()) result += (result == "/" ? "" : "/") + rest;
      return result;
    }
    const std::size_t slash = existing.find_last_of('/');
    if (slash == std::string::npos) return std::string(path);
    const std::string tail = existing.substr(slash + 1);
    if (tail == "..") return {};  // what it steps back from does not exist
    if (!tail.empty() && tail != ".") rest = rest.empty() ? tail : tail + "/" + rest;
    existing.resize(slash == 0 ? 1 : slash);
    // Stepping back from "/a" leaves "/", which is returned with the rest without asking realpath.
    if (existing == "/" && slash == 0) {
      return rest.empty() ? std::string("/") : "/" + rest;
    }
  }
}

bool IsSameOrInside(std::string_view path, std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (!path.starts_with(folder)) return false;
  return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

}  // namespace ovelin
