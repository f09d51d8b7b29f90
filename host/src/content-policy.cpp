/*
 * Builds the page's Content-Security-Policy from fixed directives plus the given script digests
 * and connect origins, joined with "; ".
 */
#include "content-policy.h"

#include "app-config.h"
#include "embedded-page.h"

namespace slatewise {

std::string content_security_policy(std::span<const std::string_view> script_hashes,
                                    std::span<const std::string> extra_connect_origins) {
  std::string script_src = "script-src 'self' 'unsafe-inline'";
  // Each digest is quoted with its prefix: a hash "abc" adds " 'sha256-abc'" to script-src.
  for (auto hash : script_hashes) script_src.append(" 'sha256-").append(hash).append("'");

  std::string connect_src = "connect-src 'self' ";
  connect_src.append(config::account_server_origin);
  // connect-src lists 'self', the configured account server, the configured development servers
  // and then the caller's extra origins, in that order.
  for (auto origin : config::dev_server_origins) connect_src.append(" ").append(origin);
  for (const auto& origin : extra_connect_origins) connect_src.append(" ").append(origin);

  const std::string_view directives[] = {
      "default-src 'self'",
      "img-src 'self' data: blob:",
      "media-src 'self' data: blob:",
      "style-src 'self' 'unsafe-inline'",
      script_src,
      "font-src 'self' data:",
      connect_src,
  };
  std::string policy;
  for (auto directive : directives) {
    if (!policy.empty()) policy.append("; ");
    policy.append(directive);
  }
  return policy;
}

std::string page_policy(std::span<const std::string> extra_connect_origins) {
  return content_security_policy(embedded::script_hashes, extra_connect_origins);
}

}  // namespace slatewise
