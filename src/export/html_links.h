// The links of an HTML page as the browsers of its time read them, and their
// values rewritten in place. Pages of the mid-1990s are often malformed:
// names in any case, unquoted values, blanks around '=', attributes spread
// over lines, a quote never closed. The scanner takes each tag as those
// browsers did and changes nothing but the bytes of the values it is asked
// to change; comments and the text of scripts and style sheets are left alone.
#ifndef OVELIN_EXPORT_HTML_LINKS_H_
#define OVELIN_EXPORT_HTML_LINKS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ovelin {

// What a link value names, by its tag and attribute.
enum class LinkKind {
  kImage,       // img src (and lowsrc), input src, embed src
  kBackground,  // background of body, table, tr, td, th
  kPage,        // a, area and link href; frame and iframe src
  kForm,        // form action
  kBase,        // base href
  kOther,       // any other src/href/background/action (script src, ...)
};

struct HtmlLink {
  LinkKind kind = LinkKind::kOther;
  std::string_view tag;        // as written
  std::string_view attribute;  // as written
  std::string value;           // with character references decoded
};

// Called for each link value in document order; returns the bytes that
// replace the value as written (quotes stay as they were), or nullopt to keep
// it. A replacement is written as given: make it safe for any quoting with
// AttributeSafe.
using LinkRewriter = std::function<std::optional<std::string>(const HtmlLink& link)>;

// The page with its link values replaced; every other byte as it was.
std::string RewriteHtmlLinks(std::string_view html, const LinkRewriter& rewrite);

// Calls visit for each link value, changing nothing.
void VisitHtmlLinks(std::string_view html, const std::function<void(const HtmlLink&)>& visit);

// A URL made safe to stand as an attribute value quoted in any way or not at
// all: blanks, quotes, '<', '>' and control bytes percent-encoded, '&' as
// "&amp;".
std::string AttributeSafe(std::string_view url);

// The text of the page's first <title> element, character references decoded
// and runs of white space made one blank; empty when it has none.
std::string HtmlTitle(std::string_view html);

}  // namespace ovelin

#endif  // OVELIN_EXPORT_HTML_LINKS_H_
