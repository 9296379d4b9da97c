// The DOS file system over the host, inside a root folder laid out like a Wine
// prefix (platform/root.h).
//
// Drives: C: is the root's drive_c/ unless dosdevices/c: names another
// folder; Z: is the host's '/' unless dosdevices/z: says otherwise; any other
// letter exists only through a link dosdevices/<letter>: (lower case) to a
// host folder. A path that begins with '/' is a host path. A path without a
// drive ("netscape\cache", "\netscape") is taken from the root of C:, which
// serves as the current directory and the current drive.
//
// Resolving: '\' and '/' both separate components, in DOS and host paths
// alike, so a host name holding a '\' cannot be reached. Each component is
// looked up in the folder found so far: the exact name when an entry of that
// name exists; else the entry whose name equals it without regard to ASCII
// case; when several do, the first of them in byte order ("M0ABC.HTM" before
// "m0abc.htm"). "." and ".." need a real folder before them, so
// "C:\MISSING\..\X" fails as it would on a disk; ".." then steps back to the
// folder named before it (also when that was reached through a link) and stays
// at the drive's root, so that no path leaves its drive's folder but through
// a link. A path that cannot be resolved names a missing file. No length limit
// is imposed.
//
// The cache folder is a trust boundary for links: a cache copied from someone
// else's disk may hold links planted to lead out of it. Once the cache folder
// is set, an entry in it, or below it, that is a link whose target lies
// outside the cache folder (its real path) is, for every call, an entry that
// does not exist: not resolved, not reported by a search, not opened. Links
// inside the cache that stay inside it work, and so do the links on the way
// to it or into it (a drive in dosdevices/, a prefix whose folders are
// links). The cache folder is recognised by its identity (device and inode),
// under whatever path it is reached. Only links cost a look more: plain
// entries are judged by the status the walk or the search takes of them
// anyway.
//
// Text: DOS paths are CP1252; host names are taken to be UTF-8. A component is
// looked up by its bytes as given first, then by its UTF-8 form; a host name
// that is valid UTF-8 and fits CP1252 is reported in CP1252, any other host
// name byte for byte. New names are created in UTF-8.
#ifndef OVELIN_PLATFORM_HOST_DOSFS_H_
#define OVELIN_PLATFORM_HOST_DOSFS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs.h"
#include "platform/status.h"
#include "platform/text.h"

namespace ovelin {

class HostDosFileSystem : public DosFileSystem {
 public:
  // root: an absolute host path (DefaultRootPath() in the program).
  explicit HostDosFileSystem(std::string root);

  const std::string& root() const { return root_; }

  // Creates the root and its windows/, drive_c/ and dosdevices/ folders, and
  // the folder of kProgramPath on C:, where missing. Existing ones are kept.
  Status CreateRootSkeleton();

  // The Windows directory (the root's windows/), as a host path this file
  // system accepts.
  std::string WindowsDirectory() const;

  // The cache folder, a DOS path asked for at every call (the program's
  // settings may change it); an empty text sets no boundary. The function
  // must stay callable for as long as this file system is used.
  void SetCacheFolder(std::function<std::string()> dos_path);

  // The DOS path of a host path (as the file dialogs give them): "C:\..."
  // under drive C:, the letter of the dosdevices link whose folder holds it
  // (the longest match wins), else "Z:\...". Links in the folders of
  // host_path are followed when its folder exists; its last name is kept as
  // it stands, so that a link there is judged as a link (the cache
  // boundary), not as the file it leads to. nullopt for a relative path, a
  // name holding '\', a result longer than 255 characters, or no drive
  // holding it.
  std::optional<ShortString> DosPathFor(std::string_view host_path) const;

  // DosFileSystem. FindFiles reports regular files (also through links, but
  // for links out of the cache folder) and,
  // with kAttrDirectory in the mask, directories; "." and "..", other kinds of
  // entries, dangling links and names holding '\' are never reported. A file
  // whose owner may not write it has kAttrReadOnly; the mask does not filter
  // on that bit. Patterns: "dir\*.*" and "dir\*" list everything; other name
  // patterns match with '*' and '?' without regard to ASCII case.
  bool FileExists(std::string_view path) override;
  Status FileSize(std::string_view path, std::int64_t* size) override;
  // Only regular files open; a directory or device gives kAccessDenied. A
  // file named in the folder of a directory search that is still open, by
  // the same text as the search's pattern (the listing's case), is opened
  // through that open folder: the file the search reported, found without
  // walking the path again; any failure there takes the walk.
  Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) override;
  Status Remove(std::string_view path) override;
  // Flushes from to the disk first, so that a crash after the rename cannot
  // leave an empty or partial to.
  Status Rename(std::string_view from, std::string_view to) override;
  std::unique_ptr<DirSearch> FindFiles(std::string_view pattern, std::uint8_t mask) override;
  // The host path of an existing entry (file or directory).
  std::optional<std::string> HostPath(std::string_view path) override;
  // Compares the files' device and inode numbers.
  bool SameFile(std::string_view a, std::string_view b) override;

 private:
  struct Resolved;
  struct Boundary;
  // The host folder a drive letter stands for; nullopt when it has none.
  std::optional<std::string> DriveRoot(char letter) const;
  // Resolves every component. With for_create, the last one may be missing
  // (or a link out of the cache folder) and is then used as given.
  Resolved Resolve(std::string_view path, bool for_create) const;
  Resolved Walk(std::string_view path, bool for_create,
                std::shared_ptr<const Boundary> cache) const;
  // The cache folder as it stands on the disk now; nullptr when none is set
  // or it does not resolve to a folder.
  std::shared_ptr<const Boundary> CacheBoundary() const;

  std::string root_;
  std::function<std::string()> cache_folder_;
  // The last cache folder resolved, by its text: the folder's identity is
  // checked again at every use, the path walked only when it changes.
  mutable std::mutex boundary_mutex_;
  mutable std::string boundary_text_;
  mutable std::shared_ptr<const Boundary> boundary_;
  // The folders of the directory searches now open, shared with the searches,
  // which leave it when they close their folder.
  struct OpenFolders;
  std::shared_ptr<OpenFolders> open_folders_;
};

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_HOST_DOSFS_H_
