#pragma once
#include <span>
#include <string>
#include <string_view>

namespace slatewise {

// The Content-Security-Policy sent with every response of the private origin,
// directive by directive in a fixed order, the inline scripts' digests added to script-src
// and the user's own account servers (already validated origins) to connect-src.
std::string content_security_policy(std::span<const std::string_view> script_hashes,
                                    std::span<const std::string> extra_connect_origins = {});

// The policy for the page carried in this executable, with the user's account servers.
std::string page_policy(std::span<const std::string> extra_connect_origins = {});

}  // namespace slatewise
