/*
 * Tests which URLs the host will hand to an external opener and which paths it will reveal. Web,
 * mail and phone URLs with something after the scheme pass. Other schemes, bare paths, empty
 * remainders, whitespace, control bytes and an over-long host are refused.
 */
#include "open-url.h"

#include <gtest/gtest.h>

namespace slatewise {

TEST(OpenUrl, OnlyWebMailAndPhoneUrls) {
  const std::pair<std::string, bool> cases[] = {
      {"https://example.com/a?b=c#d", true},
      {"http://127.0.0.1:3000/", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"mailto:someone@example.com?subject=Hi", true},
      {"tel:+15551234567", true},
      {"https://例え.jp/", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"data:text/html,hi", false},
      {"slatewise://app/index.html", false},
      {"ftp://example.com/", false},
      {"smb://server/share", false},
      {"/usr/bin/xterm", false},
      {"example.com", false},
      {"", false},
      {"https:", false},
      {"https://", false},
      {"https:///etc/passwd", false},
      {"https:example.com", false},
      {"mailto:", false},
      {"tel:", false},
      {":https://example.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {"https://example.com/\t", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
      {"https://example.com/\xc2\x85", false},
      {"https://" + std::string(40000, 'a') + ".com", false},
  };
  // The explicit length of 22 in the NUL case keeps the embedded zero byte, where a plain literal
  // would end the string.
  for (const auto& [url, allowed] : cases) EXPECT_EQ(check_openable_url(url).ok(), allowed) << url;
}

TEST(OpenUrl, RevealOnlyAbsolutePaths) {
  // Only a leading slash makes a path acceptable; a tilde is not expanded, and a newline anywhere
  // is refused.
  const std::pair<std::string, bool> cases[] = {
      {"/home/user/Documents/notes.md", true},
      {"/", true},
      {"relative/notes.md", false},
      {"~/notes.md", false},
      {"", false},
      {"/tmp/a\nb", false},
  };
  for (const auto& [path, allowed] : cases) EXPECT_EQ(check_revealable_path(path).ok(), allowed) << path;
}

}  // namespace slatewise
