/*
 * Implements an in-memory DosFileSystem in which files are kept in a map under folded path keys. A
 * file's bytes live in a shared buffer. Handles, Contents and Rename all reach that same buffer,
 * so a write through one handle is seen everywhere at once. Every call and every handle operation
 * takes the one recursive mutex, so calls can call each other under the lock. A generation counter
 * numbers each change made by AddFile or a write, and Identify reports that number as the file's
 * modification time.
 */
#include "support/memory_fs.h"

#include <algorithm>
#include <cstring>

namespace ovelin::testing {

// Turns '/' into '\', lowercases ASCII letters and strips trailing backslashes, but never the last
// remaining character. So "C:/Netscape/Cache/" becomes "c:\netscape\cache", and a lone "\" stays
// as it is.
std::string MemoryDosFileSystem::Key(std::string_view path) {
  std::string key(path);
  for (char& c : key) {
    if (c == '/') c = '\\';
    c = AsciiLower(c);
  }
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  return key;
}

namespace {

// Cuts at the last '\' or ':'. "c:\netscape\cache\x.htm" gives "c:\netscape\cache". A key with
// neither separator gives the empty string, so all such keys share one parent.
std::string ParentKey(const std::string& key) {
  const auto slash = key.find_last_of("\\:");
  return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// Takes the name from a path as written, so a listing shows the case the file was first given.
std::string BaseName(std::string_view path) {
  const auto slash = path.find_last_of("\\/:");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Each handle has its own position and count of bytes read, but shares the file's buffer. The
// constructor adds one to open_handles, and Close takes it off only once, so the destructor's
// Close after an explicit Close changes nothing.
class MemoryFileHandle : public FileHandle {
 public:
  MemoryFileHandle(MemoryDosFileSystem& fs, std::string key,
                   std::shared_ptr<std::string> data)
      : fs_(fs), key_(std::move(key)), data_(std::move(data)) {
    const std::lock_guard lock(fs_.mutex_);
    ++fs_.open_handles;
  }
  ~MemoryFileHandle() override { Close(); }

  // Copies what is left from the position, up to count, and returns Ok with 0 bytes at the end of
  // the file. A fail_read_after limit first shortens a read so that it stops exactly at the limit;
  // every read after that fails. With a limit of 10 and 8 bytes already read, a request for 5
  // returns 2, and the next read fails.
  Status Read(void* buffer, std::size_t count, std::size_t* read) override {
    const std::lock_guard lock(fs_.mutex_);
    *read = 0;
    if (closed_) return Status::Error(Status::Code::kIoError, "File not open");
    const auto pos = static_cast<std::size_t>(position_);
    std::size_t available = pos < data_->size() ? data_->size() - pos : 0;
    std::size_t n = std::min(count, available);
    if (auto it = fs_.fail_read_after.find(key_); it != fs_.fail_read_after.end()) {
      if (bytes_read_ >= it->second) return Status::Error(Status::Code::kIoError, "Read error");
      n = std::min<std::size_t>(n, static_cast<std::size_t>(it->second - bytes_read_));
    }
    std::memcpy(buffer, data_->data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    bytes_read_ += static_cast<std::int64_t>(n);
    *read = n;
    return Status::Ok();
  }

  // free_space cuts a write short and treats a negative value as 0. With 3 bytes free, a 5-byte
  // write writes 3 and leaves 0. A position past the end grows the buffer, filling the gap with
  // NUL bytes.
  Status Write(const void* buffer, std::size_t count, std::size_t* written) override {
    const std::lock_guard lock(fs_.mutex_);
    *written = 0;
    if (closed_) return Status::Error(Status::Code::kIoError, "File not open");
    std::size_t n = count;
    if (fs_.free_space) {
      n = std::min<std::size_t>(n, static_cast<std::size_t>(std::max<std::int64_t>(0, *fs_.free_space)));
      *fs_.free_space -= static_cast<std::int64_t>(n);
    }
    const auto pos = static_cast<std::size_t>(position_);
    if (data_->size() < pos + n) data_->resize(pos + n);
    std::memcpy(data_->data() + pos, buffer, n);
    position_ += static_cast<std::int64_t>(n);
    *written = n;
    // Stamps the buffer with a new generation, so Identify reports a change even when the size
    // stays the same.
    fs_.writes_[data_.get()] = ++fs_.generation_;
    return Status::Ok();
  }

  Status Seek(std::int64_t offset) override {
    const std::lock_guard lock(fs_.mutex_);
    // A seek past the end is allowed: a read there returns 0 bytes and a write there extends the
    // file.
    if (fs_.fail_seek.count(key_) != 0 || offset < 0) {
      return Status::Error(Status::Code::kIoError, "Seek error");
    }
    position_ = offset;
    return Status::Ok();
  }

  Status Size(std::int64_t* size) override {
    const std::lock_guard lock(fs_.mutex_);
    *size = static_cast<std::int64_t>(data_->size());
    return Status::Ok();
  }

  // The contents' buffer stands for the inode, and the last change made to
  // them (an AddFile, a write) for the modification time.
  Status Identify(FileIdentity* identity) override {
    // The device is always 0. Two handles on one file give the same identity, and a Rename keeps
    // it, because the buffer moves with the File.
    const auto writes = fs_.writes_.find(data_.get());
    *identity = {0, reinterpret_cast<std::uintptr_t>(data_.get()),
                 static_cast<std::int64_t>(data_->size()),
                 writes == fs_.writes_.end() ? 0 : static_cast<std::int64_t>(writes->second)};
    return Status::Ok();
  }

  // Closing twice is harmless. Operations on a closed handle fail, except Seek and Size, which do
  // not check closed_.
  Status Close() override {
    const std::lock_guard lock(fs_.mutex_);
    if (!closed_) {
      closed_ = true;
      --fs_.open_handles;
    }
    return Status::Ok();
  }

 private:
  MemoryDosFileSystem& fs_;
  std::string key_;
  std::shared_ptr<std::string> data_;
  std::int64_t position_ = 0;
  std::int64_t bytes_read_ = 0;
  bool closed_ = false;
};

// A file already under the key is replaced with a new buffer. Handles still open on the old file
// keep the old bytes and no longer reach the file system's copy. A name starting with '.' gets the
// hidden attribute.
void MemoryDosFileSystem::AddFile(std::string_view path, std::string_view contents,
                                  DosDateTime time) {
  const std::lock_guard lock(mutex_);
  File file;
  file.path = std::string(path);
  *file.data = std::string(contents);
  file.time = time;
  writes_[file.data.get()] = ++generation_;
  if (BaseName(path).starts_with(".")) file.attributes |= kAttrHidden;
  files_[Key(path)] = std::move(file);
}

// Directories serve only to make CreateTruncate and CreateNew refuse their paths; FindFiles never
// lists them.
void MemoryDosFileSystem::AddDirectory(std::string_view path) {
  const std::lock_guard lock(mutex_);
  directories_.insert(Key(path));
}

std::optional<std::string> MemoryDosFileSystem::Contents(std::string_view path) const {
  auto it = files_.find(Key(path));
  if (it == files_.end()) return std::nullopt;
  return *it->second.data;
}

MemoryDosFileSystem::File* MemoryDosFileSystem::Find(std::string_view path) {
  const std::lock_guard lock(mutex_);
  auto it = files_.find(Key(path));
  return it == files_.end() ? nullptr : &it->second;
}

bool MemoryDosFileSystem::FileExists(std::string_view path) {
  const std::lock_guard lock(mutex_);
  return files_.count(Key(path)) != 0;
}

Status MemoryDosFileSystem::FileSize(std::string_view path, std::int64_t* size) {
  const std::lock_guard lock(mutex_);
  const File* file = Find(path);
  if (file == nullptr) return Status::Error(Status::Code::kNotFound, "File not found");
  *size = static_cast<std::int64_t>(file->data->size());
  return Status::Ok();
}

// The call is recorded in opened before any check, so refused and missing opens appear there too.
Status MemoryDosFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) {
  const std::lock_guard lock(mutex_);
  opened.emplace_back(path);
  const std::string key = Key(path);
  if (fail_open.count(key) != 0) return Status::Error(Status::Code::kAccessDenied, "Access denied");
  auto it = files_.find(key);
  if (it == files_.end()) return Status::Error(Status::Code::kNotFound, "File not found");
  *file = std::make_unique<MemoryFileHandle>(*this, key, it->second.data);
  return Status::Ok();
}

// Every call is recorded, even a refused one. An existing file keeps its buffer, time and
// attributes but is emptied, so handles already open on it see it empty. A new file is made
// through AddFile, which is allowed because the mutex is recursive.
Status MemoryDosFileSystem::CreateTruncate(std::string_view path,
                                           std::unique_ptr<FileHandle>* file) {
  const std::lock_guard lock(mutex_);
  created.emplace_back(path);
  const std::string key = Key(path);
  if (fail_create.count(key) != 0 || directories_.count(key) != 0) {
    return Status::Error(Status::Code::kAccessDenied, "Access denied");
  }
  auto it = files_.find(key);
  if (it == files_.end()) {
    AddFile(path, "");
    it = files_.find(key);
  }
  it->second.data->clear();
  *file = std::make_unique<MemoryFileHandle>(*this, key, it->second.data);
  return Status::Ok();
}

// A refusal records the call here; otherwise CreateTruncate records it. Either way each call is
// recorded exactly once.
Status MemoryDosFileSystem::CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) {
  const std::lock_guard lock(mutex_);
  const std::string key = Key(path);
  if (files_.count(key) != 0 || directories_.count(key) != 0) {
    created.emplace_back(path);
    return Status::Error(Status::Code::kExists, "File exists");
  }
  return CreateTruncate(path, file);
}

// Handles open on a removed file keep its buffer and can still read and write it.
Status MemoryDosFileSystem::Remove(std::string_view path) {
  const std::lock_guard lock(mutex_);
  if (files_.erase(Key(path)) == 0) return Status::Error(Status::Code::kNotFound, "File not found");
  return Status::Ok();
}

// Checks run in order: fail_rename, then a fail_create entry on the target, then a missing source.
// A file already at the target is silently replaced. The moved File keeps its buffer, time and
// attributes, and takes the new path as written.
Status MemoryDosFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::lock_guard lock(mutex_);
  if (fail_rename) return Status::Error(Status::Code::kIoError, "Rename failed");
  if (fail_create.count(Key(to)) != 0) {
    return Status::Error(Status::Code::kAccessDenied, "Access denied");
  }
  auto it = files_.find(Key(from));
  if (it == files_.end()) return Status::Error(Status::Code::kNotFound, "File not found");
  File file = std::move(it->second);
  files_.erase(it);
  file.path = std::string(to);
  files_[Key(to)] = std::move(file);
  return Status::Ok();
}

namespace {

// Hands out a snapshot taken under the lock, so later changes to the file system do not affect a
// search already begun.
class MemoryDirSearch : public DirSearch {
 public:
  explicit MemoryDirSearch(std::vector<DirEntry> entries) : entries_(std::move(entries)) {}
  bool Next(DirEntry* entry) override {
    if (next_ >= entries_.size()) return false;
    *entry = entries_[next_++];
    return true;
  }

 private:
  std::vector<DirEntry> entries_;
  std::size_t next_ = 0;
};

}  // namespace

// Lists only the direct children of the pattern's directory, dropping its last component:
// "C:\NETSCAPE\CACHE\*.*" lists the files in "c:\netscape\cache". Entries come in key order, which
// ignores case. A hidden or system file is listed only when the mask holds each of its special
// bits: a hidden file is skipped with mask 0 and listed with the hidden bit set.
std::unique_ptr<DirSearch> MemoryDosFileSystem::FindFiles(std::string_view pattern,
                                                          std::uint8_t mask) {
  const std::lock_guard lock(mutex_);
  // Only "dir\*.*" patterns are used.
  const std::string dir = ParentKey(Key(pattern));
  std::vector<DirEntry> entries;
  for (const auto& [key, file] : files_) {
    if (ParentKey(key) != dir) continue;
    const std::uint8_t special = file.attributes & (kAttrHidden | kAttrSystem);
    if ((special & ~mask) != 0) continue;
    DirEntry entry;
    entry.name = BaseName(file.path);
    entry.size = static_cast<std::int64_t>(file.data->size());
    entry.attributes = file.attributes;
    entry.time = file.time;
    entries.push_back(entry);
  }
  return std::make_unique<MemoryDirSearch>(std::move(entries));
}

// Gives a path built from the folded key, and only for existing files.
std::optional<std::string> MemoryDosFileSystem::HostPath(std::string_view path) {
  if (!FileExists(path)) return std::nullopt;
  return "/memory/" + Key(path);
}

}  // namespace ovelin::testing
