// Two probes into one cache file, reading it as bytes: does it hold a text,
// and what is its title.
#ifndef OVELIN_CACHE_DOCUMENT_PROBES_H_
#define OVELIN_CACHE_DOCUMENT_PROBES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dosfs.h"
#include "platform/text.h"

namespace ovelin {

struct BlockMatch;

// Shows a message to the user (a modal message box in the program, stderr in
// the command-line tool). Text is CP1252.
using MessageSink = std::function<void(std::string_view text)>;

// The title that the bytes after a "<title>" tag give: they end before the
// first closing "</title" in any letter case; a run of line breaks and tabs
// becomes one blank where it stands between two words, and goes where it
// begins or ends the title or stands beside a blank; every other control
// character goes. What is left is cut at 255 characters. Every reader of
// titles (the listing, the command-line tool, the export) takes them from
// here.
ShortString TitleText(std::string_view after_tag);

class DocumentProbes {
 public:
  DocumentProbes(DosFileSystem& fs, MessageSink show_message)
      : fs_(fs), show_message_(std::move(show_message)) {}

  // True when the file at path holds text; with case_sensitive false, A-Z
  // and a-z match each other (ASCII only). Sets LastMatchOffset. A file that
  // cannot be read shows "<path>  is not readable for text search." and gives
  // false, or true when the text had been found before the failure.
  //
  // Both probes read file instead when they are given it: path opened
  // already, at its start, and left open (path still names it in messages).
  bool FileContainsText(std::string_view path, std::string_view text, bool case_sensitive,
                        FileHandle* file = nullptr);

  // The text between the document's first "<title>" (any case) and its
  // closing tag, as TitleText mends it; "?" when there is none or the file
  // cannot be read.
  ShortString DocumentTitle(std::string_view path, FileHandle* file = nullptr);

  // Shows text as the probes show their messages: for probes that ran
  // elsewhere on this one's behalf.
  void ShowMessage(std::string_view text) const { show_message_(text); }

  // 0-based file offset of the last match of FileContainsText; 0 when none.
  std::int32_t LastMatchOffset = 0;

 private:
  static constexpr std::size_t kBlockSize = 8192;
  static constexpr std::size_t kWindowSize = 64 * 1024;
  static constexpr std::size_t kTitleRead = 512;
  // The title tag nearly always stands in a document's first bytes.
  static constexpr std::size_t kTitleFirstRead = 4096;

  // FileContainsText, reading first_read bytes first (0: a whole window);
  // *match tells where the text was found.
  bool Probe(std::string_view path, FileHandle* file, std::string_view text, bool case_sensitive,
             std::size_t first_read, BlockMatch* match);

  DosFileSystem& fs_;
  MessageSink show_message_;
  // The full offset of the last match, for positioning in files too large
  // for LastMatchOffset.
  std::int64_t match_offset_ = 0;
  // Read buffer, sized on first use and kept.
  std::vector<char> window_;
};

}  // namespace ovelin

#endif  // OVELIN_CACHE_DOCUMENT_PROBES_H_
