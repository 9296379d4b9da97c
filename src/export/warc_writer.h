// WARC/1.1 records, each its own gzip member, so that a reader can start at
// any record and a file cut after a whole record is still a valid WARC file.
// Digests are SHA-1 in base 32 (libcrypto), record ids urn:uuid (libuuid),
// compression zlib's.
#ifndef OVELIN_EXPORT_WARC_WRITER_H_
#define OVELIN_EXPORT_WARC_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_folder.h"
#include "platform/status.h"

namespace ovelin {

// SHA-1 of a stream of bytes.
class Sha1 {
 public:
  Sha1();
  ~Sha1();
  Sha1(const Sha1&) = delete;
  Sha1& operator=(const Sha1&) = delete;
  void Update(std::string_view bytes);
  // "sha1:" and the digest in base 32 (RFC 4648, upper case, 32 letters);
  // the hash starts again afterwards.
  std::string FinishLabel();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// RFC 4648 base 32, upper case, with '=' padding.
std::string Base32(std::string_view bytes);

// "<urn:uuid:...>" of a new random UUID.
std::string NewWarcRecordId();

// "1996-05-13T09:12:05Z".
std::string WarcDate(std::int64_t unix_seconds);

// A URL as a WARC header may carry it: blanks, control bytes and bytes
// above 126 percent-encoded, so that no header is broken or misread.
std::string WarcHeaderUri(std::string_view url);

// One resource record's header fields.
struct WarcResource {
  std::string target_uri;
  std::int64_t date = 0;  // seconds since 1970, UTC
  std::string content_type;
  std::int64_t length = 0;
  std::string digest;  // FinishLabel() of the body
};

class WarcWriter {
 public:
  explicit WarcWriter(OutputFile& out);
  ~WarcWriter();
  WarcWriter(const WarcWriter&) = delete;
  WarcWriter& operator=(const WarcWriter&) = delete;

  // The warcinfo record: file name, software and the cache's directory. Its
  // id is referred to by every record after it.
  Status WriteInfo(std::string_view file_name, std::string_view software,
                   std::string_view cache_dir);

  // A resource record: the header, then exactly resource.length bytes given
  // through Body in any number of pieces, then End.
  Status BeginResource(const WarcResource& resource);
  Status Body(std::string_view bytes);
  Status End();
  // Gives up the record begun: the compressor starts afresh for the next
  // one. The caller cuts the file back to where the record began.
  Status Abandon();

 private:
  Status Compress(std::string_view bytes, bool finish);

  OutputFile& out_;
  struct Stream;
  std::unique_ptr<Stream> stream_;
  std::string info_id_;
  std::int64_t body_left_ = 0;
};

}  // namespace ovelin

#endif  // OVELIN_EXPORT_WARC_WRITER_H_
