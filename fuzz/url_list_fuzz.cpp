// libFuzzer target for the URL list file reader. Any bytes must read without
// a crash, give the same items however the file is split into reads, give
// items a list can hold, and read back unchanged once written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_fs.h"
#include "urls/url_list_file.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

ovelin::UrlListParser Parse(std::string_view bytes, std::size_t piece) {
  ovelin::UrlListParser parser;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!parser.Feed(bytes.substr(at, piece))) break;
  }
  parser.Finish();
  return parser;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using ovelin::UrlListParser;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const UrlListParser whole = Parse(bytes, bytes.size() + 1);
  const std::size_t piece = size == 0 ? 1 : data[0] % 13 + 1;
  const UrlListParser pieces = Parse(bytes, piece);
  Check(whole.items() == pieces.items() && whole.state() == pieces.state());

  Check(whole.items().size() <= static_cast<std::size_t>(ovelin::kMaxUrlListItems));
  for (const std::string& item : whole.items()) {
    Check(item.size() <= 255);
    Check(item.find_first_of("\r\n\x1a") == std::string::npos);
  }

  // The file reader, through its 4096-byte buffer, agrees with the parser.
  ovelin::testing::MemoryDosFileSystem fs;
  fs.AddFile("C:\\FUZZ.URL", bytes);
  std::vector<std::string> read;
  const ovelin::Status status = ovelin::ReadUrlListFile(fs, "C:\\FUZZ.URL", &read);
  Check(read == whole.items());
  Check(status.ok() == (whole.state() == UrlListParser::State::kEnded));

  if (status.ok()) {
    Check(ovelin::WriteUrlListFile(fs, "C:\\AGAIN.URL", read).ok());
    std::vector<std::string> again;
    Check(ovelin::ReadUrlListFile(fs, "C:\\AGAIN.URL", &again).ok());
    Check(again == read);
  }
  return 0;
}
