#include "rebuild/block_rewriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "cache/cache_index.h"

namespace ovelin {

namespace {

// A value is cut from the block at this many bytes.
constexpr std::size_t kMaxValueLength = 254;
// The upper-case link pass rewrites a match only when its offset from the
// search position is below the processed length less this.
constexpr long kUpperLinkMargin = 10;
constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
constexpr std::string_view kMissingName = "MISSING.GIF";

enum class Pass { kUpperSource, kLowerSource, kUpperLink, kLowerLink, kAction };

bool IsLinkPass(Pass pass) {
  return pass == Pass::kUpperLink || pass == Pass::kLowerLink || pass == Pass::kAction;
}

bool IsSkipped(char c) { return c == ' ' || c == '=' || c == '.' || c == '"'; }
bool EndsValue(char c) { return c == ' ' || c == '"' || c == '>'; }

class BlockRewriter {
 public:
  BlockRewriter(char* block, std::uint16_t processed, std::uint16_t bytes_read,
                RewriteContext& context)
      : block_(block),
        processed_(std::min<std::size_t>(processed, kBlockBufferSize)),
        bytes_read_(std::min<std::size_t>(bytes_read, kBlockBufferSize)),
        context_(context) {}

  std::uint16_t Run(bool first_block) {
    if (first_block) {
      BackgroundPass();
      BasePass();
    }
    SearchingPass(Pass::kUpperSource, "SRC");
    SearchingPass(Pass::kLowerSource, "src");
    if (context_.LinkLocalUrl() || context_.ConvertRelativeLinks()) {
      SearchingPass(Pass::kUpperLink, "HREF");
      SearchingPass(Pass::kLowerLink, "href");
      SearchingPass(Pass::kAction, "ACTION");
    }
    return static_cast<std::uint16_t>(processed_);
  }

 private:
  // The start of the first occurrence of keyword at or after from that lies
  // wholly within the processed region and touches no inserted byte.
  std::size_t Find(std::string_view keyword, std::size_t from) const {
    while (from < processed_) {
      const std::int16_t f =
          FindInBlock(block_ + from, static_cast<std::uint16_t>(processed_ - from), keyword);
      if (f <= 0) return kNotFound;
      const std::size_t at = from + static_cast<std::size_t>(f) - 1;
      const auto* first = inserted_.data() + at;
      if (std::find(first, first + keyword.size(), true) == first + keyword.size()) return at;
      from = at + 1;
    }
    return kNotFound;
  }

  // Moves *j over the blanks, '=', '.' and '"' before a value; true when one
  // of them was '='.
  bool Skip(std::size_t* j) const {
    bool equals = false;
    while (*j < processed_ && IsSkipped(block_[*j])) {
      if (block_[*j] == '=') equals = true;
      ++*j;
    }
    return equals;
  }

  std::size_t ValueEnd(std::size_t j) const {
    std::size_t i = j;
    while (i < j + kMaxValueLength && i < processed_ && !EndsValue(block_[i])) ++i;
    return i;
  }

  // The value's text: its bytes up to the first NUL.
  ShortString ValueText(std::size_t j, std::size_t i) const {
    std::string_view raw(block_ + j, i - j);
    return ShortString(raw.substr(0, raw.find('\0')));
  }

  // The value as the page wrote it: with the dots that Skip passed over
  // right before it, which a relative path needs ("../a.gif").
  ShortString WrittenText(std::size_t j, std::size_t i) const {
    while (j > 0 && block_[j - 1] == '.') --j;
    return ValueText(j, i);
  }

  // Replaces block_[j, i) by text, widened first over the dots before j, if
  // the processed region still fits the buffer afterwards. Returns the end
  // of the inserted text, or kNotFound when nothing was changed.
  std::size_t Splice(std::size_t j, std::size_t i, std::string_view text,
                     std::string_view list_before) {
    while (j > 0 && block_[j - 1] == '.') --j;
    const std::size_t length = text.size();
    if (processed_ - (i - j) + length > kBlockBufferSize) return kNotFound;
    if (!list_before.empty()) context_.CopyCacheFile(list_before);

    const std::size_t end = std::max(bytes_read_, processed_);
    const std::size_t to = j + length;
    // Bytes past the processed region are read again with the next block, so
    // those that would fall off the buffer's end are simply dropped.
    const std::size_t count = std::min(end - i, kBlockBufferSize - to);
    std::memmove(block_ + to, block_ + i, count);
    std::memmove(inserted_.data() + to, inserted_.data() + i, count);
    std::memcpy(block_ + j, text.data(), length);
    std::fill_n(inserted_.data() + j, length, true);
    processed_ = processed_ - (i - j) + length;
    return to;
  }

  // Only in the first block: the first BACKGROUND value after an '='.
  void BackgroundPass() {
    std::string_view keyword = " BACKGROUND";
    std::size_t at = Find(keyword, 0);
    if (at == kNotFound) {
      keyword = "background";
      at = Find(keyword, 0);
      if (at == kNotFound) return;
    }
    std::size_t j = at + keyword.size();
    if (!Skip(&j)) return;
    const std::size_t i = ValueEnd(j);
    const ShortString name = context_.CacheFileForValue(ValueText(j, i), WrittenText(j, i));
    if (name.empty()) return;
    if (Splice(j, i, name, {}) != kNotFound) context_.CopyCacheFile(name);
  }

  // Only in the first block: the first base tag is switched off.
  void BasePass() {
    std::size_t at = Find("<base", 0);
    if (at == kNotFound) at = Find("<BASE", 0);
    if (at != kNotFound) block_[at + 1] = 'x';
  }

  // A relative link joined to the base prefix that fits it.
  ShortString Absolute(const ShortString& value, bool relative) const {
    if (!relative) return value;
    ShortString joined =
        (value.At(1) == '/' ? context_.BaseHost() : context_.BaseDirectory()) + value;
    // The value buffer holds NUL-terminated text.
    if (const std::size_t nul = joined.view().find('\0'); nul != std::string_view::npos) {
      joined.Truncate(nul);
    }
    return joined;
  }

  void SearchingPass(Pass pass, std::string_view keyword) {
    std::size_t j = 0;
    while (j < processed_) {
      if (IsLinkPass(pass) && processed_ > kBlockWarningLength) context_.ShowSizeWarning();
      const std::size_t at = Find(keyword, j);
      if (at == kNotFound) return;
      if (pass == Pass::kUpperLink) {
        // A match this close to the region's end (seen from the search
        // position) is left as it stands; the search goes on after it.
        const long f = static_cast<long>(at - j) + 1;
        if (f >= static_cast<long>(processed_) - kUpperLinkMargin) {
          j = at + keyword.size();
          continue;
        }
      }
      j = at + keyword.size();
      const bool equals = Skip(&j);
      const std::size_t i = ValueEnd(j);
      const ShortString value = ValueText(j, i);

      ShortString replacement;
      ShortString list_before;
      bool list_after = false;
      switch (pass) {
        case Pass::kLowerSource:
          if (!equals) continue;
          [[fallthrough]];
        case Pass::kUpperSource:
          replacement = context_.CacheFileForValue(value, WrittenText(j, i));
          if (replacement.empty()) continue;
          list_after = true;
          break;
        case Pass::kUpperLink:
        case Pass::kLowerLink: {
          const bool relative = !value.view().starts_with("http://") &&
                                !value.view().starts_with("mailto:") && value.At(1) != '#';
          replacement = Absolute(value, relative);
          if (context_.LinkLocalUrl()) {
            const ShortString name = context_.CacheFileForValue(replacement, WrittenText(j, i));
            // An empty name (which the index never gives) keeps the link too.
            if (name != kMissingName && !name.empty()) {
              replacement = name;
              list_before = name;
            }
          }
          break;
        }
        case Pass::kAction:
          replacement = Absolute(value, !(value.At(1) == 'h' && value.At(5) == ':'));
          break;
      }

      const std::size_t next = Splice(j, i, replacement, list_before);
      if (next == kNotFound) {
        j = i;
        continue;
      }
      if (list_after) context_.CopyCacheFile(replacement);
      j = next;
    }
  }

  char* block_;
  std::size_t processed_;
  std::size_t bytes_read_;
  RewriteContext& context_;
  // Marks the bytes that this call inserted; they move with every splice.
  std::array<bool, kBlockBufferSize> inserted_{};
};

}  // namespace

std::uint16_t RewriteBlock(char* block, std::uint16_t processed, std::uint16_t bytes_read,
                           bool first_block, RewriteContext& context) {
  return BlockRewriter(block, processed, bytes_read, context).Run(first_block);
}

}  // namespace ovelin
