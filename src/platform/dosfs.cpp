#include "platform/dosfs.h"

#include <cstdio>
#include <random>

namespace ovelin {
namespace {

// A name no one else uses, hidden (leading dot) so that a listing of the
// folder skips it should a crash leave it behind.
std::string TemporaryName() {
  static std::mt19937_64 random{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".ovelin-%016llx.tmp",
                static_cast<unsigned long long>(random()));
  return name;
}

}  // namespace

Status ReadWholeFile(DosFileSystem& fs, std::string_view path, std::string* contents) {
  contents->clear();
  std::unique_ptr<FileHandle> file;
  if (Status status = fs.OpenRead(path, &file); !status.ok()) return status;
  char block[8192];
  for (;;) {
    std::size_t got = 0;
    if (Status status = file->Read(block, sizeof block, &got); !status.ok()) return status;
    if (got == 0) break;
    contents->append(block, got);
  }
  return file->Close();
}

Status WriteFileAtomically(DosFileSystem& fs, std::string_view path, std::string_view contents) {
  // Beside the target, so that the rename stays on one disk and is atomic.
  const std::size_t cut = path.find_last_of("\\/:");
  const std::string_view folder =
      cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
  std::unique_ptr<FileHandle> file;
  std::string temporary;
  Status status;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = std::string(folder) + TemporaryName();
    status = fs.CreateNew(temporary, &file);
    if (status.code() != Status::Code::kExists) break;
  }
  if (!status.ok()) return status;

  std::size_t written = 0;
  status = file->Write(contents.data(), contents.size(), &written);
  if (status.ok() && written < contents.size()) {
    status = Status::Error(Status::Code::kNoSpace, "Disk full");
  }
  const Status closed = file->Close();
  file.reset();
  if (status.ok()) status = closed;
  if (status.ok()) status = fs.Rename(temporary, path);
  if (!status.ok()) fs.Remove(temporary);
  return status;
}

}  // namespace ovelin
