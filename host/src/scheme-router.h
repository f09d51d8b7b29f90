#pragma once
#include <string>
#include <string_view>

namespace slatewise {

struct SchemeResponse {
  int status = 404;
  std::string content_type = "text/plain; charset=utf-8";
  std::string body = "Not found";
};

// Answers a request to the private origin. Only "slatewise://app/index.html" (with GET)
// is the page; everything else is not found. Every answer carries the page policy.
SchemeResponse route_scheme_request(std::string_view method, std::string_view uri);

}  // namespace slatewise

namespace slatewise {

// Whether the web view may navigate to uri: only the page itself, its own blob: URLs (the
// page's downloads) and empty frames. Anything else (a dropped file or link, a followed link)
// would replace the editor with no way back.
bool is_navigation_allowed(std::string_view uri);

}  // namespace slatewise
