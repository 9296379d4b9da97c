// Runs RewriteBlock on arbitrary blocks, link options, base prefixes and
// lookup answers. The block lives in a heap buffer of exactly the block
// buffer's size, so AddressSanitizer catches any byte written or read past
// it; a run that makes more calls than its keywords allow is an endless loop.
//
// Input: a flags byte, two length-prefixed prefixes (BaseHost,
// BaseDirectory), one length-prefixed lookup name, two 16-bit lengths
// (processed, bytes read), then the block's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_input.h"
#include "platform/text.h"
#include "rebuild/block_rewriter.h"

namespace {

using ovelin::fuzz::Input;

class FuzzContext : public ovelin::RewriteContext {
 public:
  ovelin::ShortString CacheFileForUrl(std::string_view value) override {
    Count();
    if (value.find('\0') != std::string_view::npos) std::abort();  // values are NUL-free text
    // The answer depends on the value, so that one block meets every kind:
    // the value itself, MISSING.GIF, nothing, or the input's name.
    switch (value.size() % 4) {
      case 0: return ovelin::ShortString(value);
      case 1: return "MISSING.GIF";
      case 2: return {};
      default: return name;
    }
  }
  void CopyCacheFile(std::string_view copied) override {
    Count();
    if (copied.empty()) std::abort();  // an empty name is never put into a page
  }
  void ShowSizeWarning() override { Count(); }
  bool LinkLocalUrl() const override { return link_local; }
  bool ConvertRelativeLinks() const override { return convert_links; }
  ovelin::ShortString BaseHost() const override { return base_host; }
  ovelin::ShortString BaseDirectory() const override { return base_directory; }

  // Every call is paid for by a keyword match in the block's own bytes,
  // at most a few per byte over all the passes.
  void Count() {
    if (++calls > limit) std::abort();
  }

  bool link_local = false;
  bool convert_links = false;
  ovelin::ShortString base_host;
  ovelin::ShortString base_directory;
  ovelin::ShortString name;
  std::size_t calls = 0;
  std::size_t limit = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  FuzzContext context;
  const std::uint8_t flags = input.Byte();
  const bool first_block = (flags & 1) != 0;
  context.link_local = (flags & 2) != 0;
  context.convert_links = (flags & 4) != 0;
  context.base_host = input.Text();
  context.base_directory = input.Text();
  context.name = input.Text();
  auto processed = static_cast<std::uint16_t>(input.Word() % (ovelin::kBlockBufferSize + 1));
  auto bytes_read = static_cast<std::uint16_t>(input.Word() % (ovelin::kBlockBufferSize + 1));
  const std::string_view bytes = input.Rest();

  auto block = std::make_unique<char[]>(ovelin::kBlockBufferSize);
  std::memset(block.get(), ' ', ovelin::kBlockBufferSize);
  std::memcpy(block.get(), bytes.data(), std::min(bytes.size(), ovelin::kBlockBufferSize));
  // Each pass's loop makes at most a warning, a lookup and a copy per match,
  // and matches are at least one original byte apart.
  context.limit = 8 * (static_cast<std::size_t>(processed) + 2) * 3;

  const std::uint16_t result =
      ovelin::RewriteBlock(block.get(), processed, bytes_read, first_block, context);
  if (result > ovelin::kBlockBufferSize) std::abort();
  return 0;
}
