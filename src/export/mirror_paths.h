// Where each exported document lies in the mirror folder, and how one mirror
// file names another in a link.
//
// A document of URL scheme://host:port/dir/name?query goes to
// "host/dir/name%3Fquery" below the mirror folder. The naming is reversible
// (docs/export.md gives the decoding):
// - a byte outside A-Z a-z 0-9 and . - _ ~ + , = @ becomes %XX (two upper-case
//   hex digits), '%' itself too, so every '%' of a name that is not followed
//   by two hex digits is one of the marks below;
// - the first component is the host in lower case (hosts ignore case), with
//   ":port" as %3Aport when the port is not the scheme's default; a scheme
//   other than http comes first as "scheme%3A"; a URL without a host gives
//   "scheme%3A" alone;
// - a path ending in '/' gets the name "index.html"; a name that really is
//   "index.html" becomes "index%2Ehtml" (then, as HTML, "index%2Ehtml%.html"),
//   so the two never meet;
// - a query is kept in the last name as %3F and its bytes;
// - the names "." and ".." become %2E and %2E%2E, an empty name (from "//")
//   becomes %_;
// - an HTML document whose name does not end in .htm or .html gets "%.html"
//   appended, so that browsers opening the file take it as HTML;
// - a file whose name is also a folder of the mirror gets "%" appended
//   ("%.html" for HTML), so file and folder both fit;
// - a top-level name that is one of the export's own files (index.html,
//   manifest.csv, missing.csv, _unindexed) has its first byte encoded;
// - a name longer than kMaxNameBytes keeps its first bytes, then "%~" and 16
//   hex digits of a hash of the whole name, then its extension: the only
//   naming that cannot be reversed from the path alone (manifest.csv can).
#ifndef OVELIN_EXPORT_MIRROR_PATHS_H_
#define OVELIN_EXPORT_MIRROR_PATHS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ovelin {

// Linux allows 255 bytes in a name; the mark of a shortened name and its
// extension must fit beside what is kept.
inline constexpr std::size_t kMaxNameBytes = 200;

// The folder for cache files that the index does not name.
inline constexpr char kUnindexedFolder[] = "_unindexed";

// One name as it is stored: the escapes above, "." and ".." and empty names
// encoded, shortened when longer than kMaxNameBytes.
std::string EncodeMirrorName(std::string_view name);

// The form under which a URL is looked up: scheme and host in lower case,
// the scheme's default port dropped, an empty path as "/", no fragment. Two
// URLs that a browser fetches as the same document get the same key.
std::string MirrorUrlKey(std::string_view url);

// The mirror path of a URL before clashes with folders are seen: components
// joined by '/'.
std::string MirrorPathFor(std::string_view url, bool is_html);

// The link from the mirror file at from to the mirror file at to (both paths
// below the mirror folder): a relative URL ("../img/a.gif"), '%' escaped as
// %25 so that the browser's decoding finds the file's own name.
std::string RelativeMirrorLink(std::string_view from, std::string_view to);

// The mirror's plan: every exported URL and its path, clashes with folders
// resolved. Add every document first, then Finish(), then look up.
class MirrorLayout {
 public:
  // Adds a document; the same URL key twice keeps the first. Returns false
  // for the second.
  bool Add(std::string_view url, bool is_html);
  // An unindexed cache file, under kUnindexedFolder.
  std::string AddUnindexed(std::string_view file_name);
  // Resolves file names that are also folder names, and paths that two
  // documents would share.
  void Finish();

  // The mirror path of a URL the mirror holds (any URL of the same key);
  // nullptr when it holds none.
  const std::string* Find(std::string_view url) const;

 private:
  struct Entry {
    std::string path;
    bool is_html = false;
  };
  std::unordered_map<std::string, Entry> by_key_;
  std::vector<std::string> order_;
};

}  // namespace ovelin

#endif  // OVELIN_EXPORT_MIRROR_PATHS_H_
