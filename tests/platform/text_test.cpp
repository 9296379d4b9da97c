/*
 * Tests the text helpers: ShortString's cut at 255 bytes and its one-based Pascal-style helpers,
 * comparison by unsigned byte code, case changes that touch only ASCII letters, scheme and URL
 * checks, and conversion between Windows-1252 and UTF-8. Each test feeds fixed inputs and checks
 * exact outputs, including the edge cases at empty text, out-of-range positions and malformed
 * bytes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>

namespace ovelin {
namespace {

// Every way of storing text cuts it at 255: construction from 300 bytes, assignment, appending a
// string and appending a single character to a full string, which is dropped so the last byte
// stays 'x'.
TEST(ShortStringTest, CutsAtTwoHundredFiftyFiveOnEveryAssignment) {
  const std::string long_text(300, 'x');
  ShortString s(long_text);
  EXPECT_EQ(s.size(), 255u);
  s = "abc";
  s += long_text;
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s.view().substr(0, 4), "abcx");
  EXPECT_EQ(s.c_str()[255], '\0');
  s += 'y';
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s[254], 'x');
}

// Positions count from 1; At gives NUL outside 1..17, Pos gives 0 when absent, and Copy and Delete
// clamp a count that runs past the end. Delete(3, 9) removes the backslash and the eight letters
// after it, leaving "c:\cache"; Delete(7, 100) then removes the last two bytes.
TEST(ShortStringTest, OneBasedHelpersFollowPascalRules) {
  ShortString s("c:\\netscape\\cache");
  EXPECT_EQ(s.At(1), 'c');
  EXPECT_EQ(s.At(0), '\0');
  EXPECT_EQ(s.At(18), '\0');
  EXPECT_EQ(s.Pos("\\"), 3u);
  EXPECT_EQ(s.Pos("zz"), 0u);
  EXPECT_EQ(s.Copy(4, 8), "netscape");
  EXPECT_EQ(s.Copy(17, 100), "e");
  EXPECT_EQ(s.Copy(40, 2), "");
  s.Delete(3, 9);
  EXPECT_EQ(s, "c:\\cache");
  s.Delete(7, 100);
  EXPECT_EQ(s, "c:\\cac");
}

// The source views point into the string's own storage, so assignment and append must still read
// the old bytes correctly.
TEST(ShortStringTest, SelfAssignmentAndAppendKeepTheText) {
  ShortString s("abcdef");
  s = s.view().substr(2);
  EXPECT_EQ(s, "cdef");
  s += s.view();
  EXPECT_EQ(s, "cdefcdef");
}

// An empty view may hold a null pointer; copying from it is undefined (the
// sanitizer build stops on it).
TEST(ShortStringTest, EmptyViewWithNullPointerAssignsAndAppends) {
  // Braces, because parentheses here would declare a function rather than a variable.
  ShortString s{std::string_view()};
  EXPECT_TRUE(s.empty());
  s = "ab";
  s += std::string_view();
  EXPECT_EQ(s, "ab");
}

// Only the sign of CompareText is checked, and each pair is also tried reversed, expecting the
// opposite sign. "B" sorts before "a" because upper-case codes are lower, and byte 0x95 sorts
// after 'z' only when read as unsigned.
TEST(TextOrderTest, ComparesByUnsignedByteCodeWithPrefixFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"abc", "abd", -1}, {"abc", "abc", 0},   {"ab", "abc", -1},      {"", "a", -1},
      {"B", "a", -1},     {"a\x95", "az", 1},  {"1996.05.17", "1996.05.17 00:00", -1},
  };
  for (const auto& c : cases) {
    const int got = CompareText(c.a, c.b);
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(-((CompareText(c.b, c.a) > 0) - (CompareText(c.b, c.a) < 0)), c.expected);
  }
  EXPECT_EQ(CompareTextIgnoreCase("ABC", "abc"), 0);
  EXPECT_LT(CompareTextIgnoreCase("abc", "ABD"), 0);
  // Bytes above 127 are not folded, so these two differ.
  EXPECT_FALSE(EqualsIgnoreCase("\xC4", "\xE4")) << "only ASCII letters fold";
  EXPECT_TRUE(EqualsIgnoreCase("Http://X", "hTTP://x"));
}

TEST(CaseTest, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(LowerCase("C:\\NETSCAPE\\\xC4Z"), "c:\\netscape\\\xC4z");
  EXPECT_EQ(UpperCase("m0abc123.htm\xE4"), "M0ABC123.HTM\xE4");
}

// Text shorter than the prefix is padded with blanks before the case-blind comparison: "http:/"
// becomes "http:/ " and fails, "ab" becomes "ab  " and matches. An empty prefix matches anything.
TEST(HasSchemeTest, PadsShortTextWithBlanksAndIgnoresCase) {
  EXPECT_TRUE(HasScheme("HTTP://host", "http://"));
  EXPECT_TRUE(HasScheme("http://", "http://"));
  EXPECT_FALSE(HasScheme("http:/", "http://"));
  EXPECT_FALSE(HasScheme("ftp:/x", "ftp://"));
  EXPECT_TRUE(HasScheme("ab", "ab  ")) << "blank padding matches a blank prefix";
  EXPECT_TRUE(HasScheme("anything", ""));
}

// The cut is at the first blank, then at the first carriage return in what remains; line feeds and
// tabs stay, and a leading blank leaves nothing.
TEST(CutUrlTextTest, CutsAtFirstBlankThenFirstCarriageReturn) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"http://a.b/c more words", "http://a.b/c"},
      {"http://a.b/c\r\nnext", "http://a.b/c"},
      {"http://a\nb", "http://a\nb"},
      {"http://a\tb", "http://a\tb"},
      {" http://a", ""},
      {"x\ry z", "x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CutUrlText(c.in), c.out) << c.in;
}

// Each accepted scheme needs its "://" and is matched without regard to case, so "mailto:" without
// slashes is refused.
TEST(IsAcceptedUrlTest, AcceptsTheFiveSchemesOnly) {
  const char* accepted[] = {"http://x", "HTTP://", "ftp://x",      "telnet://h",
                            "mailto://a@b", "file:///c|/x", "File://"};
  const char* refused[] = {"mailto:a@b", "https://x", "ftp:/x", "http:", "", "gopher://x",
                           "news:x"};
  for (const char* text : accepted) EXPECT_TRUE(IsAcceptedUrl(text)) << text;
  for (const char* text : refused) EXPECT_FALSE(IsAcceptedUrl(text)) << text;
}

TEST(Cp1252Test, EveryByteRoundTrips) {
  std::string all;
  // Starts at 1, so no NUL byte enters the string.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
  EXPECT_EQ(Cp1252ToUtf8("\x95"), "\u2022");
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
  EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\u00E9");
}

// Each malformed byte becomes one question mark, as does each character outside the code page,
// even a four-byte one; the truncated sequence gives one per byte.
TEST(Cp1252Test, UnmappableAndMalformedBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1252("\u4E2D"), "?");
  EXPECT_EQ(Utf8ToCp1252("a\xFF" "b"), "a?b");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), "??");
  EXPECT_EQ(Utf8ToCp1252("\U0001F600"), "?");
}

}  // namespace
}  // namespace ovelin
