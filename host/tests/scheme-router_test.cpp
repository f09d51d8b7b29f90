/*
 * Tests the custom-scheme router and the navigation filter. route_scheme_request answers 200 with
 * the built HTML only for a GET of the exact page path, with a query string allowed. Any other
 * method, host, path spelling, case or encoding gets 404 with the body "Not found".
 * is_navigation_allowed admits the page, the page with a fragment, a bare about:blank and blobs of
 * the app origin.
 */
#include "scheme-router.h"

#include <gtest/gtest.h>

#include "test-files.h"

namespace slatewise {

struct RouteCase {
  const char* method;
  const char* uri;
  int status;
};

TEST(SchemeRouter, OnlyThePageIsServed) {
  const RouteCase cases[] = {
      {"GET", "slatewise://app/index.html", 200},
      {"GET", "slatewise://app/index.html?reload=1", 200},
      {"GET", "slatewise://app/", 404},
      {"GET", "slatewise://app", 404},
      {"GET", "slatewise://app/index.htm", 404},
      {"GET", "slatewise://app/index.html/", 404},
      {"GET", "slatewise://app/INDEX.HTML", 404},
      {"GET", "slatewise://app/other.js", 404},
      {"GET", "slatewise://app/../index.html", 404},
      {"GET", "slatewise://app/%69ndex.html", 404},
      {"GET", "slatewise://other/index.html", 404},
      {"GET", "slatewise://app.evil/index.html", 404},
      {"GET", "http://app/index.html", 404},
      {"GET", "", 404},
      {"POST", "slatewise://app/index.html", 404},
      {"HEAD", "slatewise://app/index.html", 404},
  };
  for (const auto& c : cases) {
    auto response = route_scheme_request(c.method, c.uri);
    EXPECT_EQ(response.status, c.status) << c.method << " " << c.uri;
    // Only refused cases check the body; the served body is compared in the next test.
    if (c.status == 404) {
      EXPECT_EQ(response.body, "Not found") << c.uri;
    }
  }
}

TEST(SchemeRouter, ThePageIsTheBuiltHtml) {
  auto response = route_scheme_request("GET", "slatewise://app/index.html");
  // The content type must be exactly text/html, with no charset suffix.
  EXPECT_EQ(response.content_type, "text/html");
  EXPECT_EQ(response.body, read_test_file(SLATEWISE_PAGE_HTML));
}

TEST(SchemeRouter, NavigationStaysOnThePage) {
  const std::pair<const char*, bool> cases[] = {
      {"slatewise://app/index.html", true},
      {"slatewise://app/index.html#top", true},
      {"about:blank", true},
      {"blob:slatewise://app/2f0c5b6e-7f4c-4a39-9d43-0d2f7d1c1e11", true},
      {"slatewise://app/other", false},
      {"slatewise://app/", false},
      {"file:///etc/passwd", false},
      {"https://example.com/", false},
      {"data:text/html,<p>hi</p>", false},
      {"blob:https://example.com/x", false},
      {"javascript:alert(1)", false},
      {"about:blank#x", false},
      {"", false},
  };
  // about:blank passes only as the whole string, so about:blank#x is refused, while the page
  // itself may carry a fragment.
  for (const auto& [uri, allowed] : cases) EXPECT_EQ(is_navigation_allowed(uri), allowed) << uri;
}

}  // namespace slatewise
