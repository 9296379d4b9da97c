// The cache listing: one found-list line per document of a directory that
// passes the search dialog's filters (kind by extension, retrieval date,
// optional text), with the counters the found window shows. The loop is plain
// code over a ListingView, so that the found window, the command-line tool
// and the tests run the same listing.
#ifndef OVELIN_CACHE_CACHE_LISTING_H_
#define OVELIN_CACHE_CACHE_LISTING_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cache/document_probes.h"
#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

// Found-list line columns, counted from 1: the date in 1-16, the file name in
// 19-31, the visited mark in 32, the title from 33 on.
inline constexpr std::size_t kFoundNameColumn = 19;
inline constexpr std::size_t kFoundNameWidth = 13;
inline constexpr std::size_t kFoundMarkColumn = 32;

// The date as the listing shows and compares it: "1996.05.17 09:04". Seconds
// are dropped. A year outside 0..9999 is held to the nearer end, so that the
// line's columns stay where every reader of the line expects them.
ShortString ListingDate(const DosDateTime& time);

// date, two blanks, name left-aligned in 13 columns (cut after 13), one blank
// (the mark column), title; cut at 255 characters. Control characters in the
// name and the title are written out (EscapeControlCharacters), so that one
// file is always one line.
ShortString FoundListLine(std::string_view date, std::string_view name, std::string_view title);

// The file name of a found-list line: from column 19 up to the first blank,
// and no further than column 31.
ShortString FoundLineFileName(std::string_view line);

// The directory text as the listing keeps it: one trailing backslash removed,
// A-Z made a-z.
ShortString ListingDirFor(std::string_view dir_text);

// Names the listing neither lists nor counts: those beginning with a dot and
// the rebuild's work files "OVELIN$$.HTM" and "OVELIN$$.TXT" in any case.
bool IsSkippedListingName(std::string_view name);

// The path's extension (from its last dot after the last '\' or ':') is
// ".gif", ".jpg" or ".db" in any case: images and the index get no line.
bool HasUnlistedExtension(std::string_view path);

// since <= date <= before, compared as texts without regard to ASCII case; a
// bound in any other form is still compared as text.
bool WithinDateBounds(std::string_view date, std::string_view since, std::string_view before);

// Panel texts: "57 Files", "1234 K" (whole kilobytes), "12 Documents".
std::string FilesPanelText(std::int32_t files);
std::string SizePanelText(std::int64_t bytes);
std::string DocumentsPanelText(int documents);

// The filters of one directory entry, as the search dialog's fields stand.
struct ListingFilter {
  ShortString since;   // "Since:"
  ShortString before;  // "Before:"
  ShortString text;    // empty: no text filter
  bool case_sensitive = false;

  friend bool operator==(const ListingFilter&, const ListingFilter&) = default;
};

// What a listing reads its filters from and shows its results in.
class ListingView {
 public:
  virtual ~ListingView() = default;
  // Read again for every entry that reaches the date test, so that a change
  // made while the listing runs applies to the entries that follow.
  virtual ListingFilter Filter() = 0;
  // Adds a line to the list, which keeps its lines sorted.
  virtual void AddLine(const ShortString& line) = 0;
  virtual int LineCount() = 0;
  // The panels NFiles, KB and NDocs, as FilesPanelText, SizePanelText and
  // DocumentsPanelText write them; given as numbers, since they change for
  // every entry and are seen far less often.
  virtual void ShowFileTotals(std::int32_t files, std::int64_t bytes) = 0;
  virtual void ShowDocumentCount(int documents) = 0;
  // Lets pending window messages run; the user's Stop lands here. Also runs
  // while a file takes long to read, so that the window stays alive.
  virtual void ProcessMessages() = 0;
  virtual bool Stopped() = 0;
};

struct ProbeOutcome;

class CacheListing {
 public:
  CacheListing(DosFileSystem& fs, DocumentProbes& probes, ListingView& view)
      : fs_(fs), probes_(probes), view_(view) {}

  // Lists the directory listing_dir (as ListingDirFor gives it): for every
  // entry of "listing_dir\*.*" (normal, read-only and hidden files), counts
  // it, adds its line, updates the panels and lets messages run, until the
  // entries end or the view is stopped. False when the directory yielded no
  // entry at all (empty, missing or unreadable); the panels are then left
  // as they were.
  //
  // The entries are looked at and their files read by `readers` threads
  // (ListingReaders) a few entries ahead of the one being added; everything
  // the view sees happens on the calling thread, in the order of the
  // entries, as without them. With 0 readers every entry is looked at and
  // read on the calling thread. A stop ends the listing after the current
  // entry; an entry that a reader is still at a while after the stop is
  // given up, neither counted nor listed.
  bool ListDirectory(std::string_view listing_dir, int readers);
  bool ListDirectory(std::string_view listing_dir);

  // Adds at most one line for the file at path, whose directory entry is
  // entry, then lets messages run when a line was added. Reads the file on
  // the calling thread.
  void AddListingLine(std::string_view path, const DirEntry& entry);

  // The files counted so far and their bytes; they match the panels.
  std::int32_t files() const { return files_; }
  // Counted in 64 bits: a cache of 2 GiB or more is an ordinary size today.
  std::int64_t bytes() const { return bytes_; }

 private:
  // Counts the entry and adds its line, from what the readers found.
  void ListEntry(std::string_view dir, const ProbeOutcome& read);
  // Adds at most one line for the file at path, whose directory entry is
  // entry: from what read found, when the filters it was read with still
  // stand; else by reading the file here.
  void AddLineFrom(std::string_view path, const DirEntry& entry, const ProbeOutcome* read);

  DosFileSystem& fs_;
  DocumentProbes& probes_;
  ListingView& view_;
  std::int32_t files_ = 0;
  std::int64_t bytes_ = 0;
  std::string path_;  // the path of the entry being listed
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_CACHE_LISTING_H_
