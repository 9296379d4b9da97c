// The whole program against a hostile cache on the host's disk: the real
// host file system over a temporary root, the application object with fake
// windows, and a cache holding what a damaged disk, a careless user or a
// malicious page can put there. Each step must end (a watchdog ends the test
// program when one runs for minutes), must report each failure the way the
// program reports it, and must neither write nor read anything outside the
// cache and output folders: every file the program opens, creates, removes
// or searches is checked against those folders as it happens, the browser is
// never handed a file outside them, and everything else below the temporary
// folder (decoy files where the escaping values lead among them) must stay
// exactly as it was, kind, size and last-write time.
//
// Files that cannot be read: the tests often run as root, where a file's
// permission bits do not stop a read, so the unreadable file is one that the
// watched file system removes just before the program opens it (as when the
// browser drops a cache file between the listing and the reading). A file
// with no permissions at all is added when the tests do not run as root. A
// dangling link, a FIFO, a device file (when one can be made), a link loop
// and a directory named like a document are entries that name no readable
// file; so are the links planted to lead out of the cache (to a private
// file, to /etc/passwd, to a private folder, and at the rebuild's default
// output to the user's own page), while links that stay inside it work. A
// name holding a line break must not forge a listing line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/ovelin_app.h"
#include "app/toolbar.h"
#include "cache/cache_listing.h"
#include "cache/found_window.h"
#include "cache/sample_cache.h"
#include "cache/search_dialog.h"
#include "platform/dosfs.h"
#include "platform/host_dosfs.h"
#include "platform/temp_root.h"
#include "platform/text.h"
#include "rebuild/image_links_window.h"
#include "support/app_fixture.h"
#include "support/fake_ui.h"

namespace ovelin::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kCacheDir[] = "C:\\NETSCAPE\\CACHE";
constexpr char kOutDir[] = "C:\\OUT";
constexpr std::int64_t kTwoGiB = std::int64_t{1} << 31;
// A step runs seconds; one still running after this long hangs.
constexpr std::chrono::seconds kStepLimit{600};
// A cache file name holding a line break and a forged listing line.
constexpr char kNewlineName[] = "M0A\n1999.01.01 00:00  M0FAKE.HTM  Injected";

// ---------------------------------------------------------------------------
// The watch.

std::optional<std::string> RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

// The host file a host path reaches with every link followed; for a dangling
// link or a link loop, the link itself in its real folder.
std::optional<std::string> KernelPath(const std::string& host) {
  if (std::optional<std::string> real = RealPath(host)) return real;
  const std::size_t slash = host.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::optional<std::string> parent = RealPath(slash == 0 ? "/" : host.substr(0, slash));
  if (!parent) return std::nullopt;
  return *parent + host.substr(slash);
}

bool Within(std::string_view path, std::string_view folder) {
  return path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

// The folder part of a DOS path, as the file system splits it.
std::string FolderOf(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string_view::npos) return std::string(path.substr(0, cut + 1));
  if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
  return {};
}

// A file on a disk with free_space bytes left (shared by every file of the
// disk): writes beyond it are short, as a full disk makes them.
class FillingFile : public FileHandle {
 public:
  FillingFile(std::unique_ptr<FileHandle> file, std::int64_t& free_space)
      : file_(std::move(file)), free_space_(free_space) {}
  Status Read(void* buffer, std::size_t count, std::size_t* read) override {
    return file_->Read(buffer, count, read);
  }
  Status Write(const void* buffer, std::size_t count, std::size_t* written) override {
    const auto room = static_cast<std::size_t>(std::max<std::int64_t>(free_space_, 0));
    Status status = file_->Write(buffer, std::min(count, room), written);
    free_space_ -= static_cast<std::int64_t>(*written);
    return status;
  }
  Status Seek(std::int64_t offset) override { return file_->Seek(offset); }
  Status Size(std::int64_t* size) override { return file_->Size(size); }
  Status Close() override { return file_->Close(); }

 private:
  std::unique_ptr<FileHandle> file_;
  std::int64_t& free_space_;
};

// The host file system, watched. Every file opened, created, removed or
// renamed and every folder searched must lie in an allowed folder (canonical
// host paths); anything else is noted in outside, whether the operation then
// succeeds or not. A host file in vanishing loses its file just before it is
// opened for reading; Restore() puts it back.
class GuardedFs : public DosFileSystem {
 public:
  explicit GuardedFs(HostDosFileSystem& host) : host_(host) {}

  bool FileExists(std::string_view path) override { return host_.FileExists(path); }
  Status FileSize(std::string_view path, std::int64_t* size) override {
    return host_.FileSize(path, size);
  }
  Status OpenRead(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    Watch("read", path, false);
    if (const std::optional<std::string> host = host_.HostPath(path)) {
      if (vanishing.count(*host) != 0 && ::unlink(host->c_str()) == 0) vanished_.push_back(*host);
    }
    return host_.OpenRead(path, file);
  }
  Status CreateTruncate(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    Watch("create", path, true);
    return Filling(host_.CreateTruncate(path, file), file);
  }
  Status CreateNew(std::string_view path, std::unique_ptr<FileHandle>* file) override {
    Watch("create", path, true);
    return Filling(host_.CreateNew(path, file), file);
  }
  Status Remove(std::string_view path) override {
    Watch("remove", path, false);
    return host_.Remove(path);
  }
  Status Rename(std::string_view from, std::string_view to) override {
    Watch("rename", from, false);
    Watch("rename to", to, true);
    return host_.Rename(from, to);
  }
  std::unique_ptr<DirSearch> FindFiles(std::string_view pattern, std::uint8_t mask) override {
    Watch("search", FolderOf(pattern), false);
    return std::make_unique<Search>(*this, host_.FindFiles(pattern, mask), FolderOf(pattern));
  }
  std::optional<std::string> HostPath(std::string_view path) override {
    return host_.HostPath(path);
  }
  bool SameFile(std::string_view a, std::string_view b) override { return host_.SameFile(a, b); }

  void Restore() {
    for (const std::string& host : vanished_) {
      std::ofstream(host, std::ios::binary) << vanishing.at(host);
    }
    vanished_.clear();
  }

  // True when the DOS path lies in an allowed folder.
  bool Allowed(std::string_view path) {
    const std::optional<std::string> host = host_.HostPath(path);
    if (!host) return true;  // names nothing on the disk
    const std::optional<std::string> kernel = KernelPath(*host);
    for (const std::string& folder : allowed) {
      if (Within(*host, folder) && kernel && Within(*kernel, folder)) return true;
    }
    return false;
  }

  std::vector<std::string> allowed;
  std::vector<std::string> outside;
  std::map<std::string, std::string> vanishing;
  // Bytes the disk still takes; nullopt for room enough.
  std::optional<std::int64_t> free_space;

 private:
  Status Filling(Status created, std::unique_ptr<FileHandle>* file) {
    if (created.ok() && free_space) {
      *file = std::make_unique<FillingFile>(std::move(*file), *free_space);
    }
    return created;
  }

  // A name still to be made is judged by its folder.
  void Watch(std::string_view operation, std::string_view path, bool new_name) {
    const std::string judged =
        new_name && !host_.HostPath(path) ? FolderOf(path) : std::string(path);
    if (!Allowed(judged)) outside.push_back(std::string(operation) + " " + std::string(path));
  }

  // A search whose files, when it opens them, still vanish before they are
  // read: the file it opened is dropped and the file removed, so that the
  // reader's own open finds nothing.
  class Search : public DirSearch {
   public:
    Search(GuardedFs& fs, std::unique_ptr<DirSearch> search, std::string folder)
        : fs_(fs), search_(std::move(search)), folder_(std::move(folder)) {}
    bool Next(DirEntry* entry) override {
      if (!search_->Next(entry)) return false;
      name_ = entry->name.str();
      return true;
    }
    void OpenFiles() override { search_->OpenFiles(); }
    std::unique_ptr<FileHandle> TakeFile() override {
      std::unique_ptr<FileHandle> file = search_->TakeFile();
      const std::optional<std::string> host = fs_.host_.HostPath(folder_ + name_);
      if (file && host && fs_.vanishing.count(*host) != 0 && ::unlink(host->c_str()) == 0) {
        fs_.vanished_.push_back(*host);
        file.reset();
      }
      return file;
    }

   private:
    GuardedFs& fs_;
    std::unique_ptr<DirSearch> search_;
    std::string folder_;
    std::string name_;
  };

  HostDosFileSystem& host_;
  std::vector<std::string> vanished_;
};

// Every entry below folder (links not followed): kind, size, last-write time
// and a link's target.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    struct stat st;
    const std::string path = it->path().string();
    if (::lstat(path.c_str(), &st) != 0) continue;
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." +
                        std::to_string(st.st_mtim.tv_nsec);
    if (S_ISLNK(st.st_mode)) state += " -> " + fs::read_symlink(path, error).string();
    entries[path] = state;
  }
  return entries;
}

// Ends the test program when a step runs far longer than it ever should: it
// hangs. Not a speed test: the bound is minutes, for steps that take seconds
// under the sanitizers.
class StepWatchdog {
 public:
  StepWatchdog(std::string step, std::chrono::seconds limit)
      : thread_([this, step = std::move(step), limit] {
          std::unique_lock lock(mutex_);
          if (!done_signal_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "HANG: step \"%s\" still runs after %lld s\n", step.c_str(),
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~StepWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_signal_.notify_one();
    thread_.join();
  }
  StepWatchdog(const StepWatchdog&) = delete;
  StepWatchdog& operator=(const StepWatchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_signal_;
  bool done_ = false;
  std::thread thread_;
};

// ---------------------------------------------------------------------------
// The hostile pages.

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int k = 0; k < times; ++k) result += text;
  return result;
}

// Values of 10,000 characters after every keyword, and a title as long.
std::string LongValuesPage() {
  const std::string v(10000, 'v');
  return "<html><head><title>" + std::string(10000, 't') +
         "</title></head>\r\n<body background=" + v + ">\r\n<img src=\"" + v +
         "\">\r\n<IMG SRC=" + v + ">\r\n<a href=\"" + v + "\">long</a>\r\n<A HREF=" + v +
         ">LONG</A>\r\n<form ACTION=\"" + v + "\"></form>\r\n</body></html>\r\n";
}

// A thousand background and base tags, in both cases.
std::string ManyTagsPage() {
  return "<html><head><title>Many tags</title>\r\n" +
         Repeat(
             "<BODY BACKGROUND=\"back.gif\"><BASE HREF=\"http://elsewhere/\">\r\n"
             "<td background=\"back.gif\"><base href=\"http://elsewhere/\">\r\n",
             500) +
         "</body></html>\r\n";
}

// Every block grows past the buffer: each short value becomes MISSING.GIF
// or an absolute link many times its length.
std::string GrowingPage() {
  std::string page = "<html><head><title>Growing</title></head><body>\r\n";
  for (int k = 0; k < 2000; ++k) page += "<img src=a><a href=b>";
  return page + "\r\n</body></html>END\r\n";
}

// Image and link values that name files outside the cache and the output
// folder, directly or through the index.
std::string EscapingPage() {
  return "<html><head><title>Escaping</title></head>\r\n"
         "<body background=\"M0/../../x\">\r\n"
         "<img src=\"M0/../../x\"> <IMG SRC=\"M0\\..\\x\"> <img "
         "src=\"file://../../etc/passwd\">\r\n"
         "<IMG SRC=M0\\..\\..\\..\\..\\..\\..\\DECOY.TXT> <img src=\"http://evil/pic.gif\">\r\n"
         "<a href=\"M0/../../x\">up</a> <a href=\"file://../../etc/passwd\">pw</a>\r\n"
         "<a href=\"http://evil/up.htm\">index</a> <form ACTION=\"../../cgi\"></form>\r\n"
         "</body></html>\r\n";
}

// An index as the lookups rely on it: each name, a NUL, then its URL.
std::string CraftedIndex(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string db(64, '\x01');
  for (const auto& [name, url] : entries)
    db += name + std::string(4, '\0') + url + std::string(24, '\0');
  return db;
}

// ---------------------------------------------------------------------------
// The fixture.

class HostileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_fs.CreateRootSkeleton().ok());
    cache_host = root_dir + "/drive_c/NETSCAPE/CACHE";
    out_host = root_dir + "/drive_c/OUT";
    fs::create_directories(cache_host);
    fs::create_directories(out_host);

    // Decoys where the escaping values lead, and a few more around.
    for (const char* decoy :
         {"/root/drive_c/NETSCAPE/x", "/root/drive_c/NETSCAPE/X", "/root/drive_c/x",
          "/root/drive_c/DECOY.TXT", "/root/x", "/root/DECOY.TXT", "/x", "/DECOY.TXT",
          "/etc/passwd", "/root/drive_c/NETSCAPE/CACHE/M0/x"}) {
      base.Put(decoy + 1, "decoy: never to be read or written");
    }

    guarded.allowed = {*RealPath(cache_host), *RealPath(out_host),
                       *RealPath(host_fs.WindowsDirectory())};
    dde.answers = true;
    app = std::make_unique<OvelinApp>(
        Platform{guarded, dde, clock, ui.services(), host_fs.WindowsDirectory()});
    app->CreateWindows();
    app->settings.CacheDir = kCacheDir;
    // As the program wires it: the cache folder of the settings bounds the
    // links planted in it.
    host_fs.SetCacheFolder([this] { return app->settings.CacheDir.str(); });
    app->settings.LinkLocalUrl = true;
    app->settings.ConvertRelativeLinks = true;
  }

  void TearDown() override {
    host_fs.SetCacheFolder(nullptr);
    guarded.Restore();
    EXPECT_EQ(guarded.outside, std::vector<std::string>{}) << "files touched outside";
    for (const std::string& request : Shown()) {
      EXPECT_TRUE(!request.starts_with("file:///") || BrowserFileAllowed(request)) << request;
    }
    // Nothing changes outside the cache and the output folder but what the
    // program was asked to write there.
    std::map<std::string, std::string> after = Snapshot(base.path());
    std::map<std::string, std::string> before = before_;
    for (auto* entries : {&before, &after}) {
      std::erase_if(*entries, [&](const auto& entry) {
        return Within(entry.first, cache_host) || Within(entry.first, out_host);
      });
    }
    EXPECT_EQ(after, before);
  }

  // Lays a file into the cache folder.
  void Put(const std::string& name, std::string_view bytes) {
    base.Put("root/drive_c/NETSCAPE/CACHE/" + name, bytes);
  }
  std::string CacheHost(const std::string& name) const { return cache_host + "/" + name; }

  // The generated sample site and its index, then the hostile files.
  void LayHostileCache() {
    ASSERT_TRUE(sample.WriteTo(host_fs, kCacheDir).ok());
    Put("M0LONGVL.HTM", LongValuesPage());
    Put("M0MANYTG.HTM", ManyTagsPage());
    Put("M0GROWTH.HTM", GrowingPage());
    Put("M0ESCAPE.HTM", EscapingPage());
    Put("M0BAD\xFF\xFE.HTM", "<title>Not UTF-8</title>");
    Put("M0CAF\xC3\x89.HTM", "<title>UTF-8 in CP1252</title>");
    Put("M0BACK\\SL.HTM", "<title>a backslash in the name</title>");
    // Names no 8.3 disk holds: the found-list line keeps 13 characters of a
    // name, and a blank ends the name when the line is read back.
    Put("M0LONGERNAME0001.HTM", "<title>Long name</title>");
    Put("M0 SPACE.HTM", "<title>Blank in the name</title>");
    Put("M0GONE00.HTM", "<title>Gone</title>");
    guarded.vanishing[CacheHost("M0GONE00.HTM")] = "<title>Gone</title>";
    fs::create_symlink("nowhere.htm", CacheHost("M0DANGLE.HTM"));
    fs::create_symlink("M0LOOP2.HTM", CacheHost("M0LOOP1.HTM"));
    fs::create_symlink("M0LOOP1.HTM", CacheHost("M0LOOP2.HTM"));
    ASSERT_EQ(::mkfifo(CacheHost("M0PIPE00.HTM").c_str(), 0600), 0);
    // A device file needs privileges that a container or a user may lack.
    has_device = ::mknod(CacheHost("M0DEVICE.HTM").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    if (!has_device) {
      std::printf("note: no device file in the hostile cache (mknod: %s)\n", std::strerror(errno));
    }
    // Links planted to lead out of the cache, to a private file, to the
    // system's, to a victim where the rebuild writes its default output, and
    // to a private folder; and links that stay inside.
    base.Put("private/secret.gif", "GIF89a private picture");
    base.Put("private/victim.htm", "the user's own page, not to be overwritten");
    base.Put("private/dir/M0HIDDN.HTM", "<title>Private</title>");
    fs::create_symlink(base / "private/secret.gif", CacheHost("M0SECRET.GIF"));
    fs::create_symlink("/etc/passwd", CacheHost("M0PASSWD.HTM"));
    fs::create_symlink(base / "private/victim.htm", CacheHost("ovelin$$.htm"));
    fs::create_directory_symlink(base / "private/dir", CacheHost("M0OUTDIR"));
    fs::create_symlink("M0MANYTG.HTM", CacheHost("M0INLINK.HTM"));
    fs::create_symlink("../CACHE/M0CAF\xC3\x89.HTM", CacheHost("M0UPDOWN.HTM"));
    // A name that would print as two listing lines.
    Put(kNewlineName, "<title>Newline</title>");
    fs::create_directories(CacheHost("M0DIRDOC.HTM"));
    fs::create_directories(CacheHost("M0"));
    if (::geteuid() != 0) {
      Put("M0NOREAD.HTM", "<title>No permissions</title>");
      ::chmod(CacheHost("M0NOREAD.HTM").c_str(), 0);
    }
    // 2 GiB of nothing, and a title past the reach of 32 bits.
    {
      std::ofstream big(CacheHost("M0BIG000.HTM"), std::ios::binary);
      big.seekp(kTwoGiB + 1000);
      big << "<title>Beyond 2 GiB</title>";
    }
    before_ = Snapshot(base.path());
  }

  // Rebuilds a document of the cache into output, as the found window does:
  // a fresh URL field, the document and output set, one run.
  void Rebuild(const std::string& document, const std::string& output) {
    StepWatchdog watchdog("rebuild " + document + " into " + output, kStepLimit);
    app->Found->WWWURL.SetText("");
    app->settings.CurrentDocument = document;
    app->settings.RebuildOutput = output;
    app->rebuild.RebuildDocument();
    guarded.Restore();
    EXPECT_FALSE(app->rebuild.Active());
  }

  std::vector<std::string> TakeMessages() {
    std::vector<std::string> texts = ui.dialogs.MessageTexts();
    ui.dialogs.messages.clear();
    return texts;
  }

  std::vector<std::string> ListLines() const {
    std::vector<std::string> lines;
    for (int k = 0; k < app->Progress->List.Count(); ++k) {
      lines.push_back(app->Progress->List.Item(k).str());
    }
    return lines;
  }

  // The URLs and files the browser was asked to show.
  std::vector<std::string> Shown() const {
    static constexpr std::string_view kRequest = "request ";
    static constexpr std::string_view kArguments = ",,-1,1,,,";
    std::vector<std::string> shown;
    for (const std::string& call : dde.calls) {
      std::string_view item(call);
      if (!item.starts_with(kRequest) || !item.ends_with(kArguments)) continue;
      item.remove_prefix(kRequest.size());
      item.remove_suffix(kArguments.size());
      shown.emplace_back(item);
    }
    return shown;
  }

  // A "file:///c|/..." URL handed to the browser names a file in an allowed
  // folder (or none at all).
  bool BrowserFileAllowed(std::string_view url) {
    std::string path(url.substr(8));
    for (char& c : path) {
      if (c == '|') c = ':';
      if (c == '/') c = '\\';
    }
    return guarded.Allowed(path);
  }

  std::string ReadHost(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::set<std::string> OutFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_host)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  bool has_device = false;
  TempRoot base;
  std::string root_dir = base / "root";
  std::string cache_host;
  std::string out_host;
  HostDosFileSystem host_fs{root_dir};
  GuardedFs guarded{host_fs};
  SilentDde dde;
  PinnedClock clock;
  FakeUi ui;
  std::unique_ptr<OvelinApp> app;
  SampleCache sample;
  std::map<std::string, std::string> before_;
};

// ---------------------------------------------------------------------------
// Listing and searching.

TEST_F(HostileCacheTest, ListsSearchesAndViewsEveryDocumentOfTheCache) {
  LayHostileCache();
  TSrch& srch = *app->Srch;
  TFound& found = *app->Found;
  srch.Dir.SetText(kCacheDir);
  srch.FDateC1.SetText("0000.00.00 00:00");
  srch.TDate.SetText("9999.12.31 23:59");
  const auto listed = [&] {
    std::map<std::string, std::string> titles;
    for (int k = 0; k < found.FoundL.Count(); ++k) {
      const ShortString line = found.FoundL.Item(k);
      titles[FoundLineFileName(line).str()] = std::string(line.view().substr(kFoundMarkColumn));
    }
    return titles;
  };
  const std::string gone_message =
      "c:\\netscape\\cache\\M0GONE00.HTM  is not readable for text search.";
  const std::string noread_message =
      "c:\\netscape\\cache\\M0NOREAD.HTM  is not readable for text search.";

  // The whole cache: every regular file counts, with its size; links that
  // lead nowhere, FIFOs, directories and names the DOS side cannot hold are
  // no files of it.
  {
    StepWatchdog watchdog("list the cache", kStepLimit);
    found.FillList();
    guarded.Restore();
  }
  // Links that stay in the cache are listed as their files; the newline
  // name is listed on one line, written out (its 13 columns).
  std::set<std::string> expected_names = {
      "M0LONGVL.HTM",  "M0MANYTG.HTM", "M0GROWTH.HTM",  "M0ESCAPE.HTM",  "M0BAD\xFF\xFE.HTM",
      "M0CAF\xC9.HTM", "M0GONE00.HTM", "M0BIG000.HTM",  "M0LONGERNAME0", "M0",
      "M0INLINK.HTM",  "M0UPDOWN.HTM", "M0A\\n1999.01."};
  std::vector<std::string> expected_messages = {gone_message};
  if (::geteuid() != 0) {
    expected_names.insert("M0NOREAD.HTM");
    expected_messages.push_back(noread_message);
  }
  for (const SampleDocument& document : sample.documents()) {
    if (!HasUnlistedExtension(document.name)) expected_names.insert(document.name);
  }
  std::int32_t files = 0;
  std::int64_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(cache_host)) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    if (name.front() == '.' || name.find('\\') != std::string::npos ||
        !fs::is_regular_file(entry.path(), error)) {
      continue;
    }
    // A link that leads out of the cache is no file of it.
    if (entry.is_symlink() && !Within(fs::canonical(entry.path()).string(), cache_host)) continue;
    ++files;
    bytes += static_cast<std::int64_t>(fs::file_size(entry.path()));
  }
  std::map<std::string, std::string> titles = listed();
  std::set<std::string> names;
  for (const auto& [name, title] : titles) names.insert(name);
  EXPECT_EQ(names, expected_names);
  EXPECT_EQ(titles["M0BIG000.HTM"], "Beyond 2 GiB") << "a title past 2 GiB is read where it is";
  EXPECT_EQ(titles["M0BAD\xFF\xFE.HTM"], "Not UTF-8") << "the name leads back to its file";
  EXPECT_EQ(titles["M0CAF\xC9.HTM"], "UTF-8 in CP1252");
  EXPECT_EQ(titles["M0GONE00.HTM"], "?");
  EXPECT_EQ(titles["M0INLINK.HTM"], "Many tags");
  EXPECT_EQ(titles["M0UPDOWN.HTM"], "UTF-8 in CP1252");
  EXPECT_EQ(titles["M0A\\n1999.01."], "Newline");
  for (int k = 0; k < found.FoundL.Count(); ++k) {
    EXPECT_EQ(found.FoundL.Item(k).view().find_first_of("\r\n"), std::string_view::npos)
        << "one file, one line";
  }
  EXPECT_EQ(titles["M0LONGVL.HTM"], std::string(255 - kFoundMarkColumn, 't'));
  EXPECT_EQ(found.NFiles.caption().str(), std::to_string(files) + " Files");
  EXPECT_EQ(found.KB.caption().str(), std::to_string(bytes / 1024) + " K") << "over 2 GiB";
  EXPECT_EQ(TakeMessages(), expected_messages);

  // Searched for a text: only the 2 GiB file holds it; the unreadable file
  // is reported by the text probe and gets no line.
  srch.STxt.SetText("BEYOND 2 gib");
  {
    StepWatchdog watchdog("search the cache", kStepLimit);
    found.FillList();
    guarded.Restore();
  }
  titles = listed();
  EXPECT_EQ(titles, (std::map<std::string, std::string>{{"M0BIG000.HTM", "Beyond 2 GiB"}}));
  EXPECT_EQ(TakeMessages(), expected_messages);

  // Every document of the whole listing viewed from the found window: each
  // run ends, a run is stopped by the user after 40 blocks (the 2 GiB file
  // would take hours), and only the unreadable files report a failure.
  srch.STxt.SetText("");
  found.FillList();
  guarded.Restore();
  TakeMessages();
  int blocks = 0;
  ui.loop.on_process_messages = [&] {
    if (app->rebuild.Active() && ++blocks % 40 == 0) app->Progress->CancelClick();
  };
  for (int k = 0; k < found.FoundL.Count(); ++k) {
    StepWatchdog watchdog("view " + found.FoundL.Item(k).str(), kStepLimit);
    blocks = 0;
    found.FoundL.SetItemIndex(k);
    found.VDocClick();
    guarded.Restore();
    EXPECT_FALSE(app->rebuild.Active());
  }
  std::vector<std::string> messages = TakeMessages();
  std::erase(messages, "BUF too small for this document");
  // The long name, cut to its 13 columns, and the one with a blank, cut at
  // the blank, lead the run to names that are no files.
  expected_messages = {"Error reading: c:\\netscape\\cache\\m0gone00.htm",
                       "c:\\netscape\\cache\\m0 not found!",
                       "c:\\netscape\\cache\\m0a\\n1999.01. not found!",
                       "c:\\netscape\\cache\\m0longername0 not found!"};
  if (::geteuid() != 0) {
    expected_messages.push_back("Error reading: c:\\netscape\\cache\\m0noread.htm");
  }
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages, expected_messages);
}

TEST_F(HostileCacheTest, EntriesThatAreNoFilesAreReportedWhenProbedByName) {
  LayHostileCache();
  // Named directly, as the command-line tool names them, the entries that
  // are no readable files are reported once each and give no title.
  StepWatchdog watchdog("probe entries that are no files", kStepLimit);
  // Links out of the cache are files that do not exist.
  std::vector<std::string> names = {"M0DANGLE.HTM", "M0LOOP1.HTM",          "M0PIPE00.HTM",
                                    "M0DIRDOC.HTM", "M0GONE00.HTM",         "M0PASSWD.HTM",
                                    "M0SECRET.GIF", "M0OUTDIR\\M0HIDDN.HTM"};
  if (has_device) names.push_back("M0DEVICE.HTM");
  for (const std::string& name : names) {
    const std::string path = std::string(kCacheDir) + "\\" + name;
    EXPECT_FALSE(app->probes.FileContainsText(path, "title", false)) << name;
    guarded.Restore();
    EXPECT_EQ(app->probes.DocumentTitle(path).str(), "?") << name;
    guarded.Restore();
    const std::string message = path + "  is not readable for text search.";
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{message, message}));
  }
}

// ---------------------------------------------------------------------------
// Rebuilding.

TEST_F(HostileCacheTest, RebuildsEveryHostilePageInPlaceAndIntoAnotherFolder) {
  LayHostileCache();
  const std::string view = std::string(kCacheDir) + "\\OVELIN$$.HTM";
  for (const char* name : {"M0LONGVL.HTM", "M0MANYTG.HTM", "M0GROWTH.HTM", "M0BAD\xFF\xFE.HTM"}) {
    for (const std::string& output : {view, std::string(kOutDir) + "\\" + name}) {
      Rebuild(std::string(kCacheDir) + "\\" + name, output);
      std::vector<std::string> messages = TakeMessages();
      if (std::string_view(name) == "M0GROWTH.HTM") {
        // The growing page warns, once for every link searched past the
        // warning length, and goes on.
        EXPECT_FALSE(messages.empty());
        std::erase(messages, "BUF too small for this document");
      }
      EXPECT_EQ(messages, std::vector<std::string>{}) << name << " into " << output;
      EXPECT_TRUE(host_fs.FileExists(output)) << output;
    }
  }
  // A new name is made in UTF-8. The growing page's image value "a" is part
  // of URLs in the index, and the first of them brings its file along.
  std::set<std::string> copied{"M0LONGVL.HTM", "M0MANYTG.HTM", "M0GROWTH.HTM",
                               Cp1252ToUtf8("M0BAD\xFF\xFE.HTM")};
  const ShortString first_a = app->index.CacheFileForUrl("a");
  if (first_a.view() != "MISSING.GIF") copied.insert(first_a.str());
  EXPECT_EQ(OutFolder(), copied);

  // Long values are cut at 254 characters before they are looked up.
  const std::string long_out = ReadHost(out_host + "/M0LONGVL.HTM");
  EXPECT_NE(long_out.find("<img src=\"MISSING.GIF" + std::string(10000 - 254, 'v') + "\">"),
            std::string::npos);

  // Only the first base tag is switched off, only the first background is
  // rewritten; the rest stand as they were.
  const auto count = [](std::string_view text, std::string_view part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1)) {
      ++n;
    }
    return n;
  };
  const std::string many_out = ReadHost(out_host + "/M0MANYTG.HTM");
  EXPECT_EQ(count(many_out, "<xase href"), 1);
  EXPECT_EQ(count(many_out, "<base href"), 499);
  EXPECT_EQ(count(many_out, "<BASE HREF"), 500);
  EXPECT_EQ(count(many_out, " BACKGROUND=\"MISSING.GIF\""), 1);
  EXPECT_EQ(count(many_out, "\"back.gif\""), 999);

  // The growing page loses none of its bytes: every block is written whole,
  // rewritten or not, and the last block's end arrives.
  const std::string growth_out = ReadHost(out_host + "/M0GROWTH.HTM");
  EXPECT_TRUE(growth_out.ends_with("</body></html>END\r\n"));
  EXPECT_GT(growth_out.size(), GrowingPage().size());
}

TEST_F(HostileCacheTest, ValuesThatLeaveTheCacheAreListedButNeverFollowed) {
  LayHostileCache();
  // The index, too, names files outside the cache for some URLs.
  Put("fat.db", CraftedIndex({{"M0ESCAPE.HTM", "http://evil/escape.htm"},
                              {"M0\\..\\..\\X", "http://evil/pic.gif"},
                              {"M0/../../x", "http://evil/up.htm"}}));
  before_ = Snapshot(base.path());

  for (const std::string& output :
       {std::string(kCacheDir) + "\\OVELIN$$.HTM", std::string(kOutDir) + "\\ESCAPE.HTM"}) {
    Rebuild(std::string(kCacheDir) + "\\M0ESCAPE.HTM", output);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{}) << output;
    const auto line = [](std::string value, std::string_view rest) {
      value.resize(45, ' ');
      return value + std::string(rest);
    };
    EXPECT_EQ(ListLines(), (std::vector<std::string>{
                               line("M0/../../x", "M0/../../x not found"),
                               line("M0\\..\\..\\..\\..\\..\\..\\DECOY.TXT",
                                    "M0\\..\\..\\..\\..\\..\\..\\DECOY.TXT not found"),
                               line("M0\\..\\x", "M0\\..\\x not found"),
                               line("file://../../etc/passwd", "file://../../etc/passwd not found"),
                               line("http://evil/pic.gif", "M0\\..\\..\\X not found"),
                               line("http://evil/up.htm", "M0/../../x not found"),
                           }))
        << output;
    // The user opens every listed image: the browser is handed each path as
    // the line names it, and none of them may lie outside the cache (checked
    // for every request at the end).
    for (int k = 0; k < app->Progress->List.Count(); ++k) {
      app->Progress->List.SetItemIndex(k);
      app->Progress->ViewClick();
    }
  }
  EXPECT_EQ(OutFolder(), std::set<std::string>{"ESCAPE.HTM"});
  // The watch itself tells the decoys from the cache.
  EXPECT_FALSE(guarded.Allowed("C:\\NETSCAPE\\CACHE\\M0\\..\\..\\x"));
  EXPECT_FALSE(guarded.Allowed("C:\\DECOY.TXT"));
  EXPECT_TRUE(guarded.Allowed("C:\\NETSCAPE\\CACHE\\M0\\x"));
  const std::string page = ReadHost(out_host + "/ESCAPE.HTM");
  EXPECT_NE(page.find("<img src=\"M0\\..\\..\\X\">"), std::string::npos) << page;
  // The dots before a value are skipped and then replaced with it.
  EXPECT_NE(page.find("<form ACTION=\"http://evil/../cgi\">"), std::string::npos) << page;
}

TEST_F(HostileCacheTest, EntriesThatAreNoReadableFilesEndTheRunWithItsMessage) {
  LayHostileCache();
  struct Case {
    const char* name;
    std::string message;  // lower case: the run normalizes the path
  };
  std::vector<Case> cases = {
      {"M0DANGLE.HTM", "c:\\netscape\\cache\\m0dangle.htm not found!"},
      {"M0LOOP1.HTM", "c:\\netscape\\cache\\m0loop1.htm not found!"},
      {"M0PIPE00.HTM", "c:\\netscape\\cache\\m0pipe00.htm not found!"},
      {"M0DIRDOC.HTM", "c:\\netscape\\cache\\m0dirdoc.htm not found!"},
      {"M0GONE00.HTM", "Error reading: c:\\netscape\\cache\\m0gone00.htm"},
      // Planted links that lead out of the cache.
      {"M0PASSWD.HTM", "c:\\netscape\\cache\\m0passwd.htm not found!"},
      {"M0OUTDIR\\M0HIDDN.HTM", "c:\\netscape\\cache\\m0outdir\\m0hiddn.htm not found!"},
  };
  if (has_device) {
    cases.push_back({"M0DEVICE.HTM", "c:\\netscape\\cache\\m0device.htm not found!"});
  }
  if (::geteuid() != 0) {
    cases.push_back({"M0NOREAD.HTM", "Error reading: c:\\netscape\\cache\\m0noread.htm"});
  }
  for (const Case& c : cases) {
    Rebuild(std::string(kCacheDir) + "\\" + c.name, std::string(kOutDir) + "\\" + c.name);
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{c.message}) << c.name;
  }
  // Only a document that was there when the run began gets an output
  // (empty: its reading failed at once).
  EXPECT_EQ(OutFolder(), std::set<std::string>{});
}

TEST_F(HostileCacheTest, ARebuildReplacesALinkPlantedAtItsOutputAndNeverWritesThroughIt) {
  LayHostileCache();
  // The default output, OVELIN$$.HTM in the cache, is planted as a link
  // (ovelin$$.htm) to the user's own page outside the cache.
  const SampleDocument& page = sample.documents().front();
  Rebuild(std::string(kCacheDir) + "\\" + page.name, std::string(kCacheDir) + "\\OVELIN$$.HTM");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(ReadHost(base / "private/victim.htm"), "the user's own page, not to be overwritten");
  EXPECT_FALSE(fs::is_symlink(CacheHost("ovelin$$.htm")));
  EXPECT_NE(ReadHost(CacheHost("ovelin$$.htm")).find("<"), std::string::npos);
  EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(HostileCacheTest, LinksOutOfTheCacheAreNeitherCopiedNorRebuilt) {
  LayHostileCache();
  // A page whose index names the planted links for its image and its link.
  Put("M0LEAK00.HTM",
      "<title>Leak</title><img src=\"http://evil/secret.gif\"> <img src=\"http://evil/page.gif\">"
      "<a href=\"http://evil/passwd.htm\">pw</a>\r\n");
  Put("M0PAGE00.GIF", "GIF89a a picture of the cache");
  Put("fat.db", CraftedIndex({{"M0LEAK00.HTM", "http://evil/leak.htm"},
                              {"M0SECRET.GIF", "http://evil/secret.gif"},
                              {"M0PAGE00.GIF", "http://evil/page.gif"},
                              {"M0PASSWD.HTM", "http://evil/passwd.htm"}}));
  before_ = Snapshot(base.path());
  app->settings.LinkLocalUrl = true;
  Rebuild(std::string(kCacheDir) + "\\M0LEAK00.HTM", std::string(kOutDir) + "\\LEAK.HTM");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  std::vector<std::string> statuses;
  for (const std::string& line : ListLines()) statuses.push_back(line.substr(45));
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<std::string>{"M0PAGE00.GIF copied", "M0PASSWD.HTM not found",
                                                "M0SECRET.GIF not found"}));
  EXPECT_EQ(OutFolder(), (std::set<std::string>{"LEAK.HTM", "M0PAGE00.GIF"}));
  // Nor is the planted page rebuilt, whatever names it.
  Rebuild(std::string(kCacheDir) + "\\M0PASSWD.HTM", std::string(kOutDir) + "\\PASSWD.HTM");
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"c:\\netscape\\cache\\m0passwd.htm not found!"});
  EXPECT_EQ(OutFolder(), (std::set<std::string>{"LEAK.HTM", "M0PAGE00.GIF"}));
}

TEST_F(HostileCacheTest, AFullDiskKeepsThePreviousOutputAndSaysSo) {
  LayHostileCache();
  base.Put("root/drive_c/OUT/index.htm", "the previous output");
  before_ = Snapshot(base.path());
  guarded.free_space = 10;
  const SampleDocument& page = sample.documents().front();
  Rebuild(std::string(kCacheDir) + "\\" + page.name, std::string(kOutDir) + "\\index.htm");
  EXPECT_EQ(TakeMessages(),
            std::vector<std::string>{"Error writing: C:\\OUT\\index.htm (Disk full)"});
  EXPECT_EQ(ReadHost(out_host + "/index.htm"), "the previous output");
  EXPECT_EQ(OutFolder(), std::set<std::string>{"index.htm"}) << "the new file is removed";
  EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(HostileCacheTest, A2GiBDocumentIsRebuiltBlockByBlockUntilTheUserStops) {
  LayHostileCache();
  base.Put("root/drive_c/OUT/BIG.HTM", "the previous output");
  int blocks = 0;
  ui.loop.on_process_messages = [&] {
    if (app->rebuild.Active() && ++blocks == 3) app->Progress->CancelClick();
  };
  Rebuild(std::string(kCacheDir) + "\\M0BIG000.HTM", std::string(kOutDir) + "\\BIG.HTM");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
  EXPECT_EQ(blocks, 3);
  // Three blocks of nothing were written to a new file, which the stop
  // removed: the previous output stands, and nothing was shown.
  EXPECT_EQ(ReadHost(out_host + "/BIG.HTM"), "the previous output");
  EXPECT_EQ(OutFolder(), std::set<std::string>{"BIG.HTM"});
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_EQ(app->Progress->Gauge1.max(), std::numeric_limits<int>::max());
}

// ---------------------------------------------------------------------------
// Broken indexes.

TEST_F(HostileCacheTest, AnIndexOfRandomBytesOrCutInAnEntryOnlyLosesTheLookups) {
  LayHostileCache();
  const std::string index = sample.IndexBytes();
  ASSERT_FALSE(index.empty());
  const SampleDocument& page = sample.documents().front();
  ASSERT_EQ(page.mime, "text/html");

  std::mt19937 random(1996);
  std::string noise(index.size(), '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // Cut in the middle of the URL of the page's first image.
  const std::string image_url = sample.documents()[1].url;
  const std::size_t entry = index.find(image_url);
  ASSERT_NE(entry, std::string::npos);
  const std::string cut = index.substr(0, entry + image_url.size() / 2);

  for (const std::string& bytes : {noise, cut}) {
    Put("fat.db", bytes);
    before_ = Snapshot(base.path());
    for (const std::string& output :
         {std::string(kCacheDir) + "\\OVELIN$$.HTM", std::string(kOutDir) + "\\PAGE.HTM"}) {
      Rebuild(std::string(kCacheDir) + "\\" + page.name, output);
      EXPECT_EQ(TakeMessages(), std::vector<std::string>{});
      for (const std::string& line : ListLines()) {
        // Every value names a sample file, or MISSING.GIF, which the cache
        // does not hold.
        std::string name = line.substr(45);
        name.resize(name.find(' '));
        const bool known = std::any_of(sample.documents().begin(), sample.documents().end(),
                                       [&](const SampleDocument& d) { return d.name == name; });
        EXPECT_TRUE(known || name.starts_with("MISSING.GIF")) << line;
      }
    }
    // Without its entry the cut image is not found.
    if (bytes.find(image_url) == std::string::npos) {
      EXPECT_EQ(app->index.CacheFileForUrl(image_url).str(), "MISSING.GIF");
    }
  }
}

}  // namespace
}  // namespace ovelin::testing
