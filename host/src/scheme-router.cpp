#include "scheme-router.h"

#include "app-config.h"
#include "page-assets.h"

namespace slatewise {

namespace {

// The request URI without its query or fragment; those do not select a different resource.
std::string_view resource_of(std::string_view uri) {
  auto end = uri.find_first_of("?#");
  return end == std::string_view::npos ? uri : uri.substr(0, end);
}

}  // namespace

SchemeResponse route_scheme_request(std::string_view method, std::string_view uri) {
  if (method != "GET" || resource_of(uri) != config::page_url) return {};
  auto html = embedded_page_html();
  if (!html) return {500, "text/plain; charset=utf-8", "The embedded page cannot be read: " + html.error()};
  return {200, "text/html", std::move(html.value())};
}

}  // namespace slatewise

namespace slatewise {

bool is_navigation_allowed(std::string_view uri) {
  if (resource_of(uri) == config::page_url) return true;
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  return uri.substr(0, config::own_blob_prefix.size()) == config::own_blob_prefix;
}

}  // namespace slatewise
