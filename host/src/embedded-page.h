// The page as carried inside the executable (see tools/embed-page.cpp).
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace slatewise::embedded {

extern const std::span<const unsigned char> compressed_page;
extern const std::size_t page_size;
// Base64 SHA-256 of the theme pre-apply script and of the main script.
extern const std::array<std::string_view, 2> script_hashes;

}  // namespace slatewise::embedded
