#pragma once
#include <span>
#include <string>
#include <string_view>

namespace slatewise {

// The Content-Security-Policy sent with every response of the private origin,
// directive by directive in a fixed order, the inline scripts' digests added to script-src.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

// The policy for the page carried in this executable.
const std::string& page_policy();

}  // namespace slatewise
