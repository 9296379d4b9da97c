// A DOS file system that holds one file, for the fuzz targets: the file's
// bytes come from the input, and so does how it misbehaves. Each Read hands
// over at most `chunk` bytes, and the bytes from `bad_from` on cannot be read
// (a bad sector: a Read that starts there fails, one that reaches it stops
// short of it). FileBytes gives what a whole read of a range delivers under
// the same rules, for the reference readings the targets compare with.
#ifndef OVELIN_FUZZ_ONE_FILE_FS_H_
#define OVELIN_FUZZ_ONE_FILE_FS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/dosfs.h"

namespace ovelin::fuzz {

struct FileRules {
  std::size_t chunk = 0;  // 0: no limit per Read
  std::size_t bad_from = SIZE_MAX;
  bool open_fails = false;
};

// The bytes [offset, offset + count) as reading them whole would give them;
// *failed when the reading met the bad bytes.
inline std::string_view FileBytes(std::string_view file, const FileRules& rules, std::size_t offset,
                                  std::size_t count, bool* failed) {
  if (offset >= file.size()) {
    *failed = false;
    return {};
  }
  std::size_t end = offset + std::min(count, file.size() - offset);
  *failed = rules.bad_from < end;
  if (*failed) end = std::max(offset, rules.bad_from);
  return file.substr(offset, end - offset);
}

class OneFileSystem : public DosFileSystem {
 public:
  OneFileSystem(std::string path, std::string_view bytes, FileRules rules)
      : path_(std::move(path)), bytes_(bytes), rules_(rules) {}

  bool FileExists(std::string_view path) override { return path == path_; }
  Status FileSize(std::string_view path, std::int64_t* size) override {
    if (path != path_) return Missing();
    *size = static_cast<std::int64_t>(bytes_.size());
    return Status::Ok();
  }
  Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    if (path != path_) return Missing();
    if (rules_.open_fails) return Status::Error(Status::Code::kAccessDenied, "locked");
    *file = std::make_unique<Handle>(bytes_, rules_);
    ++opens;
    return Status::Ok();
  }
  Status CreateTruncate(std::string_view, std::unique_ptr<FileHandle>*) override {
    return Refused();
  }
  Status CreateNew(std::string_view, std::unique_ptr<FileHandle>*) override { return Refused(); }
  Status Remove(std::string_view) override { return Refused(); }
  Status Rename(std::string_view, std::string_view) override { return Refused(); }
  std::unique_ptr<DirSearch> FindFiles(std::string_view, std::uint8_t) override { return nullptr; }
  std::optional<std::string> HostPath(std::string_view) override { return std::nullopt; }

  // Files opened so far; each must be closed again.
  int opens = 0;

 private:
  class Handle : public FileHandle {
   public:
    Handle(std::string_view bytes, const FileRules& rules) : bytes_(bytes), rules_(rules) {}
    Status Read(void* buffer, std::size_t count, std::size_t* read) override {
      *read = 0;
      if (position_ >= bytes_.size()) return Status::Ok();
      if (position_ >= rules_.bad_from) return Status::Error(Status::Code::kIoError, "bad");
      std::size_t n = std::min({count, bytes_.size() - position_, rules_.bad_from - position_});
      if (rules_.chunk != 0) n = std::min(n, rules_.chunk);
      if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
      position_ += n;
      *read = n;
      return Status::Ok();
    }
    Status Write(const void*, std::size_t, std::size_t*) override { return Refused(); }
    Status Seek(std::int64_t offset) override {
      if (offset < 0) return Status::Error(Status::Code::kInvalidArgument, "before the start");
      position_ = static_cast<std::size_t>(offset);
      return Status::Ok();
    }
    Status Size(std::int64_t* size) override {
      *size = static_cast<std::int64_t>(bytes_.size());
      return Status::Ok();
    }
    Status Close() override { return Status::Ok(); }

   private:
    std::string_view bytes_;
    FileRules rules_;
    std::size_t position_ = 0;
  };

  static Status Missing() { return Status::Error(Status::Code::kNotFound, "no such file"); }
  static Status Refused() { return Status::Error(Status::Code::kAccessDenied, "read-only"); }

  std::string path_;
  std::string_view bytes_;
  FileRules rules_;
};

// How a file misbehaves, from a byte and a word of the input: the read size,
// whether it opens, and whether (and where) bad bytes begin, anywhere in it.
inline FileRules MakeRules(std::uint8_t how, std::uint16_t bad, std::size_t file_size) {
  static constexpr std::size_t kChunks[] = {0, 1, 7, 200, 4095, 4096, 4097, 8191, 8193, 65535};
  FileRules rules;
  rules.chunk = kChunks[how % std::size(kChunks)];
  rules.open_fails = how / 16 == 15;
  if ((how & 0x80) != 0) rules.bad_from = bad * (file_size + 1) / 65536;
  return rules;
}

// The size of the filler put before a file's own bytes, from a byte and a
// word of the input: a few blocks, give or take up to 512 bytes, so that the
// input's bytes meet the block edges where the readings turn.
inline std::size_t FillerSize(Input& input, std::size_t block) {
  const std::size_t blocks = input.Byte() % 5;
  const std::size_t shift = input.Word() % 1024;
  return blocks * block + shift < 512 ? 0 : blocks * block + shift - 512;
}

}  // namespace ovelin::fuzz

#endif  // OVELIN_FUZZ_ONE_FILE_FS_H_
