// Small text helpers shared by the server's modules (UTF-8 in, UTF-8 out).
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace slatewise::server {

std::string trim(std::string_view text);
std::string ascii_lower(std::string_view text);
// Emails are compared trimmed and case-insensitively, so they are stored in this form.
std::string normalize_email(std::string_view email);
// Number of code points; bytes that are not valid UTF-8 count one each.
std::size_t utf8_length(std::string_view text);
bool valid_utf8(std::string_view text);
// Element-content escaping for text placed in rich text.
std::string escape_html(std::string_view text);
bool starts_with_ci(std::string_view text, std::string_view prefix);

}  // namespace slatewise::server
