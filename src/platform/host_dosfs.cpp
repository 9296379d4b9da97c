#include "platform/host_dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/root.h"

namespace ovelin {
namespace {

using Code = Status::Code;

// The one place where the host's error numbers become a Status; the texts are
// the ones the user sees in a message box.
Status StatusFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return Status::Error(Code::kNotFound, "File not found");
    case EEXIST:
      return Status::Error(Code::kExists, "File exists");
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case ENOTEMPTY:
      return Status::Error(Code::kAccessDenied, "Access denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Status::Error(Code::kNoSpace, "Disk full");
    case ENAMETOOLONG:
      return Status::Error(Code::kInvalidArgument, "Invalid file name");
    case EXDEV:
      return Status::Error(Code::kIoError, "Not same device");
    default:
      return Status::Error(Code::kIoError, "I/O error: " + std::generic_category().message(error));
  }
}

Status InvalidName() { return StatusFromErrno(ENAMETOOLONG); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string Join(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

// How a host name reads as DOS text: CP1252 when it is UTF-8 that CP1252 can
// hold, else its bytes as they are, so that the name still leads back to the
// entry (FindEntry tries the bytes as given first).
std::string DosName(std::string_view host_name) {
  if (IsAscii(host_name)) return std::string(host_name);
  std::string cp1252 = Utf8ToCp1252(host_name);
  if (Cp1252ToUtf8(cp1252) == host_name) return cp1252;
  return std::string(host_name);
}

// An entry of a folder as the walk found it: its name and its own status
// (a link's, not its target's).
struct Entry {
  std::string name;
  struct stat st;
};

// The entry of dir that the DOS component name stands for; nullopt when
// there is none.
std::optional<Entry> FindEntry(const std::string& dir, std::string_view name) {
  Entry found{std::string(name), {}};
  if (lstat(Join(dir, name).c_str(), &found.st) == 0) return found;
  // Only a missing name is worth a second look; ENOTDIR, EACCES and the like
  // fail every spelling alike.
  if (errno != ENOENT || name == "." || name == "..") return std::nullopt;
  if (!IsAscii(name)) {
    found.name = Cp1252ToUtf8(name);
    if (lstat(Join(dir, found.name).c_str(), &found.st) == 0) return found;
  }
  DIR* folder = opendir(dir.c_str());
  if (folder == nullptr) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(folder)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (!EqualsIgnoreCase(candidate, name) &&
        (IsAscii(candidate) || !EqualsIgnoreCase(DosName(candidate), name))) {
      continue;
    }
    // char_traits<char> orders by unsigned byte, so the pick is the same on
    // every run and every file system.
    if (!best || candidate < std::string_view(*best)) best = std::string(candidate);
  }
  closedir(folder);
  if (!best) return std::nullopt;
  found.name = std::move(*best);
  if (lstat(Join(dir, found.name).c_str(), &found.st) != 0) return std::nullopt;
  return found;
}

bool Within(std::string_view path, std::string_view folder) {
  return path == folder || folder == "/" ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// '*' stands for any run of characters, '?' for one; letters match without
// regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

class HostFileHandle : public FileHandle {
 public:
  explicit HostFileHandle(int fd) : fd_(fd) {}
  ~HostFileHandle() override {
    if (fd_ >= 0) ::close(fd_);
  }
  HostFileHandle(const HostFileHandle&) = delete;
  HostFileHandle& operator=(const HostFileHandle&) = delete;

  Status Read(void* buffer, std::size_t count, std::size_t* read) override {
    *read = 0;
    if (fd_ < 0) return NotOpen();
    ssize_t got;
    do {
      got = ::read(fd_, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return StatusFromErrno(errno);
    *read = static_cast<std::size_t>(got);
    return Status::Ok();
  }

  Status Write(const void* buffer, std::size_t count, std::size_t* written) override {
    *written = 0;
    if (fd_ < 0) return NotOpen();
    const char* bytes = static_cast<const char*>(buffer);
    // The kernel may take part of a block; only a full disk stops the loop,
    // and then *written tells how much is on the disk.
    while (*written < count) {
      const ssize_t put = ::write(fd_, bytes + *written, count - *written);
      if (put < 0) {
        if (errno == EINTR) continue;
        return StatusFromErrno(errno);
      }
      if (put == 0) return StatusFromErrno(ENOSPC);
      *written += static_cast<std::size_t>(put);
    }
    return Status::Ok();
  }

  Status Seek(std::int64_t offset) override {
    if (fd_ < 0) return NotOpen();
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return StatusFromErrno(errno);
    return Status::Ok();
  }

  Status Size(std::int64_t* size) override {
    if (fd_ < 0) return NotOpen();
    struct stat st;
    if (::fstat(fd_, &st) != 0) return StatusFromErrno(errno);
    *size = static_cast<std::int64_t>(st.st_size);
    return Status::Ok();
  }

  Status Identify(FileIdentity* identity) override {
    if (fd_ < 0) return NotOpen();
    struct stat st;
    if (::fstat(fd_, &st) != 0) return StatusFromErrno(errno);
    *identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::int64_t>(st.st_size),
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
    return Status::Ok();
  }

  Status Close() override {
    if (fd_ < 0) return Status::Ok();
    const int result = ::close(fd_);
    fd_ = -1;
    // After EINTR the descriptor is gone on Linux; retrying could close
    // another file's.
    if (result != 0 && errno != EINTR) return StatusFromErrno(errno);
    return Status::Ok();
  }

 private:
  static Status NotOpen() { return Status::Error(Code::kIoError, "File not open"); }

  int fd_;
};

}  // namespace

// The open folders of directory searches, by the DOS text of the folder as
// the search's pattern gave it ("c:\netscape\cache\"). A listing opens its
// files from other threads while its search goes on: the folders are changed
// under an exclusive lock, and a folder is used (opened from) under a shared
// one, so that it cannot close in the middle of an open.
struct HostDosFileSystem::OpenFolders {
  // The search's latest regular files that are no links, by name: a listing
  // opens the files just found, and these need no second look at their kind.
  // Kept apart from the list of folders, so that the search notes its files
  // without holding up the opens.
  class RecentFiles {
   public:
    void Note(const std::string& name) {
      const std::lock_guard lock(mutex_);
      if (order_.size() == kRecentFiles) {
        names_.erase(order_.front());
        order_.pop_front();
      }
      if (names_.insert(name).second) order_.push_back(name);
    }
    bool Contains(const std::string& name) {
      const std::lock_guard lock(mutex_);
      return names_.contains(name);
    }

   private:
    static constexpr std::size_t kRecentFiles = 512;
    std::mutex mutex_;
    std::unordered_set<std::string> names_;
    std::deque<std::string> order_;
  };
  struct Folder {
    std::string text;
    int fd;
    std::shared_ptr<RecentFiles> recent_files;
  };
  std::shared_mutex mutex;
  std::vector<Folder> folders;

  // Descriptors are unique among open folders.
  void Leave(int fd) {
    const std::unique_lock lock(mutex);
    std::erase_if(folders, [fd](const Folder& folder) { return folder.fd == fd; });
  }
  // The open folder named exactly text; nullptr when none. Under mutex.
  const Folder* Find(std::string_view text) const {
    for (const Folder& folder : folders) {
      if (folder.text == text) return &folder;
    }
    return nullptr;
  }
};

namespace {

class HostDirSearch : public DirSearch {
 public:
  // on_close runs once, when the search closes its folder; on_regular_file
  // for each regular file reported that is no link, with its name. cache_real
  // is the cache folder's real path when the searched folder (host) lies in it.
  HostDirSearch(DIR* folder, std::string_view pattern, std::uint8_t mask,
                std::function<void()> on_close,
                std::function<void(const std::string&)> on_regular_file = {}, std::string host = {},
                std::optional<std::string> cache_real = std::nullopt)
      : folder_(folder),
        folder_fd_(folder != nullptr ? dirfd(folder) : -1),
        pattern_(pattern),
        match_all_(pattern == "*.*" || pattern == "*"),
        mask_(mask),
        on_close_(std::move(on_close)),
        on_regular_file_(std::move(on_regular_file)),
        host_(std::move(host)),
        cache_real_(std::move(cache_real)) {}
  ~HostDirSearch() override { CloseFolder(); }
  HostDirSearch(const HostDirSearch&) = delete;
  HostDirSearch& operator=(const HostDirSearch&) = delete;

  bool Next(DirEntry* entry) override {
    opened_.reset();
    DirName name;
    while (NextName(&name)) {
      if (Look(name, entry, &opened_)) return true;
    }
    CloseFolder();
    return false;
  }

  bool NextName(DirName* out) override {
    if (folder_ == nullptr || names_ended_) return false;
    // One entry at a time, so that a folder of 100,000 files starts at once.
    while (const dirent* found = readdir(folder_)) {
      const std::string_view name = found->d_name;
      if (name == "." || name == ".." || name.find('\\') != std::string_view::npos) continue;
      if (name.front() == '.' && (mask_ & kAttrHidden) == 0) continue;
      std::string dos_name = DosName(name);
      if (!match_all_ && !WildcardMatch(pattern_, dos_name)) continue;
      // A folder the search does not report needs no look at all.
      if (found->d_type == DT_DIR && (mask_ & kAttrDirectory) == 0) continue;
      out->name = dos_name;
      out->host.assign(name);
      out->kind = found->d_type;
      out->entry.reset();
      out->file.reset();
      return true;
    }
    // The folder stays open for the looks still to come; it closes with the
    // search, or at the end of Next().
    names_ended_ = true;
    return false;
  }

  bool Look(DirName& name, DirEntry* entry, std::unique_ptr<FileHandle>* file) override {
    file->reset();
    const char* host_name = name.host.c_str();
    struct stat st;
    // One status per entry; only a link takes a second, of its target. A
    // link to a file is that file; a dangling one, one that leads out of
    // the cache, or an entry gone since readdir, is skipped. A regular file
    // to be read is looked at through its open handle: the open is the
    // look-up, and the handle refuses a link or a FIFO put in its place.
    const bool open = open_files_ && name.kind == DT_REG && OpenAndStat(host_name, &st, file);
    if (!open && fstatat(folder_fd_, host_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool link = S_ISLNK(st.st_mode);
    if (link && ((cache_real_ && !LeadsInto(Join(host_, name.host), *cache_real_)) ||
                 fstatat(folder_fd_, host_name, &st, 0) != 0)) {
      return false;
    }
    std::uint8_t attributes = name.host.front() == '.' ? kAttrHidden : 0;
    if (S_ISDIR(st.st_mode)) {
      if ((mask_ & kAttrDirectory) == 0) return false;
      attributes |= kAttrDirectory;
    } else if (!S_ISREG(st.st_mode)) {
      return false;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= kAttrReadOnly;
    if (on_regular_file_ && !open && !link && S_ISREG(st.st_mode) && name.name == name.host) {
      on_regular_file_(name.host);
    }
    entry->name = name.name;
    entry->size = static_cast<std::int64_t>(st.st_size);
    entry->attributes = attributes;
    entry->time = LocalDateTime(st.st_mtim.tv_sec);
    return true;
  }

  void OpenFiles() override { open_files_ = true; }
  std::unique_ptr<FileHandle> TakeFile() override { return std::move(opened_); }

 private:
  // Opens the entry name as a regular file and reads its status from the
  // handle, kept in *file; false (and nothing kept) when it is anything else
  // by now or cannot be opened, for the status by name to judge.
  bool OpenAndStat(const char* name, struct stat* st, std::unique_ptr<FileHandle>* file) const {
    // Non-blocking and never a controlling terminal: whatever has taken the
    // name since readdir, the open cannot hang or change the session.
    const int fd =
        ::openat(folder_fd_, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return false;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
      ::close(fd);
      return false;
    }
    *file = std::make_unique<HostFileHandle>(fd);
    return true;
  }

  void CloseFolder() {
    if (folder_ == nullptr) return;
    on_close_();
    closedir(folder_);
    folder_ = nullptr;
  }

  static bool LeadsInto(const std::string& link, const std::string& folder) {
    const std::optional<std::string> target = RealPath(link);
    return target && Within(*target, folder);
  }

  DIR* folder_;
  int folder_fd_;  // read by Look on any thread; valid while folder_ is open
  bool names_ended_ = false;
  std::string pattern_;
  bool match_all_;
  std::uint8_t mask_;
  std::function<void()> on_close_;
  std::function<void(const std::string&)> on_regular_file_;
  std::string host_;
  std::optional<std::string> cache_real_;
  bool open_files_ = false;
  std::unique_ptr<FileHandle> opened_;  // the last entry's file, until taken
};

// mkdir -p: every missing folder of an absolute path.
Status MakeDirectories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return StatusFromErrno(errno);
    if (slash == std::string::npos) break;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return StatusFromErrno(errno);
  if (!S_ISDIR(st.st_mode)) return StatusFromErrno(EEXIST);
  return Status::Ok();
}

}  // namespace

// The cache folder: its identity, and its real path for judging where a link
// inside it leads.
struct HostDosFileSystem::Boundary {
  dev_t device;
  ino_t inode;
  std::string real;

  bool Is(const struct stat& st) const {
    return S_ISDIR(st.st_mode) && st.st_dev == device && st.st_ino == inode;
  }
  // True when the link at host leads to an entry inside the cache folder; a
  // dangling link or a loop leads nowhere.
  bool KeepsInside(const std::string& host) const {
    const std::optional<std::string> target = RealPath(host);
    return target && Within(*target, real);
  }
};

struct HostDosFileSystem::Resolved {
  Status status;
  std::string path;  // the host path when status is ok
  // The cache folder, when the path lies in it or below it.
  std::shared_ptr<const Boundary> cache;
};

HostDosFileSystem::HostDosFileSystem(std::string root)
    : root_(std::move(root)), open_folders_(std::make_shared<OpenFolders>()) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

void HostDosFileSystem::SetCacheFolder(std::function<std::string()> dos_path) {
  std::lock_guard lock(boundary_mutex_);
  cache_folder_ = std::move(dos_path);
  boundary_.reset();
}

std::shared_ptr<const HostDosFileSystem::Boundary> HostDosFileSystem::CacheBoundary() const {
  std::lock_guard lock(boundary_mutex_);
  const std::string text = cache_folder_ ? cache_folder_() : std::string();
  if (text.empty()) return nullptr;
  struct stat st;
  // A folder removed and made again under the same name is another folder.
  if (boundary_ && text == boundary_text_ && ::stat(boundary_->real.c_str(), &st) == 0 &&
      boundary_->Is(st)) {
    return boundary_;
  }
  boundary_.reset();
  const Resolved folder = Walk(text, false, nullptr);
  if (!folder.status.ok()) return nullptr;
  std::optional<std::string> real = RealPath(folder.path);
  if (!real || ::stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  boundary_ = std::make_shared<const Boundary>(Boundary{st.st_dev, st.st_ino, std::move(*real)});
  boundary_text_ = text;
  return boundary_;
}

std::string HostDosFileSystem::WindowsDirectory() const { return root_ + "/windows"; }

Status HostDosFileSystem::CreateRootSkeleton() {
  if (root_.empty() || root_.front() != '/') {
    return Status::Error(Code::kInvalidArgument, "No root folder");
  }
  for (const char* folder : {"", "/windows", "/drive_c", "/dosdevices"}) {
    if (Status status = MakeDirectories(root_ + folder); !status.ok()) return status;
  }
  // The URL list and the help page live beside the program; the file system
  // offers no way to make a folder, so it is made here.
  const std::string_view program = kProgramPath;
  const std::string_view program_dir = program.substr(0, program.rfind('\\'));
  if (Resolve(program_dir, false).status.ok()) return Status::Ok();
  Resolved target = Resolve(program_dir, true);
  if (!target.status.ok()) return target.status;
  if (::mkdir(target.path.c_str(), 0777) != 0 && errno != EEXIST) return StatusFromErrno(errno);
  return Status::Ok();
}

std::optional<std::string> HostDosFileSystem::DriveRoot(char letter) const {
  const char drive = AsciiLower(letter);
  const std::string link = root_ + "/dosdevices/" + drive + ":";
  struct stat st;
  if (::lstat(link.c_str(), &st) == 0) {
    // A link to a missing folder is a drive without a disk.
    std::optional<std::string> target = RealPath(link);
    if (!target || ::stat(target->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return target;
  }
  if (drive == 'c') return root_ + "/drive_c";
  if (drive == 'z') return std::string("/");
  return std::nullopt;
}

HostDosFileSystem::Resolved HostDosFileSystem::Resolve(std::string_view path,
                                                       bool for_create) const {
  return Walk(path, for_create, CacheBoundary());
}

HostDosFileSystem::Resolved HostDosFileSystem::Walk(std::string_view path, bool for_create,
                                                    std::shared_ptr<const Boundary> cache) const {
  // The kernel would stop at a NUL and so reach another file.
  if (path.find('\0') != std::string_view::npos) return {InvalidName(), {}, {}};
  std::string_view rest = path;
  std::optional<std::string> start;
  if (!rest.empty() && rest.front() == '/') {
    start = "/";
  } else if (rest.size() >= 2 && rest[1] == ':' && IsAsciiLetter(rest[0])) {
    start = DriveRoot(rest[0]);
    rest.remove_prefix(2);
  } else {
    start = DriveRoot('c');
  }
  if (!start) return {StatusFromErrno(ENOENT), {}, {}};

  std::vector<std::string_view> parts;
  for (std::size_t begin = 0; begin < rest.size();) {
    std::size_t end = begin;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    if (end > begin) parts.push_back(rest.substr(begin, end - begin));
    begin = end + 1;
  }
  if (for_create && (parts.empty() || IsSeparator(rest.back()))) return {InvalidName(), {}, {}};

  std::string host = std::move(*start);
  // Where each component's name begins in host, for stepping back over it.
  std::vector<std::size_t> steps;
  // How many steps had been taken when the walk entered the cache folder;
  // kOutside while it is not in it.
  constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
  std::size_t cache_depth = kOutside;
  struct stat st;
  // A drive may be mapped to the cache folder or into it.
  if (cache && (Within(host, cache->real) || (::stat(host.c_str(), &st) == 0 && cache->Is(st)))) {
    cache_depth = 0;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == "." || parts[i] == "..") {
      // As on a disk, they need a real folder before them; ".." then goes
      // back to the folder named before, through a link as well, and never
      // above the drive's root, so a path cannot leave its drive's folder.
      if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return {StatusFromErrno(ENOENT), {}, {}};
      }
      if (parts[i] == ".." && !steps.empty()) {
        host.resize(steps.back());
        steps.pop_back();
        if (cache_depth != kOutside && steps.size() < cache_depth) cache_depth = kOutside;
      }
      continue;
    }
    std::optional<Entry> entry = FindEntry(host, parts[i]);
    std::string next = entry ? Join(host, entry->name) : std::string();
    bool enters_cache = false;
    // A link planted in the cache that leads out of it names nothing; a new
    // file made at its name replaces the link.
    bool link_out = false;
    if (entry && cache) {
      if (!S_ISLNK(entry->st.st_mode)) {
        enters_cache = cache_depth == kOutside && cache->Is(entry->st);
      } else if (cache_depth != kOutside) {
        link_out = !cache->KeepsInside(next);
      } else {
        // A link on the way to the cache folder, or into it: the user's own
        // set-up, followed; what lies beyond it is held to the cache's bounds.
        const std::optional<std::string> target = RealPath(next);
        enters_cache = target && Within(*target, cache->real);
      }
    }
    if (!entry || link_out) {
      if (!for_create || !last) return {StatusFromErrno(ENOENT), {}, {}};
      if (!entry) next = Join(host, Cp1252ToUtf8(parts[i]));
    }
    steps.push_back(host.size());
    host = std::move(next);
    if (enters_cache) cache_depth = steps.size();
  }
  if (cache_depth == kOutside) cache.reset();
  return {Status::Ok(), std::move(host), std::move(cache)};
}

std::optional<ShortString> HostDosFileSystem::DosPathFor(std::string_view host_path) const {
  if (host_path.empty() || host_path.front() != '/' ||
      host_path.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string given(host_path);
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  // The folder's links are followed; the last name stays as it is, so that a
  // link there (one planted in a cache) is not taken for the file it leads
  // to. A file the save dialog names may not exist yet; its folder does.
  std::string real = given;
  const std::size_t slash = given.rfind('/');
  const std::string name = given.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    real = RealPath(given).value_or(given);
  } else if (std::optional<std::string> parent =
                 RealPath(slash == 0 ? "/" : given.substr(0, slash))) {
    real = Join(*parent, name);
  }

  // The drive whose folder holds the path most closely; C: first among equals.
  std::optional<char> best;
  std::string best_root;
  const auto consider = [&](char letter) {
    std::optional<std::string> drive = DriveRoot(letter);
    if (!drive) return;
    std::string drive_root = RealPath(*drive).value_or(*drive);
    const bool holds = drive_root == "/" || real == drive_root ||
                       (real.starts_with(drive_root) && real[drive_root.size()] == '/');
    if (holds && (!best || drive_root.size() > best_root.size())) {
      best = letter;
      best_root = std::move(drive_root);
    }
  };
  consider('c');
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    if (letter != 'c') consider(letter);
  }
  if (!best) return std::nullopt;

  std::string dos;
  dos += AsciiUpper(*best);
  dos += ':';
  const std::string_view below =
      std::string_view(real).substr(best_root == "/" ? 0 : best_root.size());
  for (std::size_t begin = 0; begin < below.size();) {
    std::size_t end = below.find('/', begin);
    if (end == std::string_view::npos) end = below.size();
    const std::string_view part = below.substr(begin, end - begin);
    if (!part.empty()) {
      if (part.find('\\') != std::string_view::npos) return std::nullopt;
      dos += '\\';
      dos += DosName(part);
    }
    begin = end + 1;
  }
  if (dos.size() == 2) dos += '\\';
  if (dos.size() > ShortString::kMaxLength) return std::nullopt;
  return ShortString(dos);
}

bool HostDosFileSystem::FileExists(std::string_view path) {
  const Resolved resolved = Resolve(path, false);
  struct stat st;
  return resolved.status.ok() && ::stat(resolved.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status HostDosFileSystem::FileSize(std::string_view path, std::int64_t* size) {
  const Resolved resolved = Resolve(path, false);
  if (!resolved.status.ok()) return resolved.status;
  struct stat st;
  if (::stat(resolved.path.c_str(), &st) != 0) return StatusFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return StatusFromErrno(ENOENT);
  *size = static_cast<std::int64_t>(st.st_size);
  return Status::Ok();
}

namespace {

// Opens a regular file for reading, by its name in the folder at (AT_FDCWD
// for a full path); -1 with errno set otherwise.
// With follow false, a link at the name fails the open (ELOOP). With
// seen_regular (the folder's search has just found a regular file, no link, of
// that name) the kind is not looked at again: whatever may have taken the name
// since is no link (refused), and opened without blocking, a FIFO reads as
// empty and a folder fails its first read.
int OpenRegularFile(int at, const char* host_path, bool follow = true, bool seen_regular = false) {
  if (seen_regular) {
    const int fd =
        ::openat(at, host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);
    if (fd >= 0 || errno != ELOOP) return fd;
  }
  // Non-blocking, so that a FIFO in a cache folder cannot hang the open; it
  // changes nothing for the regular files that are let through.
  const int fd =
      ::openat(at, host_path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

}  // namespace

Status HostDosFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) {
  // A listing opens each file its search reported, by the folder text of the
  // search and the name as reported: the open folder finds it with one look
  // instead of a walk of every folder above it for each of 100,000 files.
  if (const std::size_t cut = path.find_last_of("\\/"); cut != std::string_view::npos) {
    const std::string name(path.substr(cut + 1));
    const std::shared_lock lock(open_folders_->mutex);
    const OpenFolders::Folder* folder = open_folders_->Find(path.substr(0, cut + 1));
    if (folder != nullptr && !name.empty() && name != "." && name != ".." &&
        name.find('\0') == std::string::npos) {
      // A link takes the walk, which judges where it leads.
      const bool seen_regular = folder->recent_files->Contains(name);
      if (const int fd = OpenRegularFile(folder->fd, name.c_str(), false, seen_regular); fd >= 0) {
        *file = std::make_unique<HostFileHandle>(fd);
        return Status::Ok();
      }
    }
  }
  const Resolved resolved = Resolve(path, false);
  if (!resolved.status.ok()) return resolved.status;
  const int fd = OpenRegularFile(AT_FDCWD, resolved.path.c_str());
  if (fd < 0) return StatusFromErrno(errno);
  *file = std::make_unique<HostFileHandle>(fd);
  return Status::Ok();
}

Status HostDosFileSystem::CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) {
  const Resolved resolved = Resolve(path, true);
  if (!resolved.status.ok()) return resolved.status;
  // A link at the name is refused, never written through.
  const int fd =
      ::open(resolved.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return StatusFromErrno(errno);
  *file = std::make_unique<HostFileHandle>(fd);
  return Status::Ok();
}

Status HostDosFileSystem::CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) {
  const Resolved resolved = Resolve(path, true);
  if (!resolved.status.ok()) return resolved.status;
  // O_EXCL refuses any existing name, a link (even a dangling one) included.
  const int fd =
      ::open(resolved.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return StatusFromErrno(errno);
  *file = std::make_unique<HostFileHandle>(fd);
  return Status::Ok();
}

Status HostDosFileSystem::Remove(std::string_view path) {
  const Resolved resolved = Resolve(path, false);
  if (!resolved.status.ok()) return resolved.status;
  if (::unlink(resolved.path.c_str()) != 0) return StatusFromErrno(errno);
  return Status::Ok();
}

Status HostDosFileSystem::Rename(std::string_view from, std::string_view to) {
  const Resolved source = Resolve(from, false);
  if (!source.status.ok()) return source.status;
  const Resolved target = Resolve(to, true);
  if (!target.status.ok()) return target.status;
  // Without this, a crash soon after the rename can leave the new name with
  // data the disk never got.
  const int fd = ::open(source.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    struct stat st;
    const bool flush = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const int error = flush && ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (error != 0) return StatusFromErrno(error);
  }
  if (::rename(source.path.c_str(), target.path.c_str()) != 0) return StatusFromErrno(errno);
  return Status::Ok();
}

std::unique_ptr<DirSearch> HostDosFileSystem::FindFiles(std::string_view pattern,
                                                        std::uint8_t mask) {
  std::string_view folder;
  std::string_view names = pattern;
  if (const std::size_t cut = pattern.find_last_of("\\/"); cut != std::string_view::npos) {
    folder = pattern.substr(0, cut + 1);
    names = pattern.substr(cut + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':' && IsAsciiLetter(pattern[0])) {
    folder = pattern.substr(0, 2);
    names = pattern.substr(2);
  }
  const Resolved resolved = Resolve(folder, false);
  DIR* opened = resolved.status.ok() ? opendir(resolved.path.c_str()) : nullptr;
  if (opened == nullptr) return std::make_unique<HostDirSearch>(nullptr, names, mask, [] {});
  // The search may outlive this file system; it leaves the list it shares.
  std::shared_ptr<OpenFolders> open_folders = open_folders_;
  const int fd = dirfd(opened);
  auto recent_files = std::make_shared<OpenFolders::RecentFiles>();
  {
    const std::unique_lock lock(open_folders->mutex);
    open_folders->folders.push_back({std::string(folder), fd, recent_files});
  }
  std::optional<std::string> cache_real;
  if (resolved.cache) cache_real = resolved.cache->real;
  return std::make_unique<HostDirSearch>(
      opened, names, mask, [open_folders, fd] { open_folders->Leave(fd); },
      [recent_files](const std::string& name) { recent_files->Note(name); }, resolved.path,
      std::move(cache_real));
}

std::optional<std::string> HostDosFileSystem::HostPath(std::string_view path) {
  Resolved resolved = Resolve(path, false);
  if (!resolved.status.ok()) return std::nullopt;
  return std::move(resolved.path);
}

bool HostDosFileSystem::SameFile(std::string_view a, std::string_view b) {
  const std::optional<std::string> host_a = HostPath(a);
  const std::optional<std::string> host_b = HostPath(b);
  if (!host_a || !host_b) return false;
  // One file may be reached under two names (links, "..", a drive letter
  // that maps onto another), so the kernel's identity decides.
  struct stat stat_a {};
  struct stat stat_b {};
  return ::stat(host_a->c_str(), &stat_a) == 0 && ::stat(host_b->c_str(), &stat_b) == 0 &&
         stat_a.st_dev == stat_b.st_dev && stat_a.st_ino == stat_b.st_ino;
}

}  // namespace ovelin
