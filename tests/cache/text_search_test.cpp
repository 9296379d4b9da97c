/*
 * Checks the text search at every SearchWidth the machine supports against a plain reference,
 * Naive. With folding on, only the data is lowercased and the pattern is compared as given, so a
 * pattern holding capitals never matches. A table of edge cases fixes exact offsets. A randomized
 * run then compares each width with Naive on thousands of generated inputs.
 */
#include "cache/text_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/text.h"

namespace ovelin {
namespace {

// The plain definition: fold the data, then look.
std::ptrdiff_t Naive(const std::string& data, const std::string& pattern, bool fold_case) {
  // An empty pattern counts as no match, which is what the table expects of FindTextWith for the
  // {"abc", ""} case.
  if (pattern.empty()) return -1;
  std::string folded = data;
  if (fold_case) LowerCaseInPlace(folded.data(), folded.size());
  const std::size_t at = folded.find(pattern);
  return at == std::string::npos ? -1 : static_cast<std::ptrdiff_t>(at);
}

// Any width that HasSearchWidth reports as unavailable is skipped in both tests.
constexpr SearchWidth kWidths[] = {SearchWidth::k1, SearchWidth::k16, SearchWidth::k32};

std::ptrdiff_t Found(SearchWidth width, const std::string& data, const std::string& pattern,
                     bool fold_case) {
  // Turns the returned pointer into an offset from the start of data, or -1 for nullptr, so that
  // results compare directly with Case::at and Naive.
  const char* at = FindTextWith(width, data.data(), data.size(), pattern, fold_case);
  return at == nullptr ? -1 : at - data.data();
}

TEST(TextSearchTest, FindsTheFirstOccurrenceAsTheFoldedBytesHoldIt) {
  struct Case {
    std::string data;
    std::string pattern;
    bool fold_case;
    std::ptrdiff_t at;
  };
  const std::string filler(100, '-');
  // The 100-byte filler pushes matches past the first block steps. In the 31 'a' case, "ab" starts
  // at offset 31 and so straddles the first 32-byte boundary. The last case puts a zero byte
  // inside the pattern, which works only because sizes are passed rather than relying on
  // terminators.
  const Case cases[] = {
      {"a TITLE and a title", "title", true, 2},
      {"a TITLE and a title", "title", false, 14},
      {"a TITLE and a Title", "Title", false, 14},
      {"tItLe", "title", true, 0},
      {"title", "TITLE", true, -1},             // a pattern with capitals never matches folded data
      {"caf\xC9 caf\xE9", "caf\xE9", true, 5},  // accented letters only exactly
      {"", "x", true, -1},
      {"abc", "", true, -1},
      {"ab", "abc", false, -1},
      {"x", "x", false, 0},
      {filler + "Z", "z", true, 100},
      {filler + "needle", "needle", false, 100},  // ends at the last byte
      {filler + "needl", "needle", false, -1},
      {filler + "<TITLE>" + filler, "<title>", true, 100},
      {std::string(31, 'a') + "ab" + filler, "ab", false, 31},  // across a 32-byte step
      {filler + std::string("\x80\xFF\x00z", 4) + filler, std::string("\xFF\x00z", 3), false, 101},
  };
  for (const SearchWidth width : kWidths) {
    if (!HasSearchWidth(width)) continue;
    for (const Case& c : cases) {
      EXPECT_EQ(Found(width, c.data, c.pattern, c.fold_case), c.at)
          << c.pattern << " in " << c.data << " width " << static_cast<int>(width);
    }
  }
  const std::string page = "<HTML><TITLE>x</TITLE>";
  // FindText picks a width by itself; "<TITLE>" starts after the six bytes of "<HTML>", so the
  // match is at data() + 6.
  EXPECT_EQ(FindText(page.data(), page.size(), "<title>", true), page.data() + 6);
}

TEST(TextSearchTest, AgreesWithFoldingThenSearchingOnRandomData) {
  // A fixed seed gives the same inputs on every run, so a failing round number can be reproduced.
  std::mt19937 random(1996);
  // The alphabet mixes letters in both cases, punctuation and bytes at or above 0x80, so folding
  // matters for some bytes and not for others.
  const std::string alphabet = "aAbBzZ<>-\x80\xC0\xE0 ";
  auto pick = [&](std::size_t length) {
    std::string text(length, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string data = pick(random() % 200);
    std::string pattern = pick(1 + random() % 6);
    // Half the time the pattern is cut from the data itself, so matches are common. substr clamps
    // at the end, so the pattern can be shorter than the length drawn, but it is never empty
    // because from < data.size().
    if (!data.empty() && random() % 2 == 0) {
      const std::size_t from = random() % data.size();
      pattern = data.substr(from, 1 + random() % 6);
    }
    for (const bool fold_case : {false, true}) {
      // With folding on, the pattern is lowercased first, because FindTextWith compares it as
      // given against lowercased data.
      const std::string wanted = fold_case ? LowerCase(pattern).str() : pattern;
      for (const SearchWidth width : kWidths) {
        if (!HasSearchWidth(width)) continue;
        ASSERT_EQ(Found(width, data, wanted, fold_case), Naive(data, wanted, fold_case))
            << "round " << round << " fold " << fold_case << " width " << static_cast<int>(width);
      }
    }
  }
}

}  // namespace
}  // namespace ovelin
