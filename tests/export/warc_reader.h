// A strict reader of the export's WARC files for the tests: every gzip member
// must hold exactly one whole record, header and block, and nothing may
// follow the last member.
#ifndef OVELIN_TESTS_EXPORT_WARC_READER_H_
#define OVELIN_TESTS_EXPORT_WARC_READER_H_

#include <zlib.h>

#include <map>
#include <string>
#include <vector>

namespace ovelin::testing {

// The version line, the header fields by name (a repeated name keeps its last value), and the
// block bytes.
struct ReadWarcRecord {
  std::string version;
  std::map<std::string, std::string> headers;
  std::string block;
};

// Splits one record (a member's whole text); false when it is not one.
inline bool ParseWarcRecord(const std::string& text, ReadWarcRecord* record, std::string* error) {
  // The header ends at the first blank line; each field is split at its first ": ".
  const std::size_t header_end = text.find("\r\n\r\n");
  if (header_end == std::string::npos) {
    *error = "no end of header";
    return false;
  }
  // at points at the CR LF ending the previous line; each loop step reads the next line and stops
  // once at reaches the blank line.
  std::size_t at = text.find("\r\n");
  record->version = text.substr(0, at);
  while (at < header_end) {
    const std::size_t next = text.find("\r\n", at + 2);
    const std::string line = text.substr(at + 2, next - at - 2);
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      *error = "bad header line " + line;
      return false;
    }
    record->headers[line.substr(0, colon)] = line.substr(colon + 2);
    at = next;
  }
  // The block length comes from Content-Length. The member must end with exactly that many bytes
  // followed by CR LF CR LF, and nothing else.
  const std::size_t length = std::stoul(record->headers["Content-Length"]);
  const std::size_t block_start = header_end + 4;
  if (text.size() != block_start + length + 4 || text.substr(block_start + length) != "\r\n\r\n") {
    *error = "the block does not end the member with CR LF CR LF";
    return false;
  }
  record->block = text.substr(block_start, length);
  return true;
}

inline bool ReadWarcFile(const std::string& bytes, std::vector<ReadWarcRecord>* records,
                         std::string* error) {
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    z_stream z{};
    // windowBits 31 is zlib's 15 plus 16, which reads a gzip wrapper. A fresh stream for each
    // member makes Z_STREAM_END mark that member's end.
    inflateInit2(&z, 31);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    z.avail_in = static_cast<uInt>(bytes.size() - offset);
    std::string text;
    char chunk[65536];
    int result;
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk);
      z.avail_out = sizeof chunk;
      result = inflate(&z, Z_NO_FLUSH);
      text.append(chunk, sizeof chunk - z.avail_out);
    } while (result == Z_OK);
    // The compressed bytes this member used, so the next member is read from right after it;
    // trailing bytes that are not a whole gzip member fail on the next pass.
    const std::size_t used = bytes.size() - offset - z.avail_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END) {
      *error = "a gzip member is cut off or broken at offset " + std::to_string(offset);
      return false;
    }
    ReadWarcRecord record;
    if (!ParseWarcRecord(text, &record, error)) return false;
    records->push_back(std::move(record));
    offset += used;
  }
  return true;
}

}  // namespace ovelin::testing

#endif  // OVELIN_TESTS_EXPORT_WARC_READER_H_
