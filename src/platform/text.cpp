/*
 * Implements the CP1252 text routines. ShortString edits use Pascal-style 1-based positions, and
 * any text past 255 bytes is cut off without error. Comparisons order by unsigned byte, optionally
 * with only A-Z folded. The file also has URL scheme tests, conversion between CP1252 and UTF-8
 * through a 32-entry table for bytes 0x80-0x9F, and escaping of control characters for display.
 */
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ovelin {

void ShortString::Assign(std::string_view text) {
  // Text longer than 255 bytes is cut, e.g. 300 bytes keeps the first 255.
  const std::size_t n = std::min(text.size(), kMaxLength);
  // memmove: text may point into this very string. An empty view may carry a
  // null pointer, which memmove must never see.
  if (n != 0) std::memmove(chars_, text.data(), n);
  length_ = static_cast<std::uint8_t>(n);
  chars_[n] = '\0';
}

ShortString& ShortString::operator+=(std::string_view text) {
  // Only the room left is filled: at length 250, appending 10 bytes keeps 5.
  const std::size_t n = std::min(text.size(), kMaxLength - length_);
  // memmove allows appending a view of this same string, as in s += s.view().
  if (n != 0) std::memmove(chars_ + length_, text.data(), n);
  length_ = static_cast<std::uint8_t>(length_ + n);
  chars_[length_] = '\0';
  return *this;
}

ShortString& ShortString::operator+=(char c) { return *this += std::string_view(&c, 1); }

void ShortString::Truncate(std::size_t count) {
  // A count at or past the length leaves the text as it is.
  if (count < length_) {
    length_ = static_cast<std::uint8_t>(count);
    chars_[length_] = '\0';
  }
}

ShortString ShortString::Copy(std::size_t pos, std::size_t count) const {
  // Position 0 reads from the first byte.
  if (pos == 0) pos = 1;
  if (pos > length_) return {};
  // substr clips count at the end, so "abcdef".Copy(5, 10) gives "ef".
  return ShortString(view().substr(pos - 1, count));
}

void ShortString::Delete(std::size_t pos, std::size_t count) {
  if (pos == 0 || pos > length_ || count == 0) return;
  const std::size_t start = pos - 1;
  // The count is clipped to the bytes left, so "abcdef".Delete(3, 10) leaves "ab".
  count = std::min(count, length_ - start);
  std::memmove(chars_ + start, chars_ + start + count, length_ - start - count);
  length_ = static_cast<std::uint8_t>(length_ - count);
  chars_[length_] = '\0';
}

std::size_t ShortString::Pos(std::string_view needle) const {
  // An empty needle gives 0, not 1.
  if (needle.empty()) return 0;
  const std::size_t at = view().find(needle);
  // The 0-based find result becomes 1-based, e.g. "ab" in "xab" gives 2.
  return at == std::string_view::npos ? 0 : at + 1;
}

std::strong_ordering operator<=>(const ShortString& a, const ShortString& b) {
  return CompareText(a.view(), b.view()) <=> 0;
}

ShortString operator+(const ShortString& a, std::string_view b) {
  ShortString result = a;
  result += b;
  return result;
}

ShortString operator+(const ShortString& a, char b) {
  ShortString result = a;
  result += b;
  return result;
}

ShortString LowerCase(std::string_view text) {
  ShortString result(text);
  // The copy is already cut to 255 bytes, so folding runs only over what is kept.
  for (std::size_t i = 0; i < result.size(); ++i) result.Set(i, AsciiLower(result[i]));
  return result;
}

ShortString UpperCase(std::string_view text) {
  ShortString result(text);
  for (std::size_t i = 0; i < result.size(); ++i) result.Set(i, AsciiUpper(result[i]));
  return result;
}

void LowerCaseInPlace(char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = AsciiLower(bytes[i]);
}

namespace {

template <typename Fold>
int CompareFolded(std::string_view a, std::string_view b, Fold fold) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(fold(a[i]));
    const auto y = static_cast<unsigned char>(fold(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When all shared bytes are equal, the shorter text sorts first.
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareText(std::string_view a, std::string_view b) {
  // memcmp orders by unsigned byte, as the text order does; the sorted found
  // list compares this way some 1.7 million times for 100,000 lines.
  const std::size_t n = std::min(a.size(), b.size());
  // Empty views may carry a null pointer, which memcmp must not get.
  if (n != 0) {
    if (const int order = std::memcmp(a.data(), b.data(), n); order != 0) return order < 0 ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int CompareTextIgnoreCase(std::string_view a, std::string_view b) {
  return CompareFolded(a, b, AsciiLower);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes length, so a size mismatch rules out equality without a scan.
  return a.size() == b.size() && CompareTextIgnoreCase(a, b) == 0;
}

bool HasScheme(std::string_view text, std::string_view prefix) {
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (AsciiLower(c) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

ShortString CutUrlText(std::string_view text) {
  text = text.substr(0, text.find(' '));
  return ShortString(text.substr(0, text.find('\r')));
}

bool IsAcceptedUrl(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kPrefixes = {"http://", "ftp://", "telnet://",
                                                                "mailto://", "file://"};
  return std::any_of(kPrefixes.begin(), kPrefixes.end(),
                     [text](std::string_view prefix) { return HasScheme(text, prefix); });
}

namespace {

// Code points of CP1252 bytes 0x80-0x9F; the five undefined ones map to the C1
// control of the same value so that they survive a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t Cp1252CodePoint(unsigned char byte) {
  // Only bytes 0x80-0x9F differ from their Latin-1 code points.
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // No 4-byte form is needed: Cp1252CodePoint returns at most 0xFFFF, since the table holds
  // char16_t.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

char Cp1252Byte(char32_t cp) {
  // ASCII and 0xA0-0xFF keep their byte value. Code points 0x80-0x9F pass only through the table,
  // so only the five kept C1 controls survive.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  }
  // Unrepresentable code points, including the U+FFFD of a bad sequence, become '?'.
  return '?';
}

// Decodes one UTF-8 sequence at text[*i]; advances *i. Returns U+FFFD for a
// malformed sequence (one byte consumed).
char32_t DecodeUtf8(std::string_view text, std::size_t* i) {
  const auto lead = static_cast<unsigned char>(text[*i]);
  int extra = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    ++*i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    ++*i;
    return 0xFFFD;
  }
  // Too few bytes remain for the continuation bytes, e.g. a 3-byte lead at the second-to-last
  // byte.
  if (*i + extra >= text.size()) {
    ++*i;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto byte = static_cast<unsigned char>(text[*i + k]);
    if ((byte & 0xC0) != 0x80) {
      // Consuming just the lead lets the next byte be decoded on its own.
      ++*i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (byte & 0x3F);
  }
  *i += extra + 1;
  return cp;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  // Most text is ASCII, the same in both.
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) AppendUtf8(out, Cp1252CodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) out += Cp1252Byte(DecodeUtf8(text, &i));
  return out;
}

namespace {

bool IsShownAsItIs(unsigned char byte) {
  const bool undefined_in_cp1252 =
      byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
  // C0 controls and DEL are escaped along with the five undefined bytes.
  return byte >= 0x20 && byte != 0x7F && !undefined_in_cp1252;
}

}  // namespace

bool HasControlCharacters(std::string_view text) {
  return !std::all_of(text.begin(), text.end(),
                      [](char c) { return IsShownAsItIs(static_cast<unsigned char>(c)); });
}

std::string EscapeControlCharacters(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsShownAsItIs(byte)) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else {
      // Other bytes become two lowercase hex digits, e.g. ESC gives "\x1b" and 0x9D gives "\x9d".
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    }
  }
  return escaped;
}

}  // namespace ovelin
