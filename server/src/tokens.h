// Access tokens: 256 random bits handed out once; only their SHA-256 is stored.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace slatewise::server {

constexpr std::int64_t token_lifetime_seconds = 30 * 24 * 3600;

// 43 characters of unpadded base64url.
std::string new_token();
// Lower-case hex SHA-256 of the token text.
std::string token_hash(std::string_view token);
// The token of an "Authorization: Bearer TOKEN" header value, or nullopt when the header
// is not of that form or the token could not have been made by new_token.
std::optional<std::string> bearer_token(std::string_view header);

}  // namespace slatewise::server
