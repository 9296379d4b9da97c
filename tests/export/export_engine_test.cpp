/*
 * Tests RunExport end to end against an in-memory DOS-style file system that holds a small cached
 * site, writing a mirror folder and a gzip WARC file under a temporary root. The fixture creates
 * each cache file and its ExportRecord together through Add, so a record's size always matches its
 * bytes. Request chooses which outputs to ask for, and Run passes the shared stop flag and result_
 * to RunExport, using a silent progress sink when none is given. Results are read back from disk,
 * and the WARC goes through the strict test reader. Tests that replace the cache must do so before
 * calling Run.
 */
#include "export/export_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "export/warc_reader.h"
#include "export/warc_writer.h"
#include "platform/host_dosfs.h"
#include "platform/temp_root.h"
#include "support/memory_fs.h"

namespace ovelin {
namespace {

namespace fs = std::filesystem;
using testing::MemoryDosFileSystem;
using testing::TempRoot;
using namespace std::string_literals;

// Cache folder in DOS form; every cache file path is built by joining it and a file name with a
// backslash.
constexpr char kCache[] = "C:\\CACHE";

// Collects what the export reports so tests can inspect it; given a stop flag, it raises that flag
// once the advanced document count reaches stop_after, which lets a test halt the export at a
// chosen point.
class RecordingProgress : public ExportProgress {
 public:
  explicit RecordingProgress(std::atomic<bool>* stop = nullptr, std::size_t stop_after = 0)
      : stop_(stop), stop_after_(stop_after) {}
  // Only the document count is kept; the byte total is ignored.
  void Planned(std::size_t documents, std::int64_t) override { planned = documents; }
  void Advanced(std::size_t documents, std::int64_t) override {
    // The test is >= rather than ==, so the flag is still raised when a report skips past the
    // threshold.
    if (stop_ != nullptr && documents >= stop_after_) stop_->store(true);
  }
  void Problem(std::string_view message) override { problems.emplace_back(message); }
  void Note(std::string_view message) override { notes.emplace_back(message); }

  std::size_t planned = 0;
  std::vector<std::string> problems;
  std::vector<std::string> notes;

 private:
  std::atomic<bool>* stop_;
  std::size_t stop_after_;
};

// A small site: a page with an image, a background, a link to a second
// cached page, a link and an image the cache lacks, and a file no record names.
class ExportEngineTest : public ::testing::Test {
 protected:
  // Four recorded documents, plus two files that no record names (M0Z.TXT and fat.db), which the
  // mirror places under _unindexed. Fetch times differ by day and minute, so order and file times
  // can be checked.
  ExportEngineTest() {
    fs_.AddDirectory(kCache);
    Add("M0A.HTM", "http://h/d/p.html", "text/html",
        "<HTML><TITLE>Page P</TITLE><BODY BACKGROUND=\"/img/bg.gif\">\n"
        "<IMG SRC=\"http://H/img/i.gif\" ALT=\"i\"><a href=q.html#part>Q</a>\n"
        "<a href=\"http://elsewhere/x.html\">X</a> <img src=../gone.gif>\n"
        "<a href=\"mailto:me@h\">mail</a> <a href=\"#top\">top</a></BODY>",
        {1996, 5, 13, 9, 0, 0});
    Add("M0B.GIF", "http://h/img/i.gif", "image/gif", "GIF89a-i", {1996, 5, 13, 9, 1, 0});
    // The index gives no MIME type here, so the WARC and the manifest have to derive image/gif
    // from the .GIF extension.
    Add("M0C.GIF", "http://h/img/bg.gif", "", "GIF89a-bg", {1996, 5, 13, 9, 2, 0});
    Add("M0D.HTM", "http://h/d/q.html", "text/html", "<title>Q</title>See <a href=p.html>P</a>",
        {1996, 5, 12, 8, 0, 0});
    fs_.AddFile("C:\\CACHE\\M0Z.TXT", "loose", {1996, 5, 14, 0, 0, 0});
    fs_.AddFile("C:\\CACHE\\fat.db", "index", {1996, 5, 14, 0, 0, 0});
  }

  // Record order follows the order of Add calls; WarcHoldsEveryIndexedDocumentByteForByte relies
  // on this to match WARC records to records_ by index. The two trailing fields are left at zero.
  void Add(std::string name, std::string url, std::string mime, std::string bytes,
           DosDateTime time) {
    fs_.AddFile(std::string(kCache) + "\\" + name, bytes, time);
    records_.push_back({url, name, mime, static_cast<std::uint32_t>(bytes.size()), 0, 0});
  }

  // Both outputs sit under the temp root and outside the cache folder: the mirror at out, the WARC
  // at cache.warc.gz. Either one can be left out.
  ExportRequest Request(bool mirror = true, bool warc = true) const {
    ExportRequest request;
    request.cache_dir = kCache;
    if (mirror) request.mirror_dir = root_ / "out";
    if (warc) request.warc_file = root_ / "cache.warc.gz";
    return request;
  }

  // result_ is overwritten by each run; stop_ is the same flag a RecordingProgress built on &stop_
  // sets.
  Status Run(const ExportRequest& request, RecordingProgress* progress = nullptr) {
    RecordingProgress quiet;
    return RunExport(fs_, records_, request, progress ? *progress : quiet, stop_, &result_);
  }

  std::vector<testing::ReadWarcRecord> Warc(std::string_view name = "cache.warc.gz") const {
    std::vector<testing::ReadWarcRecord> records;
    std::string error;
    EXPECT_TRUE(testing::ReadWarcFile(root_.Get(name), &records, &error)) << error;
    return records;
  }

  // Lists every non-directory entry, relative to folder and sorted, so it can be compared with an
  // expected list whatever order the iteration gives.
  std::vector<std::string> FilesBelow(const std::string& folder) const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_directory()) files.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  MemoryDosFileSystem fs_;
  std::vector<ExportRecord> records_;
  TempRoot root_;
  std::atomic<bool> stop_{false};
  ExportResult result_;
};

TEST_F(ExportEngineTest, MirrorRewritesLinksAndListsWhatIsMissing) {
  ASSERT_TRUE(Run(Request(true, false)).ok());
  EXPECT_EQ(result_.documents, 6u);
  EXPECT_EQ(FilesBelow(root_ / "out"),
            (std::vector<std::string>{"_unindexed/M0Z.TXT", "_unindexed/fat.db", "h/d/p.html",
                                      "h/d/q.html", "h/img/bg.gif", "h/img/i.gif", "index.html",
                                      "manifest.csv", "missing.csv"}));
  EXPECT_EQ(root_.Get("out/h/d/p.html"),
            "<HTML><TITLE>Page P</TITLE><BODY BACKGROUND=\"../img/bg.gif\">\n"
            "<IMG SRC=\"../img/i.gif\" ALT=\"i\"><a href=q.html#part>Q</a>\n"
            "<a href=\"http://elsewhere/x.html\">X</a> <img src=http://h/gone.gif>\n"
            "<a href=\"mailto:me@h\">mail</a> <a href=\"#top\">top</a></BODY>");
  EXPECT_EQ(root_.Get("out/h/img/i.gif"), "GIF89a-i");
  EXPECT_EQ(root_.Get("out/_unindexed/M0Z.TXT"), "loose");
  EXPECT_EQ(root_.Get("out/missing.csv"),
            "referring_url,missing_url,kind\r\n"
            "http://h/d/p.html,http://elsewhere/x.html,page\r\n"
            "http://h/d/p.html,http://h/gone.gif,image\r\n");
  // The bg.gif row shows image/gif even though its index type is empty, and 9 for both size and
  // content_length, which is the length of "GIF89a-bg".
  const std::string manifest = root_.Get("out/manifest.csv");
  EXPECT_TRUE(
      manifest.starts_with("url,local_path,cache_file,mime_type,size,content_length,"
                           "fetched,last_modified,expires,title\r\n"));
  EXPECT_NE(manifest.find("http://h/d/p.html,h/d/p.html,M0A.HTM,text/html,"), std::string::npos);
  EXPECT_NE(manifest.find(",Page P\r\n"), std::string::npos);
  EXPECT_NE(manifest.find("http://h/img/bg.gif,h/img/bg.gif,M0C.GIF,image/gif,9,9,"),
            std::string::npos);
  // The index page: every document, oldest fetch first, linked.
  const std::string index = root_.Get("out/index.html");
  // q.html was fetched on the 12th, before p.html on the 13th, and the unindexed file is dated the
  // 14th, so the three links should appear in that order.
  const std::size_t q = index.find("href=\"h/d/q.html\"");
  const std::size_t p = index.find("href=\"h/d/p.html\"");
  const std::size_t loose = index.find("href=\"_unindexed/M0Z.TXT\"");
  EXPECT_NE(q, std::string::npos);
  EXPECT_LT(q, p);
  EXPECT_LT(p, loose);
  EXPECT_NE(index.find("<td>Page P</td>"), std::string::npos);
  // The mirror's files carry the fetch times.
  struct stat st {};
  ASSERT_EQ(stat((root_ / "out/h/img/i.gif").c_str(), &st), 0);
  std::tm local{};
  const std::time_t mtime = st.st_mtime;
  localtime_r(&mtime, &local);
  EXPECT_EQ(local.tm_min, 1);
}

TEST_F(ExportEngineTest, BaseHrefResolvesLinksAndPointsAtThePageItself) {
  records_.clear();
  fs_ = MemoryDosFileSystem();
  fs_.AddDirectory(kCache);
  Add("M0A.HTM", "http://h/d/p.html", "text/html",
      "<base href=\"http://h/other/\"><img src=\"i.gif\"><a href=\"/d/p.html\">me</a>", {});
  Add("M0B.GIF", "http://h/other/i.gif", "image/gif", "GIF", {});
  ASSERT_TRUE(Run(Request(true, false)).ok());
  EXPECT_EQ(root_.Get("out/h/d/p.html"),
            "<base href=\"p.html\"><img src=\"../other/i.gif\"><a href=\"p.html\">me</a>");
}

// Expects one warcinfo record followed by one resource per record, in index order. Each block is
// compared with the cache bytes and its digest with the SHA-1 label of that block. After a
// finished run, no .part file is left beside the WARC.
TEST_F(ExportEngineTest, WarcHoldsEveryIndexedDocumentByteForByte) {
  ASSERT_TRUE(Run(Request(false, true)).ok());
  EXPECT_EQ(result_.warc_written, root_ / "cache.warc.gz");
  EXPECT_FALSE(fs::exists(root_ / "cache.warc.gz.part"));
  const auto records = Warc();
  ASSERT_EQ(records.size(), 1 + records_.size());
  EXPECT_EQ(records[0].headers.at("WARC-Type"), "warcinfo");
  for (std::size_t i = 0; i < records_.size(); ++i) {
    const auto& record = records[i + 1];
    EXPECT_EQ(record.headers.at("WARC-Target-URI"), records_[i].url);
    EXPECT_EQ(record.block, *fs_.Contents(std::string(kCache) + "\\" + records_[i].file_name));
    Sha1 sha1;
    sha1.Update(record.block);
    EXPECT_EQ(record.headers.at("WARC-Block-Digest"), sha1.FinishLabel());
  }
  // The type comes from the index, else from the extension.
  EXPECT_EQ(records[1].headers.at("Content-Type"), "text/html");
  EXPECT_EQ(records[3].headers.at("Content-Type"), "image/gif");
  // The date is the cache file's last write, in UTC.
  std::tm local{};
  local.tm_year = 96;
  local.tm_mon = 4;
  local.tm_mday = 13;
  local.tm_hour = 9;
  local.tm_isdst = -1;
  EXPECT_EQ(records[1].headers.at("WARC-Date"), WarcDate(std::mktime(&local)));
}

// The page is named in lower case and still matches M0A.HTM, so the match ignores case. It brings
// i.gif and bg.gif but not q.html or the unindexed files; the WARC holds warcinfo plus three
// resources, which makes 4.
TEST_F(ExportEngineTest, ChosenPagesBringTheImagesTheyShowAndNothingElse) {
  ExportRequest request = Request(true, true);
  request.pages = std::vector<std::string>{"m0a.htm"};
  ASSERT_TRUE(Run(request).ok());
  EXPECT_EQ(FilesBelow(root_ / "out"),
            (std::vector<std::string>{"h/d/p.html", "h/img/bg.gif", "h/img/i.gif", "index.html",
                                      "manifest.csv", "missing.csv"}));
  // q.html was not chosen: the link to it goes to the web.
  EXPECT_NE(root_.Get("out/h/d/p.html").find("href=http://h/d/q.html#part>"), std::string::npos);
  EXPECT_EQ(Warc().size(), 4u);
}

// M0B.GIF cannot be opened, and M0L.GIF (5 MiB) fails to read after 3 MiB. Both are reported in
// that order and are absent from the mirror. The WARC holds warcinfo plus the five records minus
// the two failures.
TEST_F(ExportEngineTest, UnreadableDocumentsAreReportedAndSkipped) {
  fs_.fail_open.insert(MemoryDosFileSystem::Key("C:\\CACHE\\M0B.GIF"));
  // A large file whose read fails half-way: its WARC record is taken back.
  Add("M0L.GIF", "http://h/large.gif", "image/gif", std::string(5 << 20, 'L'), {});
  fs_.fail_read_after[MemoryDosFileSystem::Key("C:\\CACHE\\M0L.GIF")] = 3 << 20;
  RecordingProgress progress;
  ASSERT_TRUE(Run(Request(true, true), &progress).ok());
  EXPECT_EQ(result_.failed, 2u);
  ASSERT_EQ(progress.problems.size(), 2u);
  EXPECT_NE(progress.problems[0].find("M0B.GIF"), std::string::npos);
  EXPECT_NE(progress.problems[1].find("M0L.GIF"), std::string::npos);
  EXPECT_FALSE(fs::exists(root_ / "out/h/img/i.gif"));
  EXPECT_FALSE(fs::exists(root_ / "out/h/large.gif"));
  EXPECT_TRUE(fs::exists(root_ / "out/h/img/bg.gif"));
  EXPECT_EQ(Warc().size(), 1 + records_.size() - 2);
}

// Stopping at four documents covers the two unindexed files and the two pages. Only the pages have
// WARC records, so the .part file holds warcinfo plus two resources, which makes 3. It is never
// renamed, and result_ points at it.
TEST_F(ExportEngineTest, StoppedExportKeepsAValidPartFile) {
  // The mirror is written folder by folder: _unindexed's two files (no
  // records), then h/d/p.html and h/d/q.html.
  RecordingProgress progress(&stop_, 4);
  ASSERT_TRUE(Run(Request(true, true), &progress).ok());
  EXPECT_TRUE(result_.stopped);
  EXPECT_EQ(result_.documents, 4u);
  EXPECT_FALSE(fs::exists(root_ / "cache.warc.gz"));
  EXPECT_EQ(result_.warc_written, root_ / "cache.warc.gz.part");
  EXPECT_EQ(Warc("cache.warc.gz.part").size(), 3u);
  ASSERT_FALSE(progress.notes.empty());
  EXPECT_NE(progress.notes.back().find("valid up to its last whole record"), std::string::npos);
  // The mirror's lists cover what was done.
  EXPECT_TRUE(fs::exists(root_ / "out/index.html"));
}

// Dot segments, an empty or dotted host, encoded dots, backslashes, an embedded NUL (kept by the s
// suffix), control bytes, 1000-byte segments, relative URLs and an empty URL. All eleven must
// export without failure, leave nothing beside out except the WARC, and give no path part that is
// .. or longer than 255 bytes.
TEST_F(ExportEngineTest, HostileUrlsStayInsideTheMirror) {
  records_.clear();
  fs_ = MemoryDosFileSystem();
  fs_.AddDirectory(kCache);
  const std::string urls[] = {
      "http://h/../../escape1.html",
      "http://../escape2.gif",
      "http:///tmp/escape3.gif",
      "http://h/a/%2e%2e/%2e%2e/escape4.gif",
      "http://h/a\\..\\..\\escape5.gif",
      "http://h/nul\0/../escape6.gif"s,
      "http://h/ctl\x01\n\r\x7F.gif",
      "http://h/" + std::string(1000, 'x') + "/" + std::string(1000, 'y') + ".gif",
      "/absolute/escape7.gif",
      "../escape8.gif",
      "",
  };
  // The counter names the files M00.GIF up to M010.GIF.
  int n = 0;
  for (const std::string& url : urls) {
    Add("M0" + std::to_string(n++) + ".GIF", url, "image/gif", "x", {});
  }
  ASSERT_TRUE(Run(Request(true, true)).ok());
  EXPECT_EQ(result_.failed, 0u);
  EXPECT_EQ(result_.documents, std::size(urls));
  // Nothing beside the mirror but the WARC file; every name short enough.
  std::vector<std::string> top;
  for (const auto& entry : fs::directory_iterator(root_.path())) {
    top.push_back(entry.path().filename());
  }
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"cache.warc.gz", "out"}));
  for (const std::string& file : FilesBelow(root_ / "out")) {
    for (const auto& part : fs::path(file)) {
      EXPECT_LE(part.string().size(), 255u) << file;
      EXPECT_NE(part, "..") << file;
    }
  }
  EXPECT_EQ(Warc().size(), 1 + std::size(urls));
}

// out/h/d is a link to elsewhere, and out/manifest.csv is a link to elsewhere/p.html. Even with
// force, the manifest link makes the run fail. Once it is removed, the two pages under the linked
// h/d fail, the images under h/img are written, and elsewhere is left unchanged.
TEST_F(ExportEngineTest, LinksInsideTheMirrorAreNeverFollowed) {
  root_.MakeDir("elsewhere");
  root_.Put("elsewhere/p.html", "keep me");
  root_.MakeDir("out/h");
  ASSERT_EQ(symlink((root_ / "elsewhere").c_str(), (root_ / "out/h/d").c_str()), 0);
  ASSERT_EQ(symlink((root_ / "elsewhere/p.html").c_str(), (root_ / "out/manifest.csv").c_str()), 0);
  ExportRequest request = Request(true, false);
  request.force = true;
  // The link where the manifest goes ends the export before anything else.
  EXPECT_FALSE(Run(request).ok());
  ASSERT_EQ(unlink((root_ / "out/manifest.csv").c_str()), 0);
  RecordingProgress progress;
  ASSERT_TRUE(Run(request, &progress).ok());
  EXPECT_EQ(result_.failed, 2u);  // p.html and q.html, both below the link h/d
  EXPECT_EQ(root_.Get("elsewhere/p.html"), "keep me");
  EXPECT_EQ(FilesBelow(root_ / "elsewhere"), std::vector<std::string>{"p.html"});
  EXPECT_TRUE(fs::exists(root_ / "out/h/img/i.gif"));
}

// A non-empty mirror folder or an existing WARC gives kExists, and the old WARC stays untouched.
// With force, unrelated files such as keep.txt survive, files the export writes are overwritten,
// and the WARC is replaced.
TEST_F(ExportEngineTest, NonEmptyPlacesAreRefusedUnlessForced) {
  root_.Put("out/keep.txt", "mine");
  root_.Put("out/h/img/i.gif", "old");
  root_.Put("cache.warc.gz", "old warc");
  EXPECT_EQ(Run(Request(true, false)).code(), Status::Code::kExists);
  EXPECT_EQ(Run(Request(false, true)).code(), Status::Code::kExists);
  EXPECT_EQ(root_.Get("cache.warc.gz"), "old warc");
  ExportRequest request = Request(true, true);
  request.force = true;
  ASSERT_TRUE(Run(request).ok());
  EXPECT_EQ(root_.Get("out/keep.txt"), "mine");
  EXPECT_EQ(root_.Get("out/h/img/i.gif"), "GIF89a-i");
  EXPECT_EQ(Warc().size(), 1 + records_.size());
}

// Each case places an output inside the cache, makes it the cache, or puts the cache inside the
// mirror, and each must give kInvalidArgument. One case reaches the cache through x/.., where x
// does not exist.
TEST(ExportPlacesTest, OutputInsideTheCacheOrAroundItIsRefused) {
  TempRoot root;
  root.Put("cache/M0A.HTM", "<title>A</title>");
  HostDosFileSystem host(root / "ovelin");
  const std::vector<ExportRecord> records = {{"http://h/a.html", "M0A.HTM", "text/html"}};
  struct Case {
    const char* name;
    std::string mirror;
    std::string warc;
  };
  const Case cases[] = {
      {"mirror in the cache", root / "cache/out", ""},
      {"mirror is the cache", root / "cache", ""},
      {"cache in the mirror", root.path(), ""},
      {"mirror through .. into the cache", root / "x/../cache/out", ""},
      {"WARC in the cache", "", root / "cache/a.warc.gz"},
  };
  for (const Case& c : cases) {
    ExportRequest request{root / "cache", c.mirror, c.warc, true, std::nullopt};
    RecordingProgress progress;
    ExportResult result;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(RunExport(host, records, request, progress, stop, &result).code(),
              Status::Code::kInvalidArgument)
        << c.name;
  }
  // The cache stays as it was.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root / "cache")) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"M0A.HTM"});
}

}  // namespace
}  // namespace ovelin
