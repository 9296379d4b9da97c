// Resolves arbitrary path texts with HostDosFileSystem over a small root made
// once per process in a temporary folder:
//
//   <base>/root/             the root: windows/, drive_c/, dosdevices/
//     drive_c/NETSCAPE/CACHE/FAT.DB, M0ABC.HTM, café.htm (UTF-8), bad\xFF.htm
//     drive_c/NETSCAPE/CACHE/LINK.HTM -> M0ABC.HTM, UP -> ../../OUT (a folder
//       link that stays on the drive), GONE.HTM -> nowhere, LOOP1 <-> LOOP2
//     drive_c/OUT/
//     dosdevices/d: -> ../../mapped_d
//   <base>/mapped_d/DATA/file.txt   drive D:
//   <base>/outside/SECRET.TXT       on no drive but Z:
//
// Every path that names a drive other than Z: (or none, which is C:) must
// resolve, when it resolves at all, to a host path inside that drive's folder,
// by its text and by the kernel's reading of it (links followed); a drive
// letter without a folder resolves to nothing. Z: and host paths ("/...")
// may name any host file: they are only looked up, never opened or created.
// A file created on a drive lands inside it and is removed again, so every
// input meets the same root. A host path's DOS path leads back to that file.
//
// Input: the path text. A leading "@" stands for <base>, "Z:@" for
// "Z:<base>", so that the seeds can reach the root through host paths.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dosfs.h"
#include "platform/host_dosfs.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

void Check(bool holds) {
  if (!holds) std::abort();
}

struct World {
  std::string base;
  std::string drive_c;  // canonical host folders of the drives
  std::string drive_d;
  std::unique_ptr<ovelin::HostDosFileSystem> dos;
};

void Put(const std::string& path, std::string_view contents) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

void RemoveWorld();

World& TheWorld() {
  static World* world = [] {
    auto* made = new World;
    std::string pattern = (fs::temp_directory_path() / "ovelin-dos-path-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr);
    made->base = fs::canonical(pattern).string();
    const std::string root = made->base + "/root";
    made->dos = std::make_unique<ovelin::HostDosFileSystem>(root);
    Check(made->dos->CreateRootSkeleton().ok());
    const std::string cache = root + "/drive_c/NETSCAPE/CACHE/";
    Put(cache + "FAT.DB", "index");
    Put(cache + "M0ABC.HTM", "<title>page</title>");
    Put(cache + "caf\xC3\xA9.htm", "utf-8 name");
    Put(cache + "bad\xFF.htm", "not UTF-8");
    fs::create_symlink("M0ABC.HTM", cache + "LINK.HTM");
    fs::create_directories(root + "/drive_c/OUT");
    fs::create_directory_symlink("../../OUT", cache + "UP");
    fs::create_symlink("nowhere", cache + "GONE.HTM");
    fs::create_symlink("LOOP2", cache + "LOOP1");
    fs::create_symlink("LOOP1", cache + "LOOP2");
    Put(root + "/windows/OVELIN.INI", "[Ovelin]\r\n");
    Put(made->base + "/mapped_d/DATA/file.txt", "on d");
    fs::create_directory_symlink("../../mapped_d", root + "/dosdevices/d:");
    Put(made->base + "/outside/SECRET.TXT", "not on C: or D:");
    made->drive_c = fs::canonical(root + "/drive_c").string();
    made->drive_d = fs::canonical(made->base + "/mapped_d").string();
    std::atexit(RemoveWorld);
    return made;
  }();
  return *world;
}

void RemoveWorld() {
  std::error_code ignored;
  fs::remove_all(TheWorld().base, ignored);
}

bool Within(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The host file a host path reaches with every link followed; for a dangling
// link or a loop, the link itself in its real folder. nullopt when the kernel
// cannot read the path at all.
std::optional<std::string> KernelPath(const std::string& host) {
  const auto real_path = [](const std::string& path) -> std::optional<std::string> {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string result(real);
    std::free(real);
    return result;
  };
  if (std::optional<std::string> real = real_path(host)) return real;
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::optional<std::string> parent = real_path(slash == 0 ? "/" : host.substr(0, slash));
  if (!parent) return std::nullopt;
  return *parent + host.substr(slash);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsZOrHostPath(std::string_view path) {
  return (!path.empty() && path.front() == '/') ||
         (path.size() >= 2 && path[1] == ':' && (path[0] == 'z' || path[0] == 'Z'));
}

// The folder of the drive a DOS path names; nullopt for a letter without one.
std::optional<std::string> DriveFolder(const World& world, std::string_view path) {
  char letter = 'c';
  if (path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0])) {
    letter = ovelin::AsciiLower(path[0]);
  }
  if (letter == 'c') return world.drive_c;
  if (letter == 'd') return world.drive_d;
  return std::nullopt;
}

void CheckOnDrive(const World& world, std::string_view path, const std::string& host) {
  const std::optional<std::string> folder = DriveFolder(world, path);
  Check(folder.has_value());
  Check(Within(host, *folder));
  const std::optional<std::string> kernel = KernelPath(host);
  Check(kernel.has_value() && Within(*kernel, *folder));
}

// The folder part of a DOS path, as the file system splits it.
std::string_view FolderOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) return path.substr(0, cut + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& world = TheWorld();
  ovelin::HostDosFileSystem& dos = *world.dos;
  std::string path(reinterpret_cast<const char*>(data), size);
  if (path.starts_with("@")) {
    path.replace(0, 1, world.base);
  } else if (path.size() >= 3 && path[1] == ':' && (path[0] == 'z' || path[0] == 'Z') &&
             path[2] == '@') {
    path.replace(2, 1, world.base);
  }
  const bool anywhere = IsZOrHostPath(path);

  const std::optional<std::string> host = dos.HostPath(path);
  if (host && !anywhere) CheckOnDrive(world, path, *host);
  const bool exists = dos.FileExists(path);
  Check(!exists || host.has_value());
  std::int64_t file_size = -1;
  Check(dos.FileSize(path, &file_size).ok() == exists);

  // A search lists one folder; its entries lead back to their files.
  std::unique_ptr<ovelin::DirSearch> search =
      dos.FindFiles(path, ovelin::kAttrHidden | ovelin::kAttrDirectory);
  ovelin::DirEntry entry;
  for (int k = 0; k < 8 && search->Next(&entry); ++k) {
    if (anywhere || (entry.attributes & ovelin::kAttrDirectory) != 0) continue;
    const std::string file = std::string(FolderOf(path)) + entry.name.str();
    if (file.size() > 255 || !dos.FileExists(file)) continue;
    const std::optional<std::string> entry_host = dos.HostPath(file);
    Check(entry_host.has_value());
    CheckOnDrive(world, file, *entry_host);
  }

  if (anywhere) {
    // A host path's DOS path names the same file. Only the fuzz root is
    // checked, whose names the drives can all hold, and only paths that the
    // kernel reads as they stand (as the file dialogs give them): the DOS
    // path of one spelled in another case is left to the file system.
    if (host && path.front() == '/' && Within(path, world.base) && KernelPath(path).has_value() &&
        KernelPath(path) == KernelPath(*host)) {
      const std::optional<ovelin::ShortString> dos_path = dos.DosPathFor(path);
      if (dos_path) {
        const std::optional<std::string> back = dos.HostPath(*dos_path);
        Check(back.has_value() && KernelPath(*back) == KernelPath(*host));
      }
    }
    return 0;
  }

  if (exists) {
    std::unique_ptr<ovelin::FileHandle> file;
    if (dos.OpenRead(path, &file).ok()) {
      char buffer[64];
      std::size_t got = 0;
      Check(file->Read(buffer, sizeof buffer, &got).ok());
      Check(static_cast<std::int64_t>(got) == std::min<std::int64_t>(file_size, sizeof buffer));
    }
    return 0;
  }
  // A new file only where its folder is known to lie on the drive.
  const std::string_view folder = FolderOf(path);
  if (folder.empty() || folder.size() == path.size()) return 0;
  const std::optional<std::string> folder_host = dos.HostPath(folder);
  if (!folder_host) return 0;
  CheckOnDrive(world, folder, *folder_host);
  std::unique_ptr<ovelin::FileHandle> created;
  if (!dos.CreateNew(path, &created).ok()) return 0;
  created.reset();
  const std::optional<std::string> created_host = dos.HostPath(path);
  Check(created_host.has_value());
  CheckOnDrive(world, path, *created_host);
  Check(dos.Remove(path).ok());
  return 0;
}
