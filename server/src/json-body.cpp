/*
 * Parses text into ordered JSON without exceptions. A quick bracket scan first rejects anything
 * nesting deeper than max_json_depth, so the recursive parser never sees such input.
 */
#include "json-body.h"

namespace slatewise::server {

namespace {
// Nesting depth of brackets outside strings; stops counting once over the limit.
bool nesting_within_limit(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // A backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_json_depth) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}
}  // namespace

std::optional<nlohmann::ordered_json> parse_json(std::string_view text) {
  if (!nesting_within_limit(text)) return std::nullopt;
  auto value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

}  // namespace slatewise::server
