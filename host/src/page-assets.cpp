#include "page-assets.h"

#include <brotli/decode.h>

#include <memory>

#include "embedded-page.h"

namespace slatewise {

Result<std::string> brotli_decompress(std::span<const unsigned char> packed, std::size_t max_size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return Error{"cannot create a Brotli decoder"};

  std::string out;
  size_t available_in = packed.size();
  const uint8_t* next_in = packed.data();
  uint8_t chunk[64 * 1024];
  for (;;) {
    size_t available_out = sizeof chunk;
    uint8_t* next_out = chunk;
    auto status =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
    if (out.size() > max_size) return Error{"decompressed data exceeds the expected size"};
    switch (status) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (available_in != 0) return Error{"trailing bytes after the Brotli stream"};
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return Error{"truncated Brotli stream"};
      default:
        return Error{std::string("corrupt Brotli stream: ") +
                     BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))};
    }
  }
}

Result<std::string> embedded_page_html() {
  auto html = brotli_decompress(embedded::compressed_page, embedded::page_size);
  if (html && html.value().size() != embedded::page_size) return Error{"embedded page has the wrong size"};
  return html;
}

}  // namespace slatewise
