/*
 * Checks that the host sends the same content security policy that was written at page build time,
 * and that script hashes are appended to script-src in the order given, each wrapped as
 * 'sha256-…'.
 */
#include "content-policy.h"

#include <gtest/gtest.h>

#include "test-files.h"

namespace slatewise {

TEST(ContentPolicy, PageBuildAndHostSendTheSamePolicy) {
  std::string expected = read_test_file(SLATEWISE_PAGE_POLICY);
  // A missing file reads as an empty string, so this stops an empty policy from matching it.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(page_policy(), expected);
}

TEST(ContentPolicy, DirectivesInOrderWithHashesAppendedToScriptSrc) {
  std::string_view hashes[] = {"AAA=", "BBB="};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
            "style-src 'self' 'unsafe-inline'; script-src 'self' 'unsafe-inline' 'sha256-AAA=' 'sha256-BBB='; "
            "font-src 'self' data:; connect-src 'self' https://api.slatewise.app http://localhost:3000 "
            "http://127.0.0.1:3000");
}

}  // namespace slatewise
