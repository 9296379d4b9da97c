#include "rebuild/cache_file_copy.h"

#include <array>
#include <memory>

namespace ovelin {

namespace {

constexpr std::size_t kCopyBufferSize = 2048;

// A path longer than a short string would be cut into the name of another
// file.
bool FitsShortString(std::string_view directory, std::string_view name) {
  return directory.size() + name.size() <= ShortString::kMaxLength;
}

// Copies source into the new file target; false when it could not be copied
// whole.
bool CopyBytes(FileHandle& source, ReplacementFile& target) {
  std::array<char, kCopyBufferSize> buffer;
  for (;;) {
    std::size_t read = 0;
    if (!source.Read(buffer.data(), buffer.size(), &read).ok()) return false;
    if (read == 0) return true;
    if (!target.Write(buffer.data(), read).ok()) return false;
  }
}

}  // namespace

// A name from a cached page or the index must not lead out of the directory
// it is looked up in.
bool IsBareFileName(std::string_view name) {
  return !name.empty() &&
         name.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

ShortString CopyTargetDirectory(std::string_view output) {
  const auto cut = output.find_last_of("\\/:");
  ShortString directory(cut == std::string_view::npos ? std::string_view() : output.substr(0, cut + 1));
  if (directory.empty() || (directory[directory.size() - 1] != '\\' &&
                            directory[directory.size() - 1] != '/')) {
    directory += '\\';
  }
  return directory;
}

std::string_view CopyToOutputDirectory(DosFileSystem& fs, std::string_view cache_dir,
                                       std::string_view output, std::string_view name) {
  // A path the cache directory cannot hold names no file in it.
  const ShortString source_directory = ShortString(cache_dir) + "\\";
  if (!IsBareFileName(name) || !FitsShortString(source_directory, name)) return kStatusNotFound;
  const ShortString source_path = source_directory + name;
  if (!fs.FileExists(source_path)) return kStatusNotFound;

  const ShortString directory = CopyTargetDirectory(output);
  if (!FitsShortString(directory, name)) return kStatusCopyFailed;
  const ShortString target_path = directory + name;
  // When the output lies in the cache directory the target is the source.
  if (fs.FileExists(target_path)) return kStatusExists;

  std::unique_ptr<FileHandle> source;
  if (!fs.OpenRead(source_path, &source).ok()) return kStatusCopyFailed;
  // A new file renamed into place when whole: a killed run leaves no partial
  // image under the name, and a link that appeared there is replaced, never
  // written through.
  ReplacementFile target(fs, target_path.str());
  if (!target.Create().ok()) return kStatusCopyFailed;
  // A partial image would pass for a good one; the status tells the user.
  if (!CopyBytes(*source, target) || !target.Commit().ok()) return kStatusCopyFailed;
  return kStatusCopied;
}

void CopyCacheFile(std::string_view name, CacheFileCopy& copy) {
  copy.image_link_line += CopyToOutputDirectory(copy.fs, copy.cache_dir, copy.output, name);
  if (copy.list.IndexOfIgnoreCase(copy.image_link_line) < 0) copy.list.Add(copy.image_link_line);
  copy.ui.ProcessMessages();
}

}  // namespace ovelin
