// The rebuild engine: copies a cached HTML document to the rebuild output
// block by block, rewriting each block on the way, lists the document's
// images in the image links window and finally shows the output in Netscape.
#ifndef OVELIN_REBUILD_REBUILD_ENGINE_H_
#define OVELIN_REBUILD_REBUILD_ENGINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "rebuild/block_rewriter.h"

namespace ovelin {

class OvelinApp;

// The document path as a run reads it: lower case (ASCII letters only), a
// leading "file:///" removed, '|' turned into ':' and '/' into '\'.
ShortString NormalizeDocumentPath(std::string_view document);

// The two prefixes that relative links are joined to, derived from the
// document URL.
struct BasePrefixes {
  ShortString host;       // http://host for http://host/dir/page.htm
  ShortString directory;  // http://host/dir/ for the same URL
};
BasePrefixes BasePrefixesFor(const ShortString& url);

class RebuildEngine {
 public:
  // A block is read in reads of this many bytes; the last kOverlap bytes of a
  // full read are read again at the start of the next.
  static constexpr std::size_t kReadSize = 4001;
  static constexpr std::size_t kOverlap = 256;

  explicit RebuildEngine(OvelinApp& app) : app_(app) {}
  RebuildEngine(const RebuildEngine&) = delete;
  RebuildEngine& operator=(const RebuildEngine&) = delete;

  // One run: rebuilds settings.CurrentDocument (normalized and stored back)
  // into settings.RebuildOutput and shows the output once it is written
  // whole. A run that fails or that the user stops leaves the output file
  // that stood there before as it was (and shows nothing). Failures are
  // shown in message boxes, naming the file and the cause of a failed
  // write ("Error writing: <output> (Disk full)"); nothing is raised.
  //
  // A full block's processed region ends kOverlap bytes before its end, or,
  // when a tag begins in the kOverlap bytes before that point and does not
  // close there, right before the tag: a tag is never cut in two.
  //
  // Refused with a message, leaving every file as it was:
  // - while another run is active (a caller reached from the window messages
  //   that a run lets through); the settings keep the active run's document
  //   and output;
  // - when the output is the document itself, which truncating the output
  //   would destroy.
  void RebuildDocument();

  // True from the start of a run to its end.
  bool Active() const { return active_; }

  // Set at the start of every run whose document exists; kept until the
  // next such run. Empty before the first.
  ShortString BaseHost;
  ShortString BaseDirectory;

 private:
  class RunContext;

  // Steps 6 to 8 of a run and the closing of its files; reports its own
  // failures. The output is written as a new file and put in place of the
  // old one only when whole: true then; false after a failure or a stop,
  // when the old output stays as it was.
  bool CopyDocument();
  // The closing steps of every run.
  void EndRun();

  OvelinApp& app_;
  bool active_ = false;
  // The run's document (normalized) and output, fixed at its start.
  ShortString document_;
  ShortString output_;
  // The run's document URL, and whether values are resolved against it (an
  // http URL) before they are looked up.
  ShortString document_url_;
  bool resolve_links_ = false;
  std::array<char, kBlockBufferSize> block_{};
};

}  // namespace ovelin

#endif  // OVELIN_REBUILD_REBUILD_ENGINE_H_
