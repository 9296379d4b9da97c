/*
 * Tests ResolveUrl, which joins a reference taken from a page with the page's URL, and
 * WithoutFragment. The table holds the reference resolutions and some forms found in old pages: a
 * base with no path, a reference with surrounding white space, and a base that is not a URL.
 */
#include "web/url_resolve.h"

#include <gtest/gtest.h>

namespace ovelin {
namespace {

// The reference resolutions of RFC 3986 (5.4.1 and 5.4.2), and the forms that
// old pages use.
TEST(ResolveUrlTest, ResolvesAgainstThePageUrl) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  };
  const Case cases[] = {
      {"http://a/b/c/d;p?q", "g:h", "g:h"},
      {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
      {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
      {"http://a/b/c/d;p?q", "/g", "http://a/g"},
      {"http://a/b/c/d;p?q", "//g", "http://g"},
      {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
      {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
      {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q#s"},
      {"http://a/b/c/d;p?q", "g#s", "http://a/b/c/g#s"},
      {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
      {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
      {"http://a/b/c/d;p?q", "..", "http://a/b/"},
      {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "../..", "http://a/"},
      {"http://a/b/c/d;p?q", "../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
      {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
      {"http://a/b/c/d;p?q", "g..", "http://a/b/c/g.."},
      {"http://a/b/c/d;p?q", "./../g", "http://a/b/g"},
      {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
      {"http://www.x.com/a/b/page.html", "../../gx/back.gif", "http://www.x.com/gx/back.gif"},
      {"http://www.x.com", "logo.gif", "http://www.x.com/logo.gif"},
      {"http://www.x.com/", "  images/logo.gif\n", "http://www.x.com/images/logo.gif"},
      {"not a url", "images/logo.gif", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveUrl(c.base, c.reference), c.expected)
        << "base " << c.base << ", reference " << c.reference;
  }
}

TEST(ResolveUrlTest, WithoutFragmentDropsOnlyTheFragment) {
  // Everything from the first '#' on is dropped, the second '#' with it, and a URL without '#'
  // comes back unchanged.
  EXPECT_EQ(WithoutFragment("http://a/b?c#d#e"), "http://a/b?c");
  EXPECT_EQ(WithoutFragment("http://a/b"), "http://a/b");
}

}  // namespace
}  // namespace ovelin
