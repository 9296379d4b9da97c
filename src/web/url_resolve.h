// Resolving a link of a page against the page's URL, as a browser does
// (RFC 3986, section 5.2), for the rebuild and the export.
#ifndef OVELIN_WEB_URL_RESOLVE_H_
#define OVELIN_WEB_URL_RESOLVE_H_

#include <string>
#include <string_view>

namespace ovelin {

// The parts of an absolute or relative URL reference; a part that is absent
// is marked so (an empty query "?" differs from none).
struct UrlParts {
  std::string_view scheme;  // without ':'
  std::string_view authority;
  std::string_view path;
  std::string_view query;     // without '?'
  std::string_view fragment;  // without '#'
  bool has_scheme = false;
  bool has_authority = false;
  bool has_query = false;
  bool has_fragment = false;
};

UrlParts SplitUrl(std::string_view url);

// The absolute URL that reference names on the page at base: scheme and
// host case as written, "." and ".." segments removed, the fragment kept.
// Empty when base is not absolute (has no scheme) and reference has none.
// Leading and trailing blanks of reference are ignored, as browsers do.
std::string ResolveUrl(std::string_view base, std::string_view reference);

// The URL without its fragment ("#...").
std::string_view WithoutFragment(std::string_view url);

}  // namespace ovelin

#endif  // OVELIN_WEB_URL_RESOLVE_H_
