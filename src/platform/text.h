// Text as Ovelin handles it: 8-bit Windows ANSI (CP1252) in short strings of at
// most 255 bytes, with ASCII-only case rules. Unicode appears only where text
// meets Qt, the terminal or the D-Bus wire (Cp1252ToUtf8, Utf8ToCp1252).
#ifndef OVELIN_PLATFORM_TEXT_H_
#define OVELIN_PLATFORM_TEXT_H_

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace ovelin {

// A length-prefixed text of at most 255 bytes held inline (no heap). Text
// beyond the limit is cut off on every assignment and append. The bytes are
// always followed by a NUL, so c_str() can be handed to routines that expect
// NUL-terminated text. Indexing with [] is 0-based; At() counts from 1, as the
// cache routines and window logic count positions.
class ShortString {
 public:
  static constexpr std::size_t kMaxLength = 255;

  ShortString() { chars_[0] = '\0'; }
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: cut on assignment is the point
  ShortString(const char* text) : ShortString(std::string_view(text)) {}         // NOLINT
  ShortString(const std::string& text) : ShortString(std::string_view(text)) {}  // NOLINT
  // Only the bytes in use are copied: a listing copies several texts for
  // every file.
  ShortString(const ShortString& other) : length_(other.length_) {
    std::memcpy(chars_, other.chars_, length_ + 1u);
  }
  ShortString& operator=(const ShortString& other) {
    length_ = other.length_;
    std::memmove(chars_, other.chars_, length_ + 1u);
    return *this;
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return chars_; }
  const char* c_str() const { return chars_; }
  std::string_view view() const { return {chars_, length_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  char operator[](std::size_t index) const { return chars_[index]; }
  // The character at 1-based position pos; NUL when pos is 0 or past the end.
  char At(std::size_t pos) const { return pos >= 1 && pos <= length_ ? chars_[pos - 1] : '\0'; }

  void Assign(std::string_view text);
  ShortString& operator+=(std::string_view text);
  ShortString& operator+=(char c);
  // Replaces the byte at 0-based index (index < size()).
  void Set(std::size_t index, char c) { chars_[index] = c; }
  // Keeps the first count bytes.
  void Truncate(std::size_t count);
  // The bytes from 1-based position pos, count of them at most (Pascal Copy).
  ShortString Copy(std::size_t pos, std::size_t count) const;
  // Removes count bytes from 1-based position pos (Pascal Delete).
  void Delete(std::size_t pos, std::size_t count);
  // 1-based position of the first occurrence of needle, 0 when absent (Pascal Pos).
  std::size_t Pos(std::string_view needle) const;

  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  // Byte order: codes compared unsigned, a prefix sorts first.
  friend std::strong_ordering operator<=>(const ShortString& a, const ShortString& b);

 private:
  std::uint8_t length_ = 0;
  // The bytes past the NUL that ends the text are never read.
  char chars_[kMaxLength + 1];
};

ShortString operator+(const ShortString& a, std::string_view b);
ShortString operator+(const ShortString& a, char b);

constexpr char kVisitedMark = '\x95';  // a bullet in CP1252
constexpr char kUnvisitedMark = ' ';

// ASCII-only case rules: only A-Z and a-z change; every other byte stays.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
ShortString LowerCase(std::string_view text);
ShortString UpperCase(std::string_view text);
void LowerCaseInPlace(char* bytes, std::size_t count);

// Compares by byte code (unsigned); a text that is the beginning of a longer
// one sorts first. Result < 0, 0 or > 0.
int CompareText(std::string_view a, std::string_view b);

// The first N * 8 bytes of text, zero-padded, as N big-endian numbers: keys
// in number order are texts in CompareText's order, except that equal keys
// say nothing (a shorter text padded with zeros, or the bytes after the key).
// Long sorted lists compare keys first and spare most whole comparisons.
template <std::size_t N>
std::array<std::uint64_t, N> TextSortKey(std::string_view text) {
  std::array<char, N * 8> bytes{};
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
  std::array<std::uint64_t, N> key;
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + 8 * i, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    key[i] = word;
  }
  return key;
}
// The same with A-Z and a-z folded to one case.
int CompareTextIgnoreCase(std::string_view a, std::string_view b);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// The scheme-prefix test: the first prefix.size() characters of text, padded
// with blanks when text is shorter, equal prefix without regard to case.
bool HasScheme(std::string_view text, std::string_view prefix);

// The clipboard cut: what stands before the first blank, and of that what
// stands before the first carriage return. Line feeds and tabs are no cut
// points.
ShortString CutUrlText(std::string_view text);

// True for "http://", "ftp://", "telnet://", "mailto://" or "file://" by
// HasScheme, tried in that order.
bool IsAcceptedUrl(std::string_view text);

// text with every control character written out, so that a name or a title
// from a cache shows on one line and cannot steer a terminal: LF, CR and TAB
// as \n, \r and \t; the other C0 controls, DEL and the five codes CP1252
// leaves undefined (C1 controls once in UTF-8) as \xHH. Every other byte
// stays; a backslash stays as it is (host names holding one are never
// listed).
std::string EscapeControlCharacters(std::string_view text);
// True when EscapeControlCharacters would change text.
bool HasControlCharacters(std::string_view text);

// CP1252 <-> UTF-8. The five codes CP1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the C1 controls of the same value and back, so every byte
// round-trips. Characters CP1252 cannot hold, and malformed UTF-8, become '?'.
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

}  // namespace ovelin

#endif  // OVELIN_PLATFORM_TEXT_H_
