// URL list files (".url"): 8-bit text in the Windows code page, one list item
// a line (its mark first), every line ended by CR LF. No header, count or
// trailer; an empty list is an empty file.
#ifndef OVELIN_URLS_URL_LIST_FILE_H_
#define OVELIN_URLS_URL_LIST_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dosfs.h"
#include "platform/status.h"

namespace ovelin {

// The most items a URL list holds. Far beyond any hand-gathered list, and it
// keeps a stray multi-gigabyte file from being taken in line by line.
inline constexpr int kMaxUrlListItems = 100000;

// What the user is told when the list can take no more items.
std::string UrlListFullMessage();

// Turns the bytes of a list file into items. The bytes may come in pieces of
// any size; the items do not depend on where the pieces break.
//
// A line ends at CR LF, at a lone CR or at a lone LF; a Ctrl-Z byte ends the
// text. Every other byte stays in the item, NUL and TAB included, so a file
// read and written again keeps its items byte for byte. Items are cut to
// their first 255 bytes; an empty line gives an empty item; a last line
// without a line end is an item all the same, and a final line end gives no
// extra item. A run of 4096 bytes without an LF (counted from the start or
// from the byte after an LF) stops the reading with kLineTooLong: the text
// was read through a 4096-byte buffer. More than kMaxUrlListItems lines stop
// it with kListFull. Items completed before a stop are kept.
class UrlListParser {
 public:
  static constexpr std::size_t kBufferSize = 4096;

  enum class State {
    kReading,      // more bytes are welcome
    kEnded,        // a Ctrl-Z was seen, or Finish() was called: the items are whole
    kLineTooLong,  // stopped: 4096 bytes without an LF
    kListFull,     // stopped: more lines than a list holds
  };

  // Takes the next bytes of the file. Returns false once the reading has
  // ended or stopped; bytes fed after that are ignored.
  bool Feed(std::string_view bytes);
  // The file has no more bytes: an unended last line becomes an item.
  void Finish();

  State state() const { return state_; }
  const std::vector<std::string>& items() const { return items_; }
  std::vector<std::string> TakeItems() { return std::move(items_); }

 private:
  void EndLine();

  State state_ = State::kReading;
  std::vector<std::string> items_;
  std::string line_;
  bool line_open_ = false;  // bytes of an item have come since the last line end
  bool after_cr_ = false;   // the byte before was a CR: an LF now completes CR LF
  std::size_t run_ = 0;     // bytes since the start or since the last LF
};

// Reads the list file at path into *items (replacing them). Errors, with the
// words the user sees: "Cannot open file <path>", "Cannot read file <path>",
// "Line too long", UrlListFullMessage(). On an error *items holds the items
// completed before it.
Status ReadUrlListFile(DosFileSystem& fs, std::string_view path, std::vector<std::string>* items);

// The bytes of a list file holding items: each item, then CR LF.
std::string FormatUrlList(const std::vector<std::string>& items);

// Writes items to path as a list file, through a new file renamed over the
// old one, so that a failure at any point leaves the old file whole. Errors:
// "Cannot write file <path> (<cause>)" when the new file cannot be written
// whole ("Disk full" for a full disk); "Cannot create file <path>" when it
// cannot be made or put in place (also for an empty path).
Status WriteUrlListFile(DosFileSystem& fs, std::string_view path,
                        const std::vector<std::string>& items);

}  // namespace ovelin

#endif  // OVELIN_URLS_URL_LIST_FILE_H_
