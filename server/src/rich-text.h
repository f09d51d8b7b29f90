// Allow-list sanitiser for rich text that arrives from a model: the thirteen inline
// elements, no attributes but a span's text colour, script and style dropped with their
// content, every other element unwrapped, comments dropped, tags always balanced.
#pragma once
#include <string>
#include <string_view>

namespace slatewise::server {

std::string sanitize_rich_text(std::string_view html);

}  // namespace slatewise::server

namespace slatewise::server {

// The text of rich text: tags dropped, the common character references decoded.
std::string rich_text_to_plain_text(std::string_view html);

}  // namespace slatewise::server
