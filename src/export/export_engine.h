// The whole-cache export: every document of a Netscape cache, or a chosen
// set of pages with the images they show, written as an offline mirror (a
// folder any browser opens) and/or a WARC file (for replay tools and
// archives). It runs as a loop over the documents with no window of its own:
// ovelin-cli drives it with a terminal progress line, the export dialog with
// a gauge, tests with nothing. Memory stays bounded by the number of
// documents, never by their sizes: files are streamed, and only an HTML page
// small enough to rewrite (kMaxRewrittenPage) is held whole.
#ifndef OVELIN_EXPORT_EXPORT_ENGINE_H_
#define OVELIN_EXPORT_EXPORT_ENGINE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cache/cache_listing.h"
#include "cache/document_probes.h"
#include "index/index_records.h"
#include "platform/dosfs.h"
#include "platform/status.h"

namespace ovelin {

// A page larger than this is copied as it is, its links unchanged.
inline constexpr std::int64_t kMaxRewrittenPage = 32 * 1024 * 1024;

// One document that the index names, as the export needs it.
struct ExportRecord {
  std::string url;
  std::string file_name;  // the bare cache file name
  std::string mime_type;  // empty when the index has none
  std::uint32_t content_length = 0;
  std::int64_t last_modified = 0;  // seconds since 1970 UTC; 0: none
  std::int64_t expires = 0;
};

// The live records of an index in the form the export takes.
std::vector<ExportRecord> ExportRecordsFrom(const IndexRecords& records);

struct ExportRequest {
  // The cache folder (a path of the file system): its files and fat.db.
  std::string cache_dir;
  // Host paths; empty: that form is not written.
  std::string mirror_dir;
  std::string warc_file;
  // Write into a mirror folder that is not empty, replacing the files the
  // export writes (and only those), and replace an existing WARC file.
  bool force = false;
  // The cache files of the pages to export, with the images and backgrounds
  // they show; nullopt: the whole cache (every record and every other file).
  std::optional<std::vector<std::string>> pages;
};

// Where the export reports. Every call comes from the export's own loop,
// between documents or between blocks of a large one.
class ExportProgress {
 public:
  virtual ~ExportProgress() = default;
  // The plan: how many documents and bytes the export will write.
  virtual void Planned(std::size_t documents, std::int64_t bytes) = 0;
  // Done so far; called after each document and during a large one, often
  // enough for a window to let its messages run here.
  virtual void Advanced(std::size_t documents, std::int64_t bytes) = 0;
  // A document that could not be exported, or a note the user should see.
  virtual void Problem(std::string_view message) = 0;
  virtual void Note(std::string_view message) = 0;
};

struct ExportResult {
  std::size_t documents = 0;  // written (to either form)
  std::int64_t bytes = 0;
  std::size_t failed = 0;   // reported through Problem and skipped
  std::size_t missing = 0;  // rows of missing.csv
  std::size_t no_file = 0;  // index records whose cache file is gone
  bool stopped = false;
  std::string warc_written;  // the WARC file's host path, ".part" when stopped
};

// Runs the export of records (the cache's index) over fs. A fatal failure
// (the mirror folder refused or not writable, a full disk) ends it with that
// Status; a document that cannot be read is reported and skipped. stop is
// read between documents and blocks; a stopped export keeps what it wrote,
// leaves the WARC file as FILE.part, valid up to its last whole record, and
// still writes the mirror's index, manifest and missing list of what it did.
Status RunExport(DosFileSystem& fs, const std::vector<ExportRecord>& records,
                 const ExportRequest& request, ExportProgress& progress,
                 const std::atomic<bool>& stop, ExportResult* result);

// The cache files that the listing gives for filter in cache_dir (the pages
// `ovelin-cli list` would list), in the order the folder gives them.
std::vector<std::string> ListedCacheFiles(DosFileSystem& fs, DocumentProbes& probes,
                                          std::string_view cache_dir, const ListingFilter& filter);

}  // namespace ovelin

#endif  // OVELIN_EXPORT_EXPORT_ENGINE_H_
