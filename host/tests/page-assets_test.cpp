/*
 * Tests the embedded page and the Brotli decoder. The compressed page must decode to the built
 * HTML and be smaller than it. brotli_decompress must return the exact text for good input, and
 * refuse truncated, padded, garbage or empty input, and output past its limit.
 */
#include "page-assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <vector>

#include "embedded-page.h"
#include "test-files.h"

namespace slatewise {

namespace {

std::vector<unsigned char> compress(const std::string& text) {
  // The 16 spare bytes go beyond the encoder's own worst-case bound; size is then cut down to what
  // was written.
  std::vector<uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return {out.begin(), out.end()};
}

}  // namespace

TEST(PageAssets, EmbeddedPageDecompressesToTheBuiltPage) {
  auto html = embedded_page_html();
  ASSERT_TRUE(html.ok()) << html.error();
  EXPECT_EQ(html.value(), read_test_file(SLATEWISE_PAGE_HTML));
  EXPECT_LT(embedded::compressed_page.size(), html.value().size());
}

TEST(PageAssets, BrotliRoundTripAndDamagedInput) {
  std::string text(300000, 'x');
  // Every seventh byte becomes a letter, so the text is not one repeated byte.
  for (size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  auto packed = compress(text);

  auto back = brotli_decompress(packed, text.size());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), text);

  auto truncated = packed;
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated, text.size()).ok());

  auto trailing = packed;
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decompress(trailing, text.size()).ok());

  EXPECT_FALSE(brotli_decompress(packed, text.size() - 1).ok()) << "output limit must hold";

  std::vector<unsigned char> garbage(64, 0xFF);
  EXPECT_FALSE(brotli_decompress(garbage, 1 << 20).ok());
  EXPECT_FALSE(brotli_decompress({}, 1 << 20).ok());
}

}  // namespace slatewise
