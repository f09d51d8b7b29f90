#include "open-url.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace slatewise {

namespace {

constexpr std::size_t max_length = 32 * 1024;

// C0 controls, DEL and the C1 controls as UTF-8 (C2 80..C2 9F).
bool has_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return true;
  }
  return false;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

Result<bool> check_openable_url(std::string_view url) {
  if (url.empty()) return Error{"the URL is empty"};
  if (url.size() > max_length) return Error{"the URL is too long"};
  if (has_control_character(url)) return Error{"the URL contains control characters"};
  if (url.find(' ') != std::string_view::npos) return Error{"the URL contains spaces"};

  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return Error{"the URL has no scheme"};
  auto scheme = lower(url.substr(0, colon));
  auto rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/') return Error{"the URL has no host"};
    return true;
  }
  if (scheme == "mailto" || scheme == "tel") {
    if (rest.empty()) return Error{"the URL has no address"};
    return true;
  }
  return Error{"URLs with the scheme \"" + scheme + "\" cannot be opened"};
}

Result<bool> check_revealable_path(std::string_view path) {
  if (path.empty() || path.front() != '/') return Error{"the path must be absolute"};
  if (path.size() > max_length) return Error{"the path is too long"};
  if (has_control_character(path)) return Error{"the path contains control characters"};
  return true;
}

}  // namespace slatewise
