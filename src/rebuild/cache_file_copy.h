// The cache file copy: every name that the block rewriting puts into a page
// is listed in the image links window with what became of its file, and the
// file is copied beside the rebuilt output when that lies outside the cache.
#ifndef OVELIN_REBUILD_CACHE_FILE_COPY_H_
#define OVELIN_REBUILD_CACHE_FILE_COPY_H_

#include <string_view>

#include "platform/dosfs.h"
#include "platform/text.h"
#include "platform/ui/controls.h"

namespace ovelin {

// The status words that complete an image links line.
inline constexpr std::string_view kStatusCopied = " copied";
inline constexpr std::string_view kStatusExists = " exists";
inline constexpr std::string_view kStatusNotFound = " not found";
// The file could not be copied whole (a full disk, a read or create error);
// no partial copy is left behind.
inline constexpr std::string_view kStatusCopyFailed = " copy failed";

// What one copy reads and fills.
struct CacheFileCopy {
  DosFileSystem& fs;
  // The cache directory, without a trailing '\'.
  ShortString cache_dir;
  // The rebuilt document's path; copies go into its directory.
  ShortString output;
  // The pending image links line, completed with the status.
  ShortString& image_link_line;
  // The image links list (sorted).
  ui::ListBox& list;
  ui::Application& ui;
};

// True for a bare file name: not empty, without '\', '/', ':', ".." or a
// NUL. Only such a name can name a file of the cache directory; any other
// came from a page or an index and leads elsewhere.
bool IsBareFileName(std::string_view name);

// The directory the copies go to: output up to and including its last '\',
// '/' or ':', with a '\' added when it does not end in a separator (so a bare
// file name gives "\", the root of the current drive).
ShortString CopyTargetDirectory(std::string_view output);

// Copies the cache file name from the cache directory into the output's
// directory unless a file of that name lies there already, and returns the
// status word. Only a bare file name is copied: a name holding '\', '/', ':',
// ".." or a NUL is reported " not found" without touching the disk. The
// copy is written as a new file and renamed to the target's name when whole,
// so a file (or a link) there is never written through, and a failed copy
// leaves nothing behind. Errors are not raised: they show in the status.
std::string_view CopyToOutputDirectory(DosFileSystem& fs, std::string_view cache_dir,
                                       std::string_view output, std::string_view name);

// Copies (as above), appends the status to copy.image_link_line, lists the
// line unless the list holds it already (compared without regard to case),
// then lets pending window messages run.
void CopyCacheFile(std::string_view name, CacheFileCopy& copy);

}  // namespace ovelin

#endif  // OVELIN_REBUILD_CACHE_FILE_COPY_H_
