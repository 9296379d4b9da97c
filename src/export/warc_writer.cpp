/*
 * Writes WARC/1.1 records into an OutputFile through one zlib deflate stream with a gzip wrapper.
 * WriteInfo writes the warcinfo record and keeps its id, which every later resource record names.
 * A resource record is BeginResource, then Body calls totalling exactly resource.length bytes,
 * then End; Abandon drops a record left unfinished. Compress feeds each piece to deflate and
 * writes every filled output chunk, and a finishing call closes the gzip member and resets the
 * stream for the next record. Sha1 hashes a body over any number of Update calls, and FinishLabel
 * turns the digest into the label the digest headers carry.
 */
#include "export/warc_writer.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>
#include <zlib.h>

#include <ctime>
#include <string>

#include "export/percent_escape.h"

namespace ovelin {
namespace {

using Code = Status::Code;

// Ends every header line; a second one right after the last header line ends the header block.
constexpr char kCrLf[] = "\r\n";
// zlib's window bits for a gzip wrapper (15 + 16).
constexpr int kGzipWindowBits = 31;
// Size of the output buffer deflate fills; a completely filled buffer makes Compress call deflate
// again.
constexpr std::size_t kDeflateChunk = 64 * 1024;

}  // namespace

struct Sha1::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
};

Sha1::Sha1() : state_(std::make_unique<State>()) {
  EVP_DigestInit_ex(state_->context, EVP_sha1(), nullptr);
}

Sha1::~Sha1() { EVP_MD_CTX_free(state_->context); }

void Sha1::Update(std::string_view bytes) {
  EVP_DigestUpdate(state_->context, bytes.data(), bytes.size());
}

std::string Sha1::FinishLabel() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(state_->context, digest, &size);
  // Starting the hash again lets one Sha1 object hash the next body.
  EVP_DigestInit_ex(state_->context, EVP_sha1(), nullptr);
  return "sha1:" + Base32(std::string_view(reinterpret_cast<const char*>(digest), size));
}

// A 20-byte SHA-1 digest is 160 bits, exactly 32 letters with no padding. For the single byte 0x66
// (01100110), the top five bits 01100 give 'M', the last three bits shifted up to 11000 give 'Y',
// and padding makes "MY======".
std::string Base32(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : bytes) {
    buffer = (buffer << 8) | static_cast<unsigned char>(c);
    bits += 8;
    while (bits >= 5) {
      out.push_back(kAlphabet[(buffer >> (bits - 5)) & 31]);
      bits -= 5;
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(buffer << (5 - bits)) & 31]);
  while (out.size() % 8 != 0) out.push_back('=');
  return out;
}

std::string NewWarcRecordId() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // 36 characters of UUID text plus the terminating NUL.
  char text[37];
  uuid_unparse_lower(uuid, text);
  return std::string("<urn:uuid:") + text + ">";
}

std::string WarcDate(std::int64_t unix_seconds) {
  const std::time_t time = static_cast<std::time_t>(unix_seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string WarcHeaderUri(std::string_view url) {
  std::string out;
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Space and every byte below it, DEL and every byte above it are escaped, so no header is
    // broken by a CR, LF or blank.
    if (byte <= 0x20 || byte >= 0x7F) {
      AppendPercentEscape(&out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct WarcWriter::Stream {
  z_stream z{};
  bool ready = false;
  std::string chunk = std::string(kDeflateChunk, '\0');
};

WarcWriter::WarcWriter(OutputFile& out) : out_(out), stream_(std::make_unique<Stream>()) {
  // If this setup fails, ready stays false and every later Compress returns an error.
  stream_->ready = deflateInit2(&stream_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, 8,
                                Z_DEFAULT_STRATEGY) == Z_OK;
}

WarcWriter::~WarcWriter() {
  if (stream_->ready) deflateEnd(&stream_->z);
}

// Loops while deflate fills the whole chunk, since more output may be pending. When finishing, it
// also loops until deflate reports the end of the gzip member.
Status WarcWriter::Compress(std::string_view bytes, bool finish) {
  if (!stream_->ready) return Status::Error(Code::kIoError, "zlib could not start");
  z_stream& z = stream_->z;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(stream_->chunk.data());
    z.avail_out = static_cast<uInt>(stream_->chunk.size());
    result = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    if (result == Z_STREAM_ERROR) return Status::Error(Code::kIoError, "zlib failed");
    const std::size_t produced = stream_->chunk.size() - z.avail_out;
    if (produced > 0) {
      Status status = out_.Write(std::string_view(stream_->chunk.data(), produced));
      if (!status.ok()) return status;
    }
  } while (z.avail_out == 0 || (finish && result != Z_STREAM_END));
  // One gzip member per record: the next record starts a new one.
  if (finish) deflateReset(&z);
  return Status::Ok();
}

Status WarcWriter::WriteInfo(std::string_view file_name, std::string_view software,
                             std::string_view cache_dir) {
  info_id_ = NewWarcRecordId();
  std::string body;
  body += "software: " + std::string(software) + kCrLf;
  body += "format: WARC File Format 1.1\r\n";
  body +=
      "conformsTo: https://iipc.github.io/warc-specifications/specifications/warc-format/"
      "warc-1.1/\r\n";
  body += "description: Netscape Navigator 2.0 disk cache\r\n";
  body += "cache-directory: " + WarcHeaderUri(cache_dir) + kCrLf;
  std::string header = "WARC/1.1\r\nWARC-Type: warcinfo\r\n";
  header += "WARC-Record-ID: " + info_id_ + kCrLf;
  header += "WARC-Date: " + WarcDate(std::time(nullptr)) + kCrLf;
  header += "WARC-Filename: " + WarcHeaderUri(file_name) + kCrLf;
  header += "Content-Type: application/warc-fields\r\n";
  // Content-Length counts only the body; the two CRLFs after it end the record and are not
  // counted.
  header += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return Compress(header + body + "\r\n\r\n", true);
}

Status WarcWriter::BeginResource(const WarcResource& resource) {
  std::string header = "WARC/1.1\r\nWARC-Type: resource\r\n";
  header += "WARC-Record-ID: " + NewWarcRecordId() + kCrLf;
  header += "WARC-Date: " + WarcDate(resource.date) + kCrLf;
  header += "WARC-Target-URI: " + WarcHeaderUri(resource.target_uri) + kCrLf;
  if (!info_id_.empty()) header += "WARC-Warcinfo-ID: " + info_id_ + kCrLf;
  header += "Content-Type: " + WarcHeaderUri(resource.content_type) + kCrLf;
  // The body is the payload: no protocol headers stand before it.
  header += "WARC-Block-Digest: " + resource.digest + kCrLf;
  header += "WARC-Payload-Digest: " + resource.digest + kCrLf;
  header += "Content-Length: " + std::to_string(resource.length) + "\r\n\r\n";
  // Counts the body bytes still owed. Body refuses a piece larger than what is left, and End
  // requires it to be zero.
  body_left_ = resource.length;
  return Compress(header, false);
}

Status WarcWriter::Body(std::string_view bytes) {
  // For example, with length 100, Body(60) leaves 40, and a following Body(50) is refused because
  // 50 > 40.
  if (static_cast<std::int64_t>(bytes.size()) > body_left_) {
    return Status::Error(Code::kIoError, "the file grew while it was exported");
  }
  body_left_ -= static_cast<std::int64_t>(bytes.size());
  return Compress(bytes, false);
}

Status WarcWriter::End() {
  if (body_left_ != 0)
    return Status::Error(Code::kIoError, "the file shrank while it was exported");
  // Finishing here closes the record's gzip member.
  return Compress("\r\n\r\n", true);
}

Status WarcWriter::Abandon() {
  body_left_ = 0;
  // The reset throws away compressed output deflate still holds and not yet written, so the next
  // record starts a fresh gzip member.
  if (!stream_->ready || deflateReset(&stream_->z) != Z_OK) {
    return Status::Error(Code::kIoError, "zlib failed");
  }
  return Status::Ok();
}

}  // namespace ovelin
