#include "rebuild/block_rewriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "rebuild/rewrite_fakes.h"

namespace ovelin {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::TableRewriteContext;

enum Links { kNoLinks, kConvert, kLinkLocal };

struct RewriteCase {
  const char* name;
  std::string input;
  std::string expected;
  std::vector<std::string> log;
  Links links = kNoLinks;
  bool first_block = true;
};

// The cache used by every row: images and one page.
void FillCache(TableRewriteContext& context) {
  context.cached = {
      {"images/logo.gif", "M0ABCD12.GIF"},
      {"/pics/a.gif", "M0PA.GIF"},
      {"a.gif", "M0A.GIF"},
      {"bg.gif", "M0BG.GIF"},
      {"'a.gif'", "M0QUOTE.GIF"},
      {"http://host/dir/next.htm", "M0EF5678.HTM"},
  };
}

// One block as the engine hands it over when the document is shorter than a
// read: bytes read and processed length are both the document's length.
std::string RewriteSingle(const std::string& input, bool first_block, TableRewriteContext& context) {
  std::array<char, kBlockBufferSize> block{};
  std::memcpy(block.data(), input.data(), input.size());
  const auto n = static_cast<std::uint16_t>(input.size());
  const std::uint16_t processed = RewriteBlock(block.data(), n, n, first_block, context);
  return std::string(block.data(), processed);
}

const RewriteCase kCases[] = {
    // Sources.
    {"image value replaced and listed", R"(<IMG SRC="images/logo.gif" ALT=x>)",
     R"(<IMG SRC="M0ABCD12.GIF" ALT=x>)", {"lookup images/logo.gif", "copy M0ABCD12.GIF"}},
    {"leading dots skipped for the lookup, replaced with it", "<img src=../pics/a.gif>",
     "<img src=M0PA.GIF>", {"lookup /pics/a.gif", "copy M0PA.GIF"}},
    {"uncached image becomes MISSING.GIF", "<IMG SRC=nothere.gif>", "<IMG SRC=MISSING.GIF>",
     {"lookup nothere.gif", "copy MISSING.GIF"}},
    {"lower-case src needs an equals sign", "<img src a.gif><img src = a.gif>",
     "<img src a.gif><img src = M0A.GIF>", {"lookup a.gif", "copy M0A.GIF"}},
    {"upper-case SRC needs none", "<IMG SRC a.gif>", "<IMG SRC M0A.GIF>",
     {"lookup a.gif", "copy M0A.GIF"}},
    {"every match, upper case before lower case", "<img src=a.gif><IMG SRC=bg.gif>",
     "<img src=M0A.GIF><IMG SRC=M0BG.GIF>",
     {"lookup bg.gif", "copy M0BG.GIF", "lookup a.gif", "copy M0A.GIF"}},
    {"single quotes belong to the value", "<IMG SRC='a.gif'>", "<IMG SRC=M0QUOTE.GIF>",
     {"lookup 'a.gif'", "copy M0QUOTE.GIF"}},
    {"a blank ends a quoted value", R"(<IMG SRC="a b.gif">)", R"(<IMG SRC="MISSING.GIF b.gif">)",
     {"lookup a", "copy MISSING.GIF"}},
    {"a cache file name stays itself", "<IMG SRC=M0XYZ.GIF>", "<IMG SRC=M0XYZ.GIF>",
     {"lookup M0XYZ.GIF", "copy M0XYZ.GIF"}},
    {"keyword at the very end gives an empty value", "<IMG SRC", "<IMG SRCMISSING.GIF",
     {"lookup ", "copy MISSING.GIF"}},

    // Background and base, first block only.
    {"background after a blank", R"(<BODY BACKGROUND="bg.gif">)", R"(<BODY BACKGROUND="M0BG.GIF">)",
     {"lookup bg.gif", "copy M0BG.GIF"}},
    {"background in lower case", "<body background=bg.gif>", "<body background=M0BG.GIF>",
     {"lookup bg.gif", "copy M0BG.GIF"}},
    {"background only for its first match", "<BODY BACKGROUND=bg.gif><X BACKGROUND=a.gif>",
     "<BODY BACKGROUND=M0BG.GIF><X BACKGROUND=a.gif>", {"lookup bg.gif", "copy M0BG.GIF"}},
    {"background without an equals sign", "<BODY BACKGROUND bg.gif>", "<BODY BACKGROUND bg.gif>",
     {}},
    {"upper-case background after a line break is not matched", "<BODY\nBACKGROUND=bg.gif>",
     "<BODY\nBACKGROUND=bg.gif>", {}},
    {"lower case is not tried when upper case is there", "<P BACKGROUND x><body background=bg.gif>",
     "<P BACKGROUND x><body background=bg.gif>", {}},
    {"background in a later block stays", "<BODY BACKGROUND=bg.gif>", "<BODY BACKGROUND=bg.gif>",
     {}, kNoLinks, false},
    {"base tag switched off", R"(<base href="x/"><base>)", R"(<xase href="x/"><base>)", {}},
    {"upper-case base tag", "<BASE HREF=x/>", "<xASE HREF=x/>", {}},
    {"base tag in a later block stays", "<base href=x/>", "<base href=x/>", {}, kNoLinks, false},
    {"base tag's link rewritten like any other", "<BASE HREF=x/><TITLE>t</TITLE>",
     "<xASE HREF=http://host/dir/x/><TITLE>t</TITLE>", {}, kConvert},

    // Links.
    {"links stay without a link option", "<A HREF=next.htm><FORM ACTION=/cgi>",
     "<A HREF=next.htm><FORM ACTION=/cgi>", {}},
    {"relative link joined to the base directory", "<a href=next.htm>",
     "<a href=http://host/dir/next.htm>", {}, kConvert},
    {"rooted link joined to the base host", R"(<A HREF="/top.htm">)",
     R"(<A HREF="http://host/top.htm">)", {}, kConvert},
    {"anchors, mail and absolute links stay", "<A HREF=#part2><a href=mailto:someone>"
                                              "<A HREF=http://other/>",
     "<A HREF=#part2><a href=mailto:someone><A HREF=http://other/>", {}, kConvert},
    {"an upper-case scheme counts as relative", "<A HREF=HTTP://host/ >",
     "<A HREF=http://host/dir/HTTP://host/ >", {}, kConvert},
    {"dots before a link are skipped and replaced", "<a href=../up.htm>",
     "<a href=http://host/up.htm>", {}, kConvert},
    {"cached page linked locally and listed", "<a href=next.htm>", "<a href=M0EF5678.HTM>",
     {"lookup http://host/dir/next.htm", "copy M0EF5678.HTM"}, kLinkLocal},
    {"uncached page keeps its absolute link", "<a href=other.htm>",
     "<a href=http://host/dir/other.htm>", {"lookup http://host/dir/other.htm"}, kLinkLocal},
    {"action made absolute", "<FORM ACTION=/cgi-bin/find>",
     "<FORM ACTION=http://host/cgi-bin/find>", {}, kConvert},
    {"action with h and a fifth colon stays", "<FORM ACTION=http://host/x>",
     "<FORM ACTION=http://host/x>", {}, kConvert},
    {"action without a fifth colon gets the directory", "<FORM ACTION=https://host/x>",
     "<FORM ACTION=http://host/dir/https://host/x>", {}, kConvert},
    {"action is never looked up", "<FORM ACTION=mailto:someone>",
     "<FORM ACTION=http://host/dir/mailto:someone>", {}, kLinkLocal},
};

TEST(RewriteBlockTest, RewritesSingleBlocksAsTheTableSays) {
  for (const RewriteCase& row : kCases) {
    SCOPED_TRACE(row.name);
    TableRewriteContext context;
    FillCache(context);
    context.convert_links = row.links != kNoLinks;
    context.link_local = row.links == kLinkLocal;
    EXPECT_EQ(RewriteSingle(row.input, row.first_block, context), row.expected);
    EXPECT_THAT(context.log, ElementsAreArray(row.log));
  }
}

TEST(RewriteBlockTest, CutsValuesAt254Characters) {
  TableRewriteContext context;
  const std::string long_value(300, 'x');
  const std::string out = RewriteSingle("<IMG SRC=" + long_value + ">", true, context);
  EXPECT_EQ(out, "<IMG SRC=MISSING.GIF" + std::string(46, 'x') + ">");
  EXPECT_EQ(context.log.front(), "lookup " + std::string(254, 'x'));
}

// A full block as the engine reads it: 4001 bytes, of which the first 3745
// are processed and the last 256 only carried along.
struct FullBlock {
  explicit FullBlock(const std::string& at_end, std::size_t offset_from_end) {
    std::string data(4001, ' ');
    data.replace(kProcessed - offset_from_end, at_end.size(), at_end);
    std::memcpy(block.data(), data.data(), data.size());
  }
  static constexpr std::uint16_t kProcessed = 3745;
  std::array<char, kBlockBufferSize> block{};
};

TEST(RewriteBlockTest, KeywordAcrossTheProcessedEndIsNotFound) {
  FullBlock full("SRC=a.gif", 2);
  TableRewriteContext context;
  EXPECT_EQ(RewriteBlock(full.block.data(), FullBlock::kProcessed, 4001, false, context),
            FullBlock::kProcessed);
  EXPECT_TRUE(context.log.empty());
}

TEST(RewriteBlockTest, ValueAcrossTheProcessedEndIsCutThere) {
  FullBlock full("src=abcdefgh", 8);
  TableRewriteContext context;
  context.cached["abcd"] = "M0CUT.GIF";
  const std::uint16_t result =
      RewriteBlock(full.block.data(), FullBlock::kProcessed, 4001, false, context);
  EXPECT_THAT(context.log, ElementsAre("lookup abcd", "copy M0CUT.GIF"));
  EXPECT_EQ(result, FullBlock::kProcessed + 5);
  EXPECT_EQ(std::string(full.block.data() + result - 13, 13), "src=M0CUT.GIF");
  // The carried-along bytes moved with the splice.
  EXPECT_EQ(std::string(full.block.data() + result, 5), "efgh ");
}

TEST(RewriteBlockTest, WarnsBeforeEachLinkSearchOfAnOversizedRegion) {
  TableRewriteContext context;
  context.convert_links = true;
  // The rewrite grows the region from 5891 to 5902 bytes.
  const std::string doc = "<A HREF=/a>" + std::string(5880, ' ');
  EXPECT_EQ(RewriteSingle(doc, false, context).substr(0, 22), "<A HREF=http://host/a>");
  // HREF: after its rewrite, once more before the search that ends it; then
  // href and ACTION once each. The rewriting goes on regardless.
  EXPECT_THAT(context.log, ElementsAre("warn", "warn", "warn"));
}

// The upper-case link pass's offset test: a match whose offset from the
// search position is not below the processed length less 10 is left as it
// stands, and the search goes on after it.
TEST(RewriteBlockTest, UpperCaseLinkNearTheRegionEndIsSkippedOnce) {
  TableRewriteContext context;
  context.convert_links = true;
  // HREF at offset 11 in a 16-byte region: 11 >= 16 - 10. The lower-case
  // pass still runs after it.
  EXPECT_EQ(RewriteSingle("<a href=c HREF=b", true, context),
            "<a href=http://host/dir/c HREF=b");
  // Further on, a match that passes the test is rewritten as usual.
  std::string doc = "<A HREF=x.htm>" + std::string(40, ' ') + "<A HREF=y.htm>";
  EXPECT_EQ(RewriteSingle(doc, true, context),
            "<A HREF=http://host/dir/x.htm>" + std::string(40, ' ') +
                "<A HREF=http://host/dir/y.htm>");
  // A region shorter than 11 bytes rewrites no upper-case link.
  EXPECT_EQ(RewriteSingle("HREF=a", true, context), "HREF=a");
}

TEST(RewriteBlockTest, InsertedTextHoldingAKeywordIsNotSearchedAgain) {
  TableRewriteContext context;
  context.convert_links = true;
  context.base_host = "http://hrefs.example";
  context.base_directory = "http://hrefs.example/href/SRC/ACTION/";
  EXPECT_EQ(RewriteSingle("<A HREF=a.htm><a href=/b.htm><FORM ACTION=c>", true, context),
            "<A HREF=http://hrefs.example/href/SRC/ACTION/a.htm>"
            "<a href=http://hrefs.example/b.htm>"
            "<FORM ACTION=http://hrefs.example/href/SRC/ACTION/c>");

  // A lookup result that holds the keyword is not taken for another match.
  TableRewriteContext sources;
  sources.cached["a.gif"] = "M0SRC.GIF";
  EXPECT_EQ(RewriteSingle("<IMG SRC=a.gif>", true, sources), "<IMG SRC=M0SRC.GIF>");
  EXPECT_THAT(sources.log, ElementsAre("lookup a.gif", "copy M0SRC.GIF"));
}

TEST(RewriteBlockTest, NeverWritesPastTheBlockBuffer) {
  // The buffer is followed by guard bytes that must stay untouched.
  std::vector<char> memory(kBlockBufferSize + 64, '#');
  char* block = memory.data();
  // A region of 5995 bytes: a replacement growing it by more than 6 bytes
  // does not fit; one that shrinks it still does.
  std::string doc = "<IMG SRC=ab><IMG SRC=longname.gif>";
  doc += std::string(5995 - doc.size(), ' ');
  std::memcpy(block, doc.data(), doc.size());

  TableRewriteContext context;
  context.cached["ab"] = "M0TOOLONG.GIF";
  context.cached["longname.gif"] = "M0S.GIF";
  const std::uint16_t result = RewriteBlock(block, 5995, 5995, true, context);

  EXPECT_EQ(std::string(block, 31), "<IMG SRC=ab><IMG SRC=M0S.GIF>  ");
  EXPECT_EQ(result, 5995 - 5);
  // The value that did not fit was neither replaced nor listed.
  EXPECT_THAT(context.log,
              ElementsAre("lookup ab", "lookup longname.gif", "copy M0S.GIF"));
  EXPECT_TRUE(std::all_of(memory.begin() + kBlockBufferSize, memory.end(),
                          [](char c) { return c == '#'; }));
}

TEST(RewriteBlockTest, FillsTheBufferToItsLastByteAndNoFurther) {
  std::vector<char> memory(kBlockBufferSize + 64, '#');
  char* block = memory.data();
  // A full block whose region grows by 8 * 254 + 224 bytes to exactly the
  // buffer's size; the carried-along tail gives way, and the last image,
  // which would not fit any more, stays.
  std::string doc;
  for (int k = 0; k < 8; ++k) doc += "<IMG SRC=a>";
  doc += "<IMG SRC=b><IMG SRC=c>";
  doc += std::string(4001 - doc.size(), 'x');
  std::memcpy(block, doc.data(), doc.size());
  TableRewriteContext context;
  context.cached["a"] = "M0" + std::string(253, 'N');
  context.cached["b"] = "M0" + std::string(223, 'N');
  context.cached["c"] = "M0C.GIF";

  const std::uint16_t result = RewriteBlock(block, 3745, 4001, false, context);

  EXPECT_EQ(result, kBlockBufferSize);
  const std::string out(block, result);
  EXPECT_EQ(out.substr(out.size() - 3646), "<IMG SRC=c>" + std::string(3635, 'x'));
  EXPECT_EQ(context.log.back(), "lookup c");
  EXPECT_TRUE(std::all_of(memory.begin() + kBlockBufferSize, memory.end(),
                          [](char c) { return c == '#'; }));
}

TEST(RewriteBlockTest, ValueEndsAtAnEmbeddedNul) {
  TableRewriteContext context;
  std::string doc = "<IMG SRC=a";
  doc += '\0';
  doc += "zz>";
  EXPECT_EQ(RewriteSingle(doc, true, context), "<IMG SRC=MISSING.GIF>");
  EXPECT_EQ(context.log.front(), "lookup a");
}

}  // namespace
}  // namespace ovelin
