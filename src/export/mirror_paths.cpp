/*
 * Turns URLs into file paths below the mirror folder, and mirror paths into relative links.
 * MirrorLayout::Add stores each URL under its MirrorUrlKey with a path from MirrorPathFor, whose
 * components come from TopName, EncodeMirrorName and Escaped. Finish must run once after every Add
 * to rename files that clash with folders or with each other; only then does Find return final
 * paths. AddUnindexed builds a path without entering the layout.
 */
#include "export/mirror_paths.h"

#include <cstdint>
#include <cstdio>

#include "export/percent_escape.h"
#include "platform/text.h"
#include "web/url_resolve.h"

namespace ovelin {
namespace {

// What a shortened name keeps of itself before its mark and hash.
constexpr std::size_t kKeptNameBytes = 150;
// The longest extension a shortened name carries over.
constexpr std::size_t kKeptExtensionBytes = 12;

// The export's own files and folder at the top of the mirror.
constexpr std::string_view kReservedTopNames[] = {"index.html", "manifest.csv", "missing.csv",
                                                  kUnindexedFolder};

bool IsNameSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == '~' || c == '+' || c == ',' || c == '=' || c == '@';
}

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (IsNameSafe(c)) {
      out.push_back(c);
    } else {
      AppendPercentEscape(&out, static_cast<unsigned char>(c));
    }
  }
  return out;
}

// 64-bit FNV-1a with the standard offset basis and prime: each byte is xored in before the
// multiply.
std::uint64_t Fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Keeps the head of an overlong name (never half an escape), marks it and
// keeps its extension, so that the file still opens as what it is.
std::string Shortened(const std::string& name) {
  // Only names longer than kMaxNameBytes arrive here, so bytes 148 and 149 exist. A '%' there
  // would be cut from its hex digits, so keep moves back onto it: a '%' at 148 leaves keep at 148.
  std::size_t keep = kKeptNameBytes;
  for (std::size_t back = 1; back <= 2; ++back) {
    if (name[keep - back] == '%') keep -= back;
  }
  std::string extension;
  const std::size_t dot = name.rfind('.');
  // The dot must lie within the last 12 bytes, so the result is at most 150 + 2 + 16 + 12 = 180
  // bytes.
  if (dot != std::string::npos && name.size() - dot <= kKeptExtensionBytes) {
    extension = name.substr(dot);
  }
  // 16 hex digits plus the terminating zero.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(Fnv1a(name)));
  return name.substr(0, keep) + "%~" + hash + extension;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string_view DefaultPort(std::string_view scheme) {
  if (scheme == "http") return "80";
  if (scheme == "https") return "443";
  if (scheme == "ftp") return "21";
  if (scheme == "gopher") return "70";
  return {};
}

// Host (without user information) and port of an authority.
void SplitAuthority(std::string_view authority, std::string_view* host, std::string_view* port) {
  // A colon counts as the port separator only after any ']': "user@[::1]:8080" gives host "[::1]"
  // and port "8080", while "[::1]" stays whole.
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  const std::size_t colon = authority.rfind(':');
  const std::size_t bracket = authority.rfind(']');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || bracket < colon)) {
    *host = authority.substr(0, colon);
    *port = authority.substr(colon + 1);
  } else {
    *host = authority;
    *port = {};
  }
}

bool EndsWithHtmlExtension(std::string_view name) {
  const std::string lower = AsciiLower(name);
  return lower.ends_with(".htm") || lower.ends_with(".html");
}

std::string TopName(const UrlParts& parts) {
  const std::string scheme = AsciiLower(parts.scheme);
  std::string top = scheme == "http" ? std::string() : Escaped(scheme) + "%3A";
  // With no authority, the scheme mark alone is the component: "%3A" for http.
  if (!parts.has_authority) return top.empty() ? "%3A" : top;
  std::string_view host;
  std::string_view port;
  SplitAuthority(parts.authority, &host, &port);
  top += EncodeMirrorName(AsciiLower(host));
  // An unknown scheme has an empty default, so any port it names is kept.
  if (!port.empty() && port != DefaultPort(scheme)) top += "%3A" + Escaped(port);
  // A host named "index.html" would overwrite the export's own page; escaping its first byte gives
  // a different name.
  for (const std::string_view reserved : kReservedTopNames) {
    if (top == reserved) {
      std::string encoded;
      AppendPercentEscape(&encoded, static_cast<unsigned char>(top[0]));
      return encoded + top.substr(1);
    }
  }
  return top.empty() ? "%_" : top;
}

}  // namespace

std::string EncodeMirrorName(std::string_view name) {
  if (name.empty()) return "%_";
  if (name == ".") return "%2E";
  if (name == "..") return "%2E%2E";
  std::string encoded = Escaped(name);
  return encoded.size() > kMaxNameBytes ? Shortened(encoded) : encoded;
}

std::string MirrorUrlKey(std::string_view url) {
  const UrlParts parts = SplitUrl(WithoutFragment(url));
  // Without a scheme, the URL minus its fragment is its own key.
  if (!parts.has_scheme) return std::string(WithoutFragment(url));
  const std::string scheme = AsciiLower(parts.scheme);
  std::string key = scheme + ":";
  if (parts.has_authority) {
    std::string_view host;
    std::string_view port;
    SplitAuthority(parts.authority, &host, &port);
    key += "//" + AsciiLower(host);
    if (!port.empty() && port != DefaultPort(scheme)) key += ":" + std::string(port);
  }
  key += parts.path.empty() && parts.has_authority ? std::string_view("/") : parts.path;
  if (parts.has_query) key += "?" + std::string(parts.query);
  return key;
}

std::string MirrorPathFor(std::string_view url, bool is_html) {
  const UrlParts parts = SplitUrl(WithoutFragment(url));
  std::string path = TopName(parts);
  std::string_view rest = parts.path;
  if (rest.starts_with('/')) rest.remove_prefix(1);
  // The segments before the last are folders; the last names the file.
  std::size_t slash;
  while ((slash = rest.find('/')) != std::string_view::npos) {
    path += "/" + EncodeMirrorName(rest.substr(0, slash));
    rest.remove_prefix(slash + 1);
  }
  std::string name = rest.empty() ? "index.html" : rest == "index.html" ? "index%2Ehtml" : "";
  // Escaped rather than EncodeMirrorName, so that the query and "%.html" are appended before the
  // single length check below.
  if (name.empty()) name = Escaped(rest);
  if (rest == "." || rest == "..") name = EncodeMirrorName(rest);
  if (parts.has_query) name += "%3F" + Escaped(parts.query);
  // Path "/a/b.cgi" with query "x=1" on host example.com, as HTML, ends as
  // "example.com/a/b.cgi%3Fx=1%.html".
  if (is_html && !EndsWithHtmlExtension(name)) name += "%.html";
  if (name.size() > kMaxNameBytes) name = Shortened(name);
  return path + "/" + name;
}

std::string RelativeMirrorLink(std::string_view from, std::string_view to) {
  // Skip the folders both paths share.
  std::size_t common = 0;
  // common ends just after the last shared '/', so a partly shared name is not skipped.
  for (std::size_t i = 0; i < from.size() && i < to.size() && from[i] == to[i]; ++i) {
    if (from[i] == '/') common = i + 1;
  }
  std::string link;
  for (std::size_t i = common; i < from.size(); ++i) {
    if (from[i] == '/') link += "../";
  }
  for (const char c : to.substr(common)) {
    // Browsers decode %XX before opening the file, so the name's own '%' is escaped to survive
    // that decoding.
    if (c == '%') {
      link += "%25";
    } else {
      link.push_back(c);
    }
  }
  return link;
}

bool MirrorLayout::Add(std::string_view url, bool is_html) {
  // The path is computed even when the key is present; try_emplace then keeps the first entry.
  return by_key_.try_emplace(MirrorUrlKey(url), Entry{MirrorPathFor(url, is_html), is_html}).second;
}

std::string MirrorLayout::AddUnindexed(std::string_view file_name) {
  return std::string(kUnindexedFolder) + "/" + EncodeMirrorName(file_name);
}

void MirrorLayout::Finish() {
  std::unordered_set<std::string> folders;
  for (const auto& [key, entry] : by_key_) {
    // Each prefix before a '/' is a folder: "h/a/b" adds "h" and "h/a".
    for (std::size_t slash = entry.path.find('/'); slash != std::string::npos;
         slash = entry.path.find('/', slash + 1)) {
      folders.insert(entry.path.substr(0, slash));
    }
  }
  std::unordered_set<std::string> taken;
  for (auto& [key, entry] : by_key_) {
    // A file at "h/a" beside "h/a/b" becomes "h/a%" or "h/a%.html".
    if (folders.contains(entry.path)) entry.path += entry.is_html ? "%.html" : "%";
    // Only two shortened names with one hash can meet here; number the later.
    const std::string base = entry.path;
    // Which entry keeps the plain path follows the map's iteration order; later ones get "%~2",
    // "%~3" and so on.
    for (int n = 2; !taken.insert(entry.path).second; ++n) {
      entry.path = base + "%~" + std::to_string(n);
    }
  }
}

const std::string* MirrorLayout::Find(std::string_view url) const {
  // The pointer refers to the stored entry, so it shows the final path only once Finish has run.
  const auto found = by_key_.find(MirrorUrlKey(url));
  return found == by_key_.end() ? nullptr : &found->second.path;
}

}  // namespace ovelin
