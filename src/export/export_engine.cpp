/*
 * Runs the export as one Exporter per call. RunExport first requires at least one output, then Run
 * checks the places, lists the cache folder, plans the items, opens the outputs, writes each item
 * and finishes. Planning pairs index records with the files found in the folder, matching names
 * case-insensitively, and with a mirror it gives each item a path from MirrorLayout. Each item is
 * read whole when it is small enough and streamed in blocks otherwise. It goes to the mirror,
 * rewritten when it is HTML with a record, and to the WARC file when it has a record. Row gathers
 * the manifest, missing-link and index-page rows, and Finish closes everything, renaming the WARC
 * file from its .part name only on a completed run.
 */
#include "export/export_engine.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "export/csv.h"
#include "export/export_index_page.h"
#include "export/html_links.h"
#include "export/mirror_paths.h"
#include "export/warc_writer.h"
#include "platform/output_folder.h"
#include "platform/text.h"
#include "web/url_resolve.h"

namespace ovelin {
namespace {

using Code = Status::Code;

// Files up to this size are read once into memory and serve both forms;
// larger ones are streamed, twice when a WARC digest must precede the body.
// Small enough that compressing one takes well under the tenth of a second
// within which Stop must land.
constexpr std::int64_t kWholeReadLimit = 1024 * 1024;
// Both ReadAll and ForEachBlock read in blocks of this size, so a streamed file of 614,400 bytes
// takes reads of 262,144, 262,144 and 90,112 bytes.
constexpr std::size_t kBlockSize = 256 * 1024;
// This text is written into the WARC file's opening info record.
constexpr char kSoftware[] = "Ovelin 0.89";

struct CacheFile {
  std::string name;  // as the folder gives it
  // The size the folder listing reported; streaming reads no more than this, and planned progress
  // sums it.
  std::int64_t size = 0;
  std::int64_t fetched = 0;  // last write, seconds since 1970 UTC
};

// One document to write: a record of the index with its file, or a file the
// index does not name (record == nullptr).
struct Item {
  const ExportRecord* record = nullptr;
  const CacheFile* file = nullptr;
  std::string local_path;  // below the mirror folder; empty without a mirror
};

// Folds only ASCII A to Z, leaving other bytes as they are, which is enough for case-blind
// matching of cache file names and URL schemes.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// Zero means "none" in the records, so it becomes an empty CSV field rather than a 1970 date.
std::string IsoTime(std::int64_t seconds) { return seconds == 0 ? "" : WarcDate(seconds); }

std::string_view Extension(std::string_view name) {
  // The last dot decides the extension: "a.tar.gz" gives ".gz", and a name without a dot gives an
  // empty view, which later maps to application/octet-stream.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The type a browser would give the file by its extension, for documents
// whose record has none.
std::string TypeByExtension(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".htm", "text/html"},
      {".html", "text/html"},
      {".txt", "text/plain"},
      {".gif", "image/gif"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".png", "image/png"},
      {".xbm", "image/x-xbitmap"},
      {".au", "audio/basic"},
      {".wav", "audio/x-wav"},
      {".mid", "audio/midi"},
      {".ps", "application/postscript"},
      {".pdf", "application/pdf"},
      {".zip", "application/zip"},
      {".class", "application/java"},
      {".css", "text/css"},
      {".js", "application/x-javascript"},
  };
  // Lower-casing first lets "INDEX.HTM" match ".htm".
  const std::string extension = Lower(Extension(name));
  for (const auto& [known, type] : kTypes) {
    if (extension == known) return std::string(type);
  }
  return "application/octet-stream";
}

std::string ContentType(const Item& item) {
  // The record's own type wins; unindexed files (record == nullptr) and records without a type
  // fall back to the extension.
  if (item.record != nullptr && !item.record->mime_type.empty()) return item.record->mime_type;
  return TypeByExtension(item.file->name);
}

bool IsHtml(const Item& item) {
  const std::string type = Lower(ContentType(item));
  // A parameter with no space before it still counts, so "TEXT/HTML;charset=x" is HTML, while
  // "text/htmlx" is not.
  return type == "text/html" || type.starts_with("text/html;");
}

bool IsMissingKind(LinkKind kind) {
  // These are the link kinds whose unresolved targets RewritePage reports to missing.csv.
  return kind == LinkKind::kImage || kind == LinkKind::kBackground || kind == LinkKind::kPage;
}

std::string_view KindName(LinkKind kind) {
  switch (kind) {
    case LinkKind::kImage:
      return "image";
    case LinkKind::kBackground:
      return "background";
    default:
      return "page";
  }
}

// Only links a browser would fetch from a server are worth looking for
// elsewhere; mailto:, javascript: and the like are not documents.
bool IsFetchable(std::string_view url) {
  // Eight characters cover the longest scheme tested ("gopher:" is seven), and lower-casing first
  // accepts "HTTP:".
  const std::string key = Lower(url.substr(0, 8));
  return key.starts_with("http:") || key.starts_with("https:") || key.starts_with("ftp:") ||
         key.starts_with("gopher:");
}

// Reads a whole file; fails past limit bytes.
Status ReadAll(DosFileSystem& fs, std::string_view path, std::int64_t limit, std::string* bytes) {
  // The size check runs after each append, so a file larger than limit fails even if its directory
  // entry said it fitted.
  std::unique_ptr<FileHandle> file;
  Status status = fs.OpenRead(path, &file);
  if (!status.ok()) return status;
  bytes->clear();
  std::string block(kBlockSize, '\0');
  for (;;) {
    std::size_t read = 0;
    status = file->Read(block.data(), block.size(), &read);
    if (!status.ok()) return status;
    if (read == 0) return Status::Ok();
    bytes->append(block.data(), read);
    if (static_cast<std::int64_t>(bytes->size()) > limit) {
      return Status::Error(Code::kIoError, "grew while it was read");
    }
  }
}

class Exporter {
 public:
  Exporter(DosFileSystem& fs, const std::vector<ExportRecord>& records,
           const ExportRequest& request, ExportProgress& progress, const std::atomic<bool>& stop,
           ExportResult* result)
      : fs_(fs),
        records_(records),
        request_(request),
        progress_(progress),
        stop_(stop),
        result_(*result) {}

  Status Run() {
    // The order matters: the place checks set warc_folder_path_ and warc_name_, which OpenOutputs
    // and Finish use, and Plan needs files_ filled.
    Status status = CheckPlaces();
    if (!status.ok()) return status;
    ListCacheFolder();
    if (files_.empty()) {
      return Status::Error(Code::kNotFound, request_.cache_dir + ": no files in the cache folder");
    }
    Plan();
    status = OpenOutputs();
    if (!status.ok()) return status;
    // Finish runs even when writing failed, so the outputs are closed and the index page is
    // written; the earlier failure is still the one returned.
    status = ExportItems();
    const Status finished = Finish();
    return status.ok() ? finished : status;
  }

 private:
  std::string CachePath(std::string_view name) const {
    return request_.cache_dir + "\\" + std::string(name);
  }

  // Nothing may be written inside the cache, and the cache may not lie in
  // what the export fills.
  Status CheckPlaces() {
    // A cache with no place on the host (a file system in memory) has no
    // folder to keep the output out of.
    const std::optional<std::string> cache_host = fs_.HostPath(request_.cache_dir);
    // Without a host path the cache is compared as a one-character path made of a newline, which
    // no canonical path checked below equals or contains.
    const std::string cache = cache_host ? CanonicalHostPath(*cache_host) : std::string("\n");
    if (!request_.mirror_dir.empty()) {
      const std::string mirror = CanonicalHostPath(request_.mirror_dir);
      if (mirror.empty()) {
        return Status::Error(Code::kInvalidArgument,
                             request_.mirror_dir + ": the mirror folder must be an absolute path");
      }
      // The check runs both ways: a mirror inside the cache and a cache inside the mirror are both
      // refused.
      if (IsSameOrInside(mirror, cache) || IsSameOrInside(cache, mirror)) {
        return Status::Error(
            Code::kInvalidArgument,
            request_.mirror_dir +
                ": the mirror folder and the cache folder may not hold each other");
      }
    }
    if (!request_.warc_file.empty()) {
      const std::string warc = CanonicalHostPath(request_.warc_file);
      if (warc.empty() || warc.back() == '/') {
        return Status::Error(Code::kInvalidArgument,
                             request_.warc_file + ": the WARC file must be an absolute file path");
      }
      const std::size_t slash = warc.rfind('/');
      // For "/out/site.warc" this gives the folder "/out" and the name "site.warc", and for
      // "/site.warc" the folder is "/" rather than an empty string.
      warc_folder_path_ = slash == 0 ? "/" : warc.substr(0, slash);
      warc_name_ = warc.substr(slash + 1);
      if (IsSameOrInside(warc_folder_path_, cache)) {
        return Status::Error(
            Code::kInvalidArgument,
            request_.warc_file + ": the WARC file may not go into the cache folder");
      }
    }
    return Status::Ok();
  }

  void ListCacheFolder() {
    const std::string pattern = request_.cache_dir + "\\*.*";
    constexpr std::uint8_t kMask = kAttrReadOnly | kAttrHidden | kAttrSystem;
    // A search left open keeps the cache folder open for the reads that
    // follow: the file system then opens each file by its name in that
    // folder instead of walking the whole path for each of 100,000 files.
    open_search_ = fs_.FindFiles(pattern, kMask);
    // A second search is used for the listing itself, so open_search_ stays untouched and keeps
    // the folder open.
    const std::unique_ptr<DirSearch> search = fs_.FindFiles(pattern, kMask);
    DirEntry entry;
    while (search->Next(&entry)) {
      auto file = std::make_unique<CacheFile>(
          CacheFile{entry.name.str(), entry.size, LocalSecondsSince1970(entry.time)});
      // Names are keyed in lower case; for two names that differ only in case, emplace keeps the
      // first one's entry.
      files_by_name_.emplace(Lower(file->name), file.get());
      files_.push_back(std::move(file));
    }
  }

  const CacheFile* FileNamed(std::string_view name) const {
    const auto found = files_by_name_.find(Lower(name));
    return found == files_by_name_.end() ? nullptr : found->second;
  }

  void Plan() {
    for (const ExportRecord& record : records_) {
      // Emplace keeps the first record for a file name or a URL key, so later duplicates are never
      // found through these maps.
      record_by_file_.emplace(Lower(record.file_name), &record);
      record_by_url_.emplace(MirrorUrlKey(record.url), &record);
    }
    if (request_.pages) {
      PlanSelection(*request_.pages);
    } else {
      PlanWholeCache();
    }
    if (!request_.mirror_dir.empty()) {
      for (const Item& item : items_) {
        // Only indexed items take part in the layout by URL; the HTML flag is passed along to Add.
        if (item.record != nullptr) layout_.Add(item.record->url, IsHtml(item));
      }
      layout_.Finish();
      for (Item& item : items_) {
        const std::string* path = item.record ? layout_.Find(item.record->url) : nullptr;
        // Items without a record, or whose URL the layout did not place, are named after their
        // cache file.
        item.local_path = path ? *path : layout_.AddUnindexed(item.file->name);
      }
      // Two records of one URL: the second keeps its cache file's name.
      std::unordered_set<std::string> used;
      for (Item& item : items_) {
        // The first item to claim a path keeps it, and any later one falls back to its own cache
        // file name.
        if (!used.insert(item.local_path).second) {
          item.local_path = layout_.AddUnindexed(item.file->name);
        }
      }
      // Folder by folder: each folder of the mirror is then opened once.
      std::stable_sort(items_.begin(), items_.end(),
                       [](const Item& a, const Item& b) { return a.local_path < b.local_path; });
    }
    std::int64_t bytes = 0;
    // Planned bytes are the listed file sizes, the same amounts ExportItems adds for each written
    // document.
    for (const Item& item : items_) bytes += item.file->size;
    progress_.Planned(items_.size(), bytes);
  }

  void PlanWholeCache() {
    std::unordered_set<const CacheFile*> named;
    for (const ExportRecord& record : records_) {
      const CacheFile* file = FileNamed(record.file_name);
      if (file == nullptr) {
        // A record whose file is not in the folder is only counted; no item and no Problem report
        // come from it.
        ++result_.no_file;
        continue;
      }
      // When several records name one file, the first record is the one written.
      if (named.insert(file).second) items_.push_back({&record, file, {}});
    }
    for (const auto& file : files_) {
      // Files that no record claimed are still exported, without a record, so they get no WARC
      // record and no link rewriting.
      if (!named.contains(file.get())) items_.push_back({nullptr, file.get(), {}});
    }
  }

  // The pages chosen, then every image and background they show that the
  // cache holds, each once.
  void PlanSelection(const std::vector<std::string>& pages) {
    std::unordered_set<const CacheFile*> chosen;
    const auto add = [&](const CacheFile* file) {
      // Returns false for a page that is not in the folder or was already chosen, for instance as
      // an image of an earlier page, so such a page is not scanned again.
      if (file == nullptr || !chosen.insert(file).second) return false;
      const auto record = record_by_file_.find(Lower(file->name));
      items_.push_back({record == record_by_file_.end() ? nullptr : record->second, file, {}});
      return true;
    };
    for (const std::string& page : pages) {
      if (!add(FileNamed(page))) continue;
      // This is a copy, not a reference, because add pushes onto items_ inside the link visitor
      // and may reallocate it.
      const Item item = items_.back();
      // Only HTML pages with a record and a size up to kMaxRewrittenPage are scanned for images;
      // the page itself stays chosen in every case.
      if (item.record == nullptr || !IsHtml(item) || item.file->size > kMaxRewrittenPage) continue;
      std::string html;
      if (!ReadAll(fs_, CachePath(item.file->name), kMaxRewrittenPage, &html).ok()) continue;
      std::string base = item.record->url;
      VisitHtmlLinks(html, [&](const HtmlLink& link) {
        // A base element changes how the links after it resolve, just as it does in the page.
        if (link.kind == LinkKind::kBase) base = ResolveUrl(base, link.value);
        if (link.kind != LinkKind::kImage && link.kind != LinkKind::kBackground) return;
        // Images are found by the resolved URL's mirror key, and only those the index records and
        // the folder holds are added.
        const auto image = record_by_url_.find(MirrorUrlKey(ResolveUrl(base, link.value)));
        if (image != record_by_url_.end()) add(FileNamed(image->second->file_name));
      });
    }
  }

  Status OpenOutputs() {
    if (!request_.mirror_dir.empty()) {
      Status status = OutputFolder::Open(request_.mirror_dir, true, &mirror_);
      if (!status.ok()) return status;
      // Unless force is set, a non-empty mirror folder stops the export before anything is
      // written.
      if (!request_.force && !mirror_.IsEmpty()) {
        return Status::Error(Code::kExists,
                             request_.mirror_dir + ": the mirror folder is not empty");
      }
      status = CreateMirrorFile("manifest.csv", &manifest_);
      if (!status.ok()) return status;
      status = manifest_->Write(
          CsvRow({"url", "local_path", "cache_file", "mime_type", "size", "content_length",
                  "fetched", "last_modified", "expires", "title"}));
      if (!status.ok()) return status;
      status = CreateMirrorFile("missing.csv", &missing_);
      if (!status.ok()) return status;
      status = missing_->Write(CsvRow({"referring_url", "missing_url", "kind"}));
      if (!status.ok()) return status;
    }
    if (!request_.warc_file.empty()) {
      Status status = OutputFolder::Open(warc_folder_path_, false, &warc_folder_);
      if (!status.ok()) return status;
      if (!request_.force && warc_folder_.Exists(warc_name_)) {
        return Status::Error(Code::kExists, request_.warc_file + ": the file exists");
      }
      // The WARC file is written under its .part name, and only Finish gives it the final name.
      status = warc_folder_.CreateFile(PartName(), true, &warc_out_);
      if (!status.ok()) return status;
      warc_ = std::make_unique<WarcWriter>(*warc_out_);
      status = warc_->WriteInfo(warc_name_, kSoftware, request_.cache_dir);
      if (!status.ok()) return status;
    }
    return Status::Ok();
  }

  std::string PartName() const { return warc_name_ + ".part"; }

  Status CreateMirrorFile(std::string_view path, std::unique_ptr<OutputFile>* file) {
    return mirror_.CreateFile(path, request_.force, file);
  }

  Status ExportItems() {
    for (const Item& item : items_) {
      // Stop is checked before each document; a stopped run still reaches Finish.
      if (stop_.load()) {
        result_.stopped = true;
        break;
      }
      bool written = false;
      Status status = ExportItem(item, &written);
      if (!status.ok()) return status;
      if (written) {
        ++result_.documents;
        result_.bytes += item.file->size;
      }
      // Skipped documents count toward progress, so the count reaches the planned total even when
      // some fail.
      progress_.Advanced(result_.documents + result_.failed, result_.bytes);
    }
    return Status::Ok();
  }

  void Skip(const Item& item, const Status& status) {
    ++result_.failed;
    progress_.Problem(CachePath(item.file->name) + ": " + status.message() + "; skipped");
  }

  // A failure of the document is reported and the export goes on: one that
  // cannot be read, or whose place in the mirror is refused (a link or a
  // folder in the way). A failure of what the export writes ends it.
  Status ExportItem(const Item& item, bool* written) {
    std::unique_ptr<OutputFile> file;
    if (!request_.mirror_dir.empty()) {
      const Status status = CreateMirrorFile(item.local_path, &file);
      // These three codes mean this document's place is refused, so the document is skipped; any
      // other failure to create the file ends the export.
      if (status.code() == Code::kAccessDenied || status.code() == Code::kExists ||
          status.code() == Code::kInvalidArgument) {
        Skip(item, status);
        return Status::Ok();
      }
      if (!status.ok()) return status;
    }
    const bool html = IsHtml(item);
    // HTML may be held whole up to 32 MiB so that it can be rewritten, while other files above 1
    // MiB are streamed.
    const std::int64_t limit = html ? kMaxRewrittenPage : kWholeReadLimit;
    if (item.file->size <= limit) {
      std::string bytes;
      const Status read = ReadAll(fs_, CachePath(item.file->name), limit, &bytes);
      if (!read.ok()) {
        DropMirrorFile(item, std::move(file));
        Skip(item, read);
        return Status::Ok();
      }
      *written = true;
      return WriteWhole(item, html, bytes, file.get());
    }
    if (html) {
      progress_.Note(CachePath(item.file->name) +
                     ": too large to rewrite its links; copied as it is");
    }
    const Status status = WriteStreamed(item, file.get(), written);
    // A streamed document that was skipped after a read failure or a stop loses its partially
    // written mirror file here.
    if (status.ok() && !*written) DropMirrorFile(item, std::move(file));
    return status;
  }

  // A document that was not exported leaves no empty or partial file.
  void DropMirrorFile(const Item& item, std::unique_ptr<OutputFile> file) {
    // Without a mirror there is no file to remove.
    if (!file) return;
    file->Close();
    mirror_.RemoveFile(item.local_path);
  }

  Status WriteWhole(const Item& item, bool html, const std::string& bytes, OutputFile* file) {
    std::string title;
    if (file != nullptr) {
      // Only HTML yields a title for the manifest and the index page.
      if (html) title = HtmlTitle(bytes);
      // Without a record there is no URL for resolving links, so such HTML is copied as it is.
      const bool rewrite = html && item.record != nullptr;
      Status status = file->Write(rewrite ? RewritePage(item, bytes) : bytes);
      if (status.ok()) status = CloseMirrorFile(item, *file);
      if (!status.ok()) return status;
    }
    if (warc_ && item.record != nullptr) {
      Sha1 sha1;
      // The digest covers the bytes as they are in the cache, which are also the WARC body, not
      // the rewritten mirror copy.
      sha1.Update(bytes);
      Status status = warc_->BeginResource(Resource(item, sha1.FinishLabel()));
      if (status.ok()) status = warc_->Body(bytes);
      if (status.ok()) status = warc_->End();
      if (!status.ok()) return status;
    }
    return Row(item, title);
  }

  Status CloseMirrorFile(const Item& item, OutputFile& file) {
    // The mirror file takes the time it was fetched, and the time is set before the file is
    // closed.
    Status status = file.SetTime(item.file->fetched);
    if (status.ok()) status = file.Close();
    return status;
  }

  WarcResource Resource(const Item& item, std::string digest) const {
    return {item.record->url, item.file->fetched, ContentType(item), item.file->size,
            std::move(digest)};
  }

  // Large files: the digest is read first, then the bytes go to both forms
  // block by block.
  Status WriteStreamed(const Item& item, OutputFile* file, bool* written) {
    // Only indexed documents get a WARC record, because the record needs the URL.
    const bool to_warc = warc_ && item.record != nullptr;
    std::string digest;
    if (to_warc) {
      Sha1 sha1;
      const Status read = ForEachBlock(item, [&](std::string_view block) {
        sha1.Update(block);
        return Status::Ok();
      });
      if (!read.ok()) {
        // A stop during the digest pass is not counted as a failure; ForEachBlock has already set
        // stopped.
        if (!result_.stopped) Skip(item, read);
        return Status::Ok();
      }
      digest = sha1.FinishLabel();
    }
    // The position before the header lets a record that is cut short be cut back out of the file.
    const std::int64_t record_start = to_warc ? warc_out_->Position() : 0;
    if (to_warc) {
      Status status = warc_->BeginResource(Resource(item, digest));
      if (!status.ok()) return status;
    }
    Status write_failure;
    // ForEachBlock returns the use's failure too, so write_failure is kept apart to tell a failing
    // output, which is fatal, from a failing read, which only skips the document.
    const Status read = ForEachBlock(item, [&](std::string_view block) {
      if (file) write_failure = file->Write(block);
      if (write_failure.ok() && to_warc) write_failure = warc_->Body(block);
      return write_failure;
    });
    if (!write_failure.ok()) return write_failure;
    if (!read.ok()) {
      // The header promised the whole file: the record is taken back, so
      // the WARC file ends with its last whole record.
      if (to_warc) {
        // Abandon and then truncating to record_start remove the header and the partial body that
        // were already written.
        Status status = warc_->Abandon();
        if (status.ok()) status = warc_out_->Truncate(record_start);
        if (!status.ok()) return status;
      }
      if (!result_.stopped) Skip(item, read);
      return Status::Ok();
    }
    if (to_warc) {
      Status status = warc_->End();
      if (!status.ok()) return status;
    }
    if (file) {
      Status status = CloseMirrorFile(item, *file);
      if (!status.ok()) return status;
    }
    *written = true;
    return Row(item, {});
  }

  // Reads the item's file block by block, at most its listed size; stops at
  // the first failure of read or use, or when the export is stopped.
  template <typename Use>
  Status ForEachBlock(const Item& item, Use use) {
    // The counter is shared with the progress calls below and starts again at zero on each pass,
    // so the WARC pass's progress goes back to zero after the digest pass.
    body_written_ = 0;
    std::unique_ptr<FileHandle> file;
    Status status = fs_.OpenRead(CachePath(item.file->name), &file);
    if (!status.ok()) return status;
    std::string block(kBlockSize, '\0');
    // Reading stops at the listed size, so a file that grew since the listing is cut at that size.
    while (body_written_ < item.file->size) {
      if (stop_.load()) {
        result_.stopped = true;
        return Status::Error(Code::kIoError, "stopped");
      }
      std::size_t read = 0;
      const auto want = static_cast<std::size_t>(
          std::min<std::int64_t>(kBlockSize, item.file->size - body_written_));
      status = file->Read(block.data(), want, &read);
      if (!status.ok()) return status;
      // A file that ends before its listed size fails here, since the WARC header already gave
      // that size.
      if (read == 0) return Status::Error(Code::kIoError, "shorter than its directory entry");
      status = use(std::string_view(block.data(), read));
      if (!status.ok()) return status;
      body_written_ += static_cast<std::int64_t>(read);
      progress_.Advanced(result_.documents + result_.failed, result_.bytes + body_written_);
    }
    return Status::Ok();
  }

  std::string RewritePage(const Item& item, const std::string& html) {
    std::string base = item.record->url;
    const std::string& page_path = item.local_path;
    std::unordered_set<std::string> reported;
    return RewriteHtmlLinks(html, [&](const HtmlLink& link) -> std::optional<std::string> {
      std::string_view value = link.value;
      // Leading spaces and control characters are dropped before resolving, so a value such as "
      // page.htm" resolves to page.htm.
      while (!value.empty() && static_cast<unsigned char>(value.front()) <= ' ') {
        value.remove_prefix(1);
      }
      if (link.kind == LinkKind::kBase) {
        // The page's own file becomes its base, so that every rewritten
        // relative link is read from where the page lies in the mirror.
        base = ResolveUrl(base, value);
        // The base element is kept but pointed at the page's own mirror file, for example
        // "page.htm" for that page, while base keeps the web URL for resolving the links that
        // follow.
        return AttributeSafe(RelativeMirrorLink(page_path, page_path));
      }
      // An empty value or a fragment-only value gets nullopt, so no replacement is made for it.
      if (value.empty() || value.front() == '#') return std::nullopt;
      const std::string target = ResolveUrl(base, value);
      if (target.empty()) return std::nullopt;
      if (const std::string* local = layout_.Find(target)) {
        const UrlParts parts = SplitUrl(target);
        std::string relative = RelativeMirrorLink(page_path, *local);
        // The layout maps the URL without its fragment, so the fragment is added back to the
        // relative path.
        if (parts.has_fragment) relative += "#" + std::string(parts.fragment);
        return AttributeSafe(relative);
      }
      const std::string missing(WithoutFragment(target));
      // A missing target is recorded at most once per page, keyed by its URL without the fragment,
      // and only when its kind is an image, background or page link with a fetchable scheme.
      if (IsMissingKind(link.kind) && IsFetchable(missing) && reported.insert(missing).second) {
        missing_rows_.push_back(
            CsvRow({Cp1252ToUtf8(item.record->url), Cp1252ToUtf8(missing), KindName(link.kind)}));
      }
      // An unplaced link is made absolute so that it still reaches the web from the mirror; a
      // value that was already absolute and unchanged gets nullopt.
      if (target == link.value) return std::nullopt;
      return AttributeSafe(target);
    });
  }

  // The manifest's and missing list's rows of one document, and its line of
  // the index page.
  Status Row(const Item& item, const std::string& title) {
    // The manifest, the missing list and the index page exist only in the mirror, so a run that
    // writes only WARC has no rows.
    if (request_.mirror_dir.empty()) return Status::Ok();
    const ExportRecord empty;
    // Unindexed files use an empty record, so their URL and time fields are empty, and
    // content_length is left blank rather than written as 0.
    const ExportRecord& record = item.record ? *item.record : empty;
    const std::string type = ContentType(item);
    Status status = manifest_->Write(CsvRow(
        {Cp1252ToUtf8(record.url), Cp1252ToUtf8(item.local_path), Cp1252ToUtf8(item.file->name),
         type, std::to_string(item.file->size),
         item.record ? std::to_string(record.content_length) : "", IsoTime(item.file->fetched),
         IsoTime(record.last_modified), IsoTime(record.expires), Cp1252ToUtf8(title)}));
    for (const std::string& row : missing_rows_) {
      // The missing rows RewritePage queued for this page follow its manifest row; after the first
      // failed write the rest are not attempted.
      if (status.ok()) status = missing_->Write(row);
    }
    result_.missing += missing_rows_.size();
    missing_rows_.clear();
    index_rows_.push_back({item.file->fetched, Cp1252ToUtf8(title), Cp1252ToUtf8(record.url), type,
                           item.file->size, item.local_path});
    return status;
  }

  Status Finish() {
    Status status;
    if (mirror_.is_open()) {
      std::unique_ptr<OutputFile> page;
      // OpenOutputs can leave the mirror open without a manifest when creating it failed, which is
      // why the pointers are checked.
      status = manifest_ ? manifest_->Close() : Status::Ok();
      if (status.ok() && missing_) status = missing_->Close();
      if (status.ok()) status = CreateMirrorFile("index.html", &page);
      if (status.ok()) status = WriteIndexPage(std::move(index_rows_), *page);
      if (status.ok()) status = page->Close();
    }
    if (warc_out_) {
      const Status closed = warc_out_->Close();
      if (status.ok()) status = closed;
      // Only a run whose own closing steps succeeded and that was not stopped renames the .part
      // file.
      const bool complete = status.ok() && !result_.stopped;
      if (complete) {
        status = warc_folder_.Rename(PartName(), warc_name_, request_.force);
      }
      // For the root folder no second slash is added, so "/" and "site.warc" give "/site.warc".
      result_.warc_written = warc_folder_path_ + (warc_folder_path_ == "/" ? "" : "/") +
                             (complete && status.ok() ? warc_name_ : PartName());
      if (!complete) {
        progress_.Note(result_.warc_written +
                       ": the WARC file is incomplete; it is valid up to its last whole record");
      }
    }
    return status;
  }

  DosFileSystem& fs_;
  const std::vector<ExportRecord>& records_;
  const ExportRequest& request_;
  ExportProgress& progress_;
  const std::atomic<bool>& stop_;
  ExportResult& result_;

  // This search is held open only for the reason given in ListCacheFolder; it is never read.
  std::unique_ptr<DirSearch> open_search_;
  // Each CacheFile sits behind a unique_ptr so that the pointers in files_by_name_ and items_ stay
  // valid while the vector grows.
  std::vector<std::unique_ptr<CacheFile>> files_;
  std::unordered_map<std::string, const CacheFile*> files_by_name_;
  std::unordered_map<std::string, const ExportRecord*> record_by_file_;
  std::unordered_map<std::string, const ExportRecord*> record_by_url_;
  std::vector<Item> items_;
  MirrorLayout layout_;

  OutputFolder mirror_;
  std::unique_ptr<OutputFile> manifest_;
  std::unique_ptr<OutputFile> missing_;
  std::vector<std::string> missing_rows_;
  std::vector<IndexPageRow> index_rows_;

  std::string warc_folder_path_;
  std::string warc_name_;
  OutputFolder warc_folder_;
  std::unique_ptr<OutputFile> warc_out_;
  std::unique_ptr<WarcWriter> warc_;
  // The bytes of the current file passed so far in ForEachBlock, used for its progress reports.
  std::int64_t body_written_ = 0;
};

// Collects the file names of the listing's lines.
class CollectingView : public ListingView {
 public:
  explicit CollectingView(ListingFilter filter) : filter_(std::move(filter)) {}
  ListingFilter Filter() override { return filter_; }
  void AddLine(const ShortString& line) override {
    // Keeps only each found line's file name, in the order the listing adds the lines.
    names_.push_back(FoundLineFileName(line).str());
  }
  int LineCount() override { return static_cast<int>(names_.size()); }
  void ShowFileTotals(std::int32_t, std::int64_t) override {}
  void ShowDocumentCount(int) override {}
  void ProcessMessages() override {}
  // Always false, so this view never asks the listing to stop.
  bool Stopped() override { return false; }

  std::vector<std::string> names_;

 private:
  ListingFilter filter_;
};

}  // namespace

std::vector<ExportRecord> ExportRecordsFrom(const IndexRecords& records) {
  std::vector<ExportRecord> out;
  out.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Each index record is copied into owned strings, so the ExportRecord does not depend on
    // records.
    const IndexRecord record = records[i];
    out.push_back({std::string(record.url), std::string(record.file_name),
                   std::string(record.mime_type), record.content_length, record.last_modified,
                   record.expires});
  }
  return out;
}

Status RunExport(DosFileSystem& fs, const std::vector<ExportRecord>& records,
                 const ExportRequest& request, ExportProgress& progress,
                 const std::atomic<bool>& stop, ExportResult* result) {
  *result = {};
  // At least one of the two forms must be asked for; otherwise there is nothing to write.
  if (request.mirror_dir.empty() && request.warc_file.empty()) {
    return Status::Error(Code::kInvalidArgument,
                         "nothing to write: no mirror folder, no WARC file");
  }
  return Exporter(fs, records, request, progress, stop, result).Run();
}

std::vector<std::string> ListedCacheFiles(DosFileSystem& fs, DocumentProbes& probes,
                                          std::string_view cache_dir, const ListingFilter& filter) {
  CollectingView view(filter);
  CacheListing listing(fs, probes, view);
  listing.ListDirectory(ListingDirFor(cache_dir));
  // Moving names_ out is fine here because the view is not used after the listing.
  return std::move(view.names_);
}

}  // namespace ovelin
