/*
 * Splits URL references into scheme, authority, path, query and fragment, and resolves a reference
 * against a base URL along the lines of RFC 3986 section 5.2. SplitUrl returns views into its
 * argument, so the parts live only as long as the string they were cut from. ResolveUrl splits
 * both strings and chooses which parts come from the reference and which from the base. It then
 * removes dot segments from the chosen path and joins the parts again through AppendUrl.
 */
#include "web/url_resolve.h"

#include <cctype>

namespace ovelin {
namespace {

bool IsSchemeChar(char c, bool first) {
  // The cast to unsigned char keeps bytes above 127 from reaching isalpha as negative values,
  // which the C library does not accept. The first character must be a letter; later ones may also
  // be digits, '+', '-' or '.'.
  const auto u = static_cast<unsigned char>(c);
  if (std::isalpha(u)) return true;
  return !first && (std::isdigit(u) || c == '+' || c == '-' || c == '.');
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// RFC 3986 5.2.4: removes "." and ".." segments; a ".." at the root stays at
// the root, as browsers do.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../") || input == "/..") {
      // For "/.." the input becomes "/", and for "/../c" substr(3) keeps the slash, giving "/c".
      // The last output segment is then dropped, and with no slash left the output is emptied, so
      // "/../a" gives "/a" instead of climbing above the root. Example: "/a/b/../c" builds "/a/b",
      // then "/a", then "/a/c".
      input = input.size() == 3 ? std::string_view("/") : input.substr(3);
      const std::size_t slash = output.rfind('/');
      output.erase(slash == std::string::npos ? 0 : slash);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Copies one segment with its leading slash, stopping before the next slash, so each pass
      // takes exactly one segment off the input.
      const std::size_t start = input.front() == '/' ? 1 : 0;
      const std::size_t end = input.find('/', start);
      const std::size_t count = end == std::string_view::npos ? input.size() : end;
      output.append(input.substr(0, count));
      input.remove_prefix(count);
    }
  }
  return output;
}

std::string MergePaths(const UrlParts& base, std::string_view reference_path) {
  if (base.has_authority && base.path.empty()) return "/" + std::string(reference_path);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string_view::npos) return std::string(reference_path);
  return std::string(base.path.substr(0, slash + 1)) + std::string(reference_path);
}

void AppendUrl(std::string* out, std::string_view scheme, bool has_authority,
               std::string_view authority, std::string_view path, bool has_query,
               std::string_view query, bool has_fragment, std::string_view fragment) {
  out->append(scheme).append(":");
  if (has_authority) out->append("//").append(authority);
  out->append(path);
  if (has_query) out->append("?").append(query);
  if (has_fragment) out->append("#").append(fragment);
}

}  // namespace

UrlParts SplitUrl(std::string_view url) {
  UrlParts parts;
  std::size_t i = 0;
  while (i < url.size() && IsSchemeChar(url[i], i == 0)) ++i;
  // A scheme counts only when the scan stops at a ':' after at least one character; "a.html" scans
  // to its end and stays a relative path.
  if (i > 0 && i < url.size() && url[i] == ':') {
    parts.scheme = url.substr(0, i);
    parts.has_scheme = true;
    url.remove_prefix(i + 1);
  }
  // The fragment is cut before the query, so a '?' after the '#' stays in the fragment.
  if (const std::size_t hash = url.find('#'); hash != std::string_view::npos) {
    parts.fragment = url.substr(hash + 1);
    parts.has_fragment = true;
    url = url.substr(0, hash);
  }
  if (const std::size_t question = url.find('?'); question != std::string_view::npos) {
    parts.query = url.substr(question + 1);
    parts.has_query = true;
    url = url.substr(0, question);
  }
  if (url.starts_with("//")) {
    url.remove_prefix(2);
    const std::size_t slash = url.find('/');
    parts.authority = url.substr(0, slash);
    parts.has_authority = true;
    // With no slash after the authority the path is empty, as in "//host?x".
    url = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
  }
  parts.path = url;
  return parts;
}

std::string ResolveUrl(std::string_view base_url, std::string_view reference) {
  const UrlParts ref = SplitUrl(Trim(reference));
  std::string out;
  if (ref.has_scheme) {
    AppendUrl(&out, ref.scheme, ref.has_authority, ref.authority, RemoveDotSegments(ref.path),
              ref.has_query, ref.query, ref.has_fragment, ref.fragment);
    return out;
  }
  const UrlParts base = SplitUrl(base_url);
  if (!base.has_scheme) return {};
  if (ref.has_authority) {
    AppendUrl(&out, base.scheme, true, ref.authority, RemoveDotSegments(ref.path), ref.has_query,
              ref.query, ref.has_fragment, ref.fragment);
  } else if (ref.path.empty()) {
    const bool has_query = ref.has_query || base.has_query;
    AppendUrl(&out, base.scheme, base.has_authority, base.authority, base.path, has_query,
              ref.has_query ? ref.query : base.query, ref.has_fragment, ref.fragment);
  } else {
    const std::string path = ref.path.front() == '/' ? RemoveDotSegments(ref.path)
                                                     : RemoveDotSegments(MergePaths(base, ref.path));
    AppendUrl(&out, base.scheme, base.has_authority, base.authority, path, ref.has_query,
              ref.query, ref.has_fragment, ref.fragment);
  }
  return out;
}

std::string_view WithoutFragment(std::string_view url) {
  const std::size_t hash = url.find('#');
  return hash == std::string_view::npos ? url : url.substr(0, hash);
}

}  // namespace ovelin
