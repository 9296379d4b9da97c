// Block rewriting: one block of a cached HTML document is rewritten in place
// so that its image references name cache files and its links and form
// actions become absolute (or point at cached pages). The document is not
// parsed: fixed keywords are searched case-sensitively, in a fixed order of
// passes, and the text after each keyword is taken as its value.
#ifndef OVELIN_REBUILD_BLOCK_REWRITER_H_
#define OVELIN_REBUILD_BLOCK_REWRITER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace ovelin {

// The rebuild's block buffer: one block as read plus the growth that
// rewriting causes.
inline constexpr std::size_t kBlockBufferSize = 6001;
// Above this processed length the link passes warn before each search.
inline constexpr std::uint16_t kBlockWarningLength = 5901;
inline constexpr char kBufferTooSmallMessage[] = "BUF too small for this document";

// What a rewrite reads and calls besides the block. The rebuild engine wires
// it to the cache index, the cache file copy, the message box, the settings
// and its own base prefixes; tests and the fuzzer supply their own.
class RewriteContext {
 public:
  virtual ~RewriteContext() = default;

  // The cache file that holds value (a NUL-free text of at most 255
  // characters), as the cache index gives it; prepares ImageLinkLine.
  virtual ShortString CacheFileForUrl(std::string_view value) = 0;
  // The same for an image value or a link target, given also as the page
  // wrote it (with the dots before it that value has lost). A context that
  // knows the document's URL resolves written against it and looks that up
  // first; this one looks value up as it stands.
  virtual ShortString CacheFileForValue(std::string_view value, std::string_view written) {
    (void)written;
    return CacheFileForUrl(value);
  }
  // Lists a name that was put into the page and copies its cache file beside
  // the output.
  virtual void CopyCacheFile(std::string_view name) = 0;
  // Shows "BUF too small for this document"; the rewriting goes on after it.
  virtual void ShowSizeWarning() = 0;

  virtual bool LinkLocalUrl() const = 0;
  virtual bool ConvertRelativeLinks() const = 0;
  // Scheme and host of the document URL; relative links that begin with '/'
  // are appended to it.
  virtual ShortString BaseHost() const = 0;
  // The document URL up to and including its last '/'; other relative links
  // are appended to it.
  virtual ShortString BaseDirectory() const = 0;
};

// Rewrites the first processed bytes of block (a buffer of kBlockBufferSize
// bytes whose data ends at the larger of bytes_read and processed) and returns
// the new processed length. first_block: the block read at file offset 0,
// which alone gets the background and base passes.
//
// Guarantees beyond the keyword rules:
// - nothing is written at or past block[kBlockBufferSize]; a replacement that
//   would push the processed region past the buffer is not made (the value
//   stays as it stands, unlisted) and the search goes on after it; bytes past
//   the processed region that would be pushed off the end are dropped, since
//   they are read again with the next block;
// - a keyword is never found in text that a rewrite of this call inserted, so
//   an inserted value holding a keyword ("href" in a base directory) is
//   neither rewritten again nor able to loop;
// - a value is its bytes up to the first NUL, as the old text buffers held it;
//   the whole stretch up to the value's end is replaced.
std::uint16_t RewriteBlock(char* block, std::uint16_t processed, std::uint16_t bytes_read,
                           bool first_block, RewriteContext& context);

}  // namespace ovelin

#endif  // OVELIN_REBUILD_BLOCK_REWRITER_H_
