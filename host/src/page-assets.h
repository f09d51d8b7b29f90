#pragma once
#include <span>
#include <string>

#include "result.h"

namespace slatewise {

// Brotli-decodes a whole buffer; fails on corrupt or truncated input or when the
// output would exceed max_size.
Result<std::string> brotli_decompress(std::span<const unsigned char> packed, std::size_t max_size);

// The embedded page, decompressed.
Result<std::string> embedded_page_html();

}  // namespace slatewise
