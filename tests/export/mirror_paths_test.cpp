/*
 * Tests how cache URLs become relative mirror paths and how links between those paths are written.
 * MirrorPathFor lower-cases scheme and host, drops port 80 and the fragment, and escapes unsafe
 * bytes, using % as its marker. MirrorLayout is filled with Add, then Finish assigns paths, so a
 * file and a folder with the same name are kept apart. RelativeMirrorLink builds the href from one
 * mirror path to another.
 */
#include "export/mirror_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace ovelin {
namespace {

using namespace std::string_literals;

TEST(MirrorPathsTest, UrlsGetReversibleSafePaths) {
  struct Case {
    std::string url;
    bool html;
    std::string path;
  };
  // An HTML document whose name is not a plain .html file gets "%.html" appended, and a literal %
  // in the URL becomes %25 (for example, %7Euser becomes %257Euser). A real index.html is escaped,
  // so it cannot take the name a URL ending in / gets. An empty segment becomes %_, and .. becomes
  // %2E%2E.
  const Case cases[] = {
      {"http://www.example.com/", true, "www.example.com/index.html"},
      {"http://WWW.Example.COM:80/a/b.html", true, "www.example.com/a/b.html"},
      {"http://host:8080/x.gif", false, "host%3A8080/x.gif"},
      {"http://host/cgi-bin/q?a=1&b=2", true, "host/cgi-bin/q%3Fa=1%26b=2%.html"},
      {"http://host/a/index.html", true, "host/a/index%2Ehtml%.html"},
      {"http://host/a b.html#part", true, "host/a%20b.html"},
      {"http://host/%7Euser/", true, "host/%257Euser/index.html"},
      {"http://host/~user/x.gif", false, "host/~user/x.gif"},
      {"http://host/page", true, "host/page%.html"},
      {"http://host/readme", false, "host/readme"},
      {"http://host", true, "host/index.html"},
      // Names that would climb out of the folder or name nothing.
      {"http://host/a/../../etc/passwd", false, "host/a/%2E%2E/%2E%2E/etc/passwd"},
      {"http://host/a//b.gif", false, "host/a/%_/b.gif"},
      {"http://host/..", false, "host/%2E%2E"},
      {"http://../x", false, "%2E%2E/x"},
      {"http:///etc/passwd", false, "%_/etc/passwd"},
      {"http://host/a\0b\x01\x7F\xE9.gif"s, false, "host/a%00b%01%7F%E9.gif"},
      {"http://host/a\\..\\b:c.gif", false, "host/a%5C..%5Cb%3Ac.gif"},
      // Other schemes, and hosts that would take the export's own names.
      {"ftp://ftp.host/pub/f.zip", false, "ftp%3Aftp.host/pub/f.zip"},
      {"http://index.html/", true, "%69ndex.html/index.html"},
      {"http://_unindexed/x", false, "%5Funindexed/x"},
      {"about:blank", false, "about%3A/blank"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MirrorPathFor(c.url, c.html), c.path) << c.url;
  }
}

// "host/" is five bytes, so the folder begins at offset 5. Shortened names carry the "%~" marker
// and keep their extension. In the last check, 149 letters are followed by blanks that each take
// three bytes as %20; the marker starts right after the letters rather than inside an escape.
TEST(MirrorPathsTest, OverlongNamesAreShortenedKeepingTheirExtension) {
  const std::string long_name(300, 'a');
  const std::string path =
      MirrorPathFor("http://host/" + long_name + "/" + long_name + ".gif", false);
  const std::size_t slash = path.find('/', 5);
  const std::string folder = path.substr(5, slash - 5);
  const std::string name = path.substr(slash + 1);
  EXPECT_LE(folder.size(), kMaxNameBytes);
  EXPECT_LE(name.size(), kMaxNameBytes);
  EXPECT_NE(name.find("%~"), std::string::npos);
  EXPECT_TRUE(name.ends_with(".gif")) << name;
  // Two long names that differ only at their end stay apart.
  EXPECT_NE(EncodeMirrorName(long_name + "x"), EncodeMirrorName(long_name + "y"));
  // An escape is never cut in half.
  const std::string escaped = EncodeMirrorName(std::string(149, 'a') + std::string(100, ' '));
  EXPECT_EQ(escaped.substr(149, 2), "%~") << escaped;
}

// h/a is both a file and the folder of b.gif, so the file gets a trailing %. Add returns false for
// a URL that is equal after normalising case, :80 and the fragment. Find normalises the same way
// and returns nullptr for unknown URLs, including a different query.
TEST(MirrorPathsTest, LayoutSeparatesFilesFromFoldersOfTheSameName) {
  MirrorLayout layout;
  layout.Add("http://h/a", false);
  layout.Add("http://h/a/b.gif", false);
  layout.Add("http://h/d.html", true);
  layout.Add("http://h/d.html/e.html", true);
  layout.Add("http://h/page?x=1", true);
  EXPECT_FALSE(layout.Add("http://H:80/a#again", false));
  layout.Finish();
  struct Case {
    const char* url;
    const char* path;
  };
  const Case cases[] = {
      {"http://h/a", "h/a%"},
      {"HTTP://H/a#top", "h/a%"},
      {"http://h/a/b.gif", "h/a/b.gif"},
      {"http://h/d.html", "h/d.html%.html"},
      {"http://h/d.html/e.html", "h/d.html/e.html"},
      {"http://h/page?x=1", "h/page%3Fx=1%.html"},
  };
  for (const Case& c : cases) {
    const std::string* path = layout.Find(c.url);
    ASSERT_NE(path, nullptr) << c.url;
    EXPECT_EQ(*path, c.path) << c.url;
  }
  EXPECT_EQ(layout.Find("http://h/other"), nullptr);
  EXPECT_EQ(layout.Find("http://h/page?x=2"), nullptr);
}

// Paths are compared segment by segment, so h/ab and h/a are not taken as sharing a folder. A % in
// the target is written as %25, so a browser decoding the href gets the file's literal name. A
// link to the page itself is its bare name.
TEST(MirrorPathsTest, RelativeLinksFindTheFileByItsOwnName) {
  struct Case {
    const char* from;
    const char* to;
    const char* link;
  };
  const Case cases[] = {
      {"h/a/b.html", "h/a/c.gif", "c.gif"},
      {"h/a/b.html", "h/img/c.gif", "../img/c.gif"},
      {"h/ab/c.html", "h/a/d.gif", "../a/d.gif"},
      {"h/b.html", "g/x%3Fy%.html", "../g/x%253Fy%25.html"},
      {"index.html", "h/x.html", "h/x.html"},
      {"h/a/b.html", "h/a/b.html", "b.html"},
      {"_unindexed/M0A.HTM", "h/a/b/c.gif", "../h/a/b/c.gif"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RelativeMirrorLink(c.from, c.to), c.link) << c.from << " -> " << c.to;
  }
}

}  // namespace
}  // namespace ovelin
