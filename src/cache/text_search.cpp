#include "cache/text_search.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/text.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OVELIN_TEXT_SEARCH_X86 1
#endif

namespace ovelin {

namespace {

// How often a byte turns up in cached pages, roughly: blanks, markup and the
// common letters high, capitals, digits and the rare letters low. Only the
// order matters: the two rarest bytes of the pattern are the ones tested
// first at every position, so that few positions need a full comparison.
constexpr std::array<std::uint8_t, 256> MakeByteRanks() {
  std::array<std::uint8_t, 256> ranks{};
  for (auto& rank : ranks) rank = 10;
  for (int c = 'A'; c <= 'Z'; ++c) ranks[c] = 30;
  for (int c = '0'; c <= '9'; ++c) ranks[c] = 40;
  // English letter frequencies in steps (a letter counts with its capital,
  // since the search may fold case).
  constexpr std::string_view kByFrequency = "etaoinshrdlcumwfgypbvkjxqz";
  for (std::size_t i = 0; i < kByFrequency.size(); ++i) {
    const auto rank = static_cast<std::uint8_t>(250 - 6 * i);
    ranks[static_cast<unsigned char>(kByFrequency[i])] = rank;
    ranks[static_cast<unsigned char>(kByFrequency[i] - 32)] = rank;
  }
  for (const char c : std::string_view(" \r\n\t<>=\"/.,:;-'")) {
    ranks[static_cast<unsigned char>(c)] = 255;
  }
  return ranks;
}
constexpr std::array<std::uint8_t, 256> kByteRanks = MakeByteRanks();

// One byte of the pattern as a data byte must show it: itself, or with
// folding a small letter also as its capital.
struct Anchor {
  std::size_t offset = 0;
  char byte = 0;
  char other = 0;
};

Anchor MakeAnchor(std::string_view pattern, std::size_t offset, bool fold_case) {
  const char c = pattern[offset];
  return {offset, c, fold_case ? AsciiUpper(c) : c};
}

bool MatchesAt(const char* at, std::string_view pattern, bool fold_case) {
  if (!fold_case) return std::memcmp(at, pattern.data(), pattern.size()) == 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (AsciiLower(at[i]) != pattern[i]) return false;
  }
  return true;
}

bool AnchorHolds(const char* position, const Anchor& anchor) {
  const char c = position[anchor.offset];
  return c == anchor.byte || c == anchor.other;
}

// Positions [from, last] one by one.
const char* SearchScalar(const char* data, std::size_t from, std::size_t last,
                         std::string_view pattern, bool fold_case, const Anchor& rare) {
  for (std::size_t p = from; p <= last; ++p) {
    if (AnchorHolds(data + p, rare) && MatchesAt(data + p, pattern, fold_case)) return data + p;
  }
  return nullptr;
}

#ifdef OVELIN_TEXT_SEARCH_X86

// Every candidate bit of mask, lowest first, checked against the whole
// pattern; positions are relative to block.
inline const char* CheckCandidates(std::uint32_t mask, const char* block, std::string_view pattern,
                                   bool fold_case) {
  while (mask != 0) {
    const char* at = block + __builtin_ctz(mask);
    if (MatchesAt(at, pattern, fold_case)) return at;
    mask &= mask - 1;
  }
  return nullptr;
}

// Tests 16 positions at a time: the two anchors' bytes are compared at once
// for every position, and only positions where both hold are compared whole.
const char* SearchSse2(const char* data, std::size_t size, std::string_view pattern, bool fold_case,
                       const Anchor& a, const Anchor& b, std::size_t* next) {
  constexpr std::size_t kWidth = 16;
  const __m128i a_byte = _mm_set1_epi8(a.byte);
  const __m128i a_other = _mm_set1_epi8(a.other);
  const __m128i b_byte = _mm_set1_epi8(b.byte);
  const __m128i b_other = _mm_set1_epi8(b.other);
  std::size_t i = 0;
  for (; i + kWidth + pattern.size() - 1 <= size; i += kWidth) {
    const __m128i at_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + a.offset));
    const __m128i at_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + b.offset));
    const __m128i hits_a =
        _mm_or_si128(_mm_cmpeq_epi8(at_a, a_byte), _mm_cmpeq_epi8(at_a, a_other));
    const __m128i hits_b =
        _mm_or_si128(_mm_cmpeq_epi8(at_b, b_byte), _mm_cmpeq_epi8(at_b, b_other));
    const auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_and_si128(hits_a, hits_b)));
    if (mask != 0) {
      if (const char* found = CheckCandidates(mask, data + i, pattern, fold_case)) return found;
    }
  }
  *next = i;
  return nullptr;
}

// An anchor's hits in the 32 positions from at: its byte, or its other case.
template <bool kFolded>
__attribute__((target("avx2"))) inline __m256i AnchorHits(const char* at, __m256i byte,
                                                          __m256i other) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i hits = _mm256_cmpeq_epi8(bytes, byte);
  if constexpr (kFolded) return _mm256_or_si256(hits, _mm256_cmpeq_epi8(bytes, other));
  return hits;
}

// As SearchSse2, 64 positions a turn: most turns find no candidate and
// cost one test.
template <bool kFolded>
__attribute__((target("avx2"))) const char* SearchAvx2(const char* data, std::size_t size,
                                                       std::string_view pattern, const Anchor& a,
                                                       const Anchor& b, std::size_t* next) {
  constexpr std::size_t kWidth = 32;
  const __m256i a_byte = _mm256_set1_epi8(a.byte);
  const __m256i a_other = _mm256_set1_epi8(a.other);
  const __m256i b_byte = _mm256_set1_epi8(b.byte);
  const __m256i b_other = _mm256_set1_epi8(b.other);
  const auto candidates = [&](std::size_t at) __attribute__((target("avx2"))) {
    return _mm256_and_si256(AnchorHits<kFolded>(data + at + a.offset, a_byte, a_other),
                            AnchorHits<kFolded>(data + at + b.offset, b_byte, b_other));
  };
  std::size_t i = 0;
  for (; i + 2 * kWidth + pattern.size() - 1 <= size; i += 2 * kWidth) {
    const __m256i low = candidates(i);
    const __m256i high = candidates(i + kWidth);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    for (const auto& [hits, from] : {std::pair{low, i}, std::pair{high, i + kWidth}}) {
      const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
      if (mask == 0) continue;
      if (const char* found = CheckCandidates(mask, data + from, pattern, kFolded)) return found;
    }
  }
  for (; i + kWidth + pattern.size() - 1 <= size; i += kWidth) {
    const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(candidates(i)));
    if (mask == 0) continue;
    if (const char* found = CheckCandidates(mask, data + i, pattern, kFolded)) return found;
  }
  *next = i;
  return nullptr;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

#endif  // OVELIN_TEXT_SEARCH_X86

}  // namespace

bool HasSearchWidth(SearchWidth width) {
#ifdef OVELIN_TEXT_SEARCH_X86
  if (width == SearchWidth::k32) return HasAvx2();
  return true;
#else
  return width == SearchWidth::k1;
#endif
}

const char* FindText(const char* data, std::size_t size, std::string_view pattern, bool fold_case) {
  static const SearchWidth widest = HasSearchWidth(SearchWidth::k32)   ? SearchWidth::k32
                                    : HasSearchWidth(SearchWidth::k16) ? SearchWidth::k16
                                                                       : SearchWidth::k1;
  return FindTextWith(widest, data, size, pattern, fold_case);
}

const char* FindTextWith(SearchWidth width, const char* data, std::size_t size,
                         std::string_view pattern, bool fold_case) {
  if (pattern.empty() || size < pattern.size()) return nullptr;
  // The two rarest bytes of the pattern (one, for a one-byte pattern).
  std::size_t rarest = 0;
  for (std::size_t i = 1; i < pattern.size(); ++i) {
    if (kByteRanks[static_cast<unsigned char>(pattern[i])] <
        kByteRanks[static_cast<unsigned char>(pattern[rarest])]) {
      rarest = i;
    }
  }
  std::size_t second = rarest == 0 ? pattern.size() - 1 : 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i != rarest && kByteRanks[static_cast<unsigned char>(pattern[i])] <
                           kByteRanks[static_cast<unsigned char>(pattern[second])]) {
      second = i;
    }
  }
  const Anchor a = MakeAnchor(pattern, rarest, fold_case);
  const Anchor b = MakeAnchor(pattern, second, fold_case);

  std::size_t next = 0;
#ifdef OVELIN_TEXT_SEARCH_X86
  const char* found = nullptr;
  if (width == SearchWidth::k32) {
    found = fold_case ? SearchAvx2<true>(data, size, pattern, a, b, &next)
                      : SearchAvx2<false>(data, size, pattern, a, b, &next);
  } else if (width == SearchWidth::k16) {
    found = SearchSse2(data, size, pattern, fold_case, a, b, &next);
  }
  if (found != nullptr) return found;
#else
  static_cast<void>(width);
#endif
  return SearchScalar(data, next, size - pattern.size(), pattern, fold_case, a);
}

}  // namespace ovelin
