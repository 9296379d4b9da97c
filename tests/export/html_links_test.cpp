/*
 * Tests the HTML link scanner on malformed and old-style markup. RewriteHtmlLinks hands each link
 * attribute's decoded value to a callback and puts the returned text in place of the value's
 * bytes, keeping the original when the callback returns nullopt. VisitHtmlLinks reports each link
 * and its kind in document order. AttributeSafe and HtmlTitle are checked at the end.
 */
#include "export/html_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovelin {
namespace {

using namespace std::string_literals;

// Every value becomes its decoded text in brackets, so the expected page
// shows which bytes the scanner took as a value and that no other changed.
std::string Bracketed(std::string_view html) {
  // The callback receives the value with character references decoded, so the references case
  // shows decoded text in the output. Quotes stay outside the brackets.
  return RewriteHtmlLinks(html, [](const HtmlLink& link) { return "[" + link.value + "]"; });
}

// Comments (closed or not), script and style contents, end tags and declarations are scanned past
// without change. An unclosed quote ends at the tag's >. An unquoted value runs up to >, so in the
// self-closing case the slash is part of the value.
TEST(HtmlLinksTest, OnlyLinkValuesChangeInMalformedPages) {
  struct Case {
    const char* name;
    std::string html;
    std::string expected;
  };
  const Case cases[] = {
      {"upper case", R"(<IMG SRC="a.gif" ALT="x">)", R"(<IMG SRC="[a.gif]" ALT="x">)"},
      {"unquoted", "<img src=a.gif alt=x>", "<img src=[a.gif] alt=x>"},
      {"single quotes", "<a href='p.html'>", "<a href='[p.html]'>"},
      {"blanks around =", "<a href = \"p.html\" >", "<a href = \"[p.html]\" >"},
      {"across lines", "<a\r\n  href\n=\np.html\n>P</a>", "<a\r\n  href\n=\n[p.html]\n>P</a>"},
      {"unclosed quote ends at the tag", R"(<a href="p.html>P</a> <img src="i.gif">)",
       R"(<a href="[p.html]>P</a> <img src="[i.gif]">)"},
      {"quote with > inside", R"(<a title="a > b" href="p.html">)",
       R"(<a title="a > b" href="[p.html]">)"},
      {"name inside another value", R"(<img alt="src=x.gif" src=y.gif>)",
       R"(<img alt="src=x.gif" src=[y.gif]>)"},
      {"comment", R"(<!-- <img src="c.gif"> --><img src=d.gif>)",
       R"(<!-- <img src="c.gif"> --><img src=[d.gif]>)"},
      {"comment never closed", "<!-- note <img src=c.gif> <img src=d.gif>",
       "<!-- note <img src=c.gif> <img src=[d.gif]>"},
      {"script text", R"(<script src="s.js">document.write('<img src="w.gif">')</SCRIPT>)",
       R"(<script src="[s.js]">document.write('<img src="w.gif">')</SCRIPT>)"},
      {"style text", "<style>body { background: url(b.gif) }</style>",
       "<style>body { background: url(b.gif) }</style>"},
      {"references", R"(<a href="q?a=1&amp;b=2&#38;c">)", R"(<a href="[q?a=1&b=2&c]">)"},
      {"empty value", R"(<a href="">)", R"(<a href="[]">)"},
      {"end tags and text", "a < b, x>y </a href=\"x\"> <p>", "a < b, x>y </a href=\"x\"> <p>"},
      {"tag cut off at the end", R"(<img src="a.gif")", R"(<img src="[a.gif]")"},
      {"tag never closed", "<img src=a.gif <b>bold</b>", "<img src=[a.gif] <b>bold</b>"},
      {"self-closing", "<img src=a.gif/>", "<img src=[a.gif/]>"},
      {"all link attributes",
       "<body background=bg.gif><form action=/cgi-bin/f method=post><base href=http://h/>"
       "<img lowsrc=l.gif src=s.gif>",
       "<body background=[bg.gif]><form action=[/cgi-bin/f] method=post><base "
       "href=[http://h/]><img lowsrc=[l.gif] src=[s.gif]>"},
      {"declaration", "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><a href=x>",
       "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\"><a href=[x]>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bracketed(c.html), c.expected) << c.name;
  }
}

// img src and input type=image src give image; background on body or td gives background; a href
// and frame src give page; form action gives form; base href gives base; script src gives other.
TEST(HtmlLinksTest, KindsFollowTagAndAttribute) {
  const std::string html =
      "<img src=i><body background=b><td background=t><a href=a><frame src=f>"
      "<form action=x><base href=h><script src=s></script><input type=image src=n>";
  std::vector<std::pair<std::string, LinkKind>> found;
  VisitHtmlLinks(html, [&](const HtmlLink& link) { found.emplace_back(link.value, link.kind); });
  const std::vector<std::pair<std::string, LinkKind>> expected = {
      {"i", LinkKind::kImage}, {"b", LinkKind::kBackground}, {"t", LinkKind::kBackground},
      {"a", LinkKind::kPage},  {"f", LinkKind::kPage},       {"x", LinkKind::kForm},
      {"h", LinkKind::kBase},  {"s", LinkKind::kOther},      {"n", LinkKind::kImage},
  };
  EXPECT_EQ(found, expected);
}

// When every value is kept, the output equals the input byte for byte: CR LF, tab, blanks around
// =, a lone high byte and an embedded NUL, which the s suffix keeps in the string.
TEST(HtmlLinksTest, KeptValuesLeaveThePageByteForByte) {
  const std::string html = "<A HREF=x.html>\r\n<img\tsrc = 'y.gif' >\xE9\x00tail"s;
  EXPECT_EQ(RewriteHtmlLinks(html, [](const HtmlLink&) { return std::nullopt; }), html);
}

// AttributeSafe percent-encodes blanks, quotes, angle brackets and control bytes, but writes & as
// &amp;. HtmlTitle skips attributes on the title tag, decodes references, collapses and trims
// white space, rejects a "titles" tag, and takes the rest of the text when the title is never
// closed.
TEST(HtmlLinksTest, AttributeSafeAndTitle) {
  EXPECT_EQ(AttributeSafe("http://h/a b\"c'<d>&e\x01"), "http://h/a%20b%22c%27%3Cd%3E&amp;e%01");
  EXPECT_EQ(HtmlTitle("<html><TITLE lang=en>  A &amp;\r\n  B </title>"), "A & B");
  EXPECT_EQ(HtmlTitle("<titles>no</titles>"), "");
  EXPECT_EQ(HtmlTitle("<title>never closed"), "never closed");
}

}  // namespace
}  // namespace ovelin
