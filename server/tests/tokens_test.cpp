/*
 * Tests new_token, token_hash and bearer_token. New tokens are 43-character unpadded base64url
 * strings that do not repeat. token_hash gives lower-case hex SHA-256. bearer_token takes a token
 * only from "Bearer", in any case, followed by one space and exactly one well-formed token, and
 * gives nothing otherwise.
 */
#include "tokens.h"

#include <gtest/gtest.h>

#include <set>

using namespace slatewise::server;

TEST(Tokens, AreUnpaddedBase64urlOf256BitsAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    auto token = new_token();
    // 256 bits are 32 bytes, and 32 × 8 / 6 = 42.67, which rounds up to 43 characters with no
    // padding.
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    // insert returns false for a token seen before, so any repeat among the 200 fails.
    EXPECT_TRUE(seen.insert(token).second);
    EXPECT_EQ(bearer_token("Bearer " + token), token);
    EXPECT_EQ(bearer_token("bearer " + token), token) << "the scheme ignores case";
  }
}

TEST(Tokens, HashIsSha256Hex) {
  // SHA-256 of the empty string and of "abc", from FIPS 180-2.
  EXPECT_EQ(token_hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(token_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Tokens, MalformedAuthorizationHeadersGiveNoToken) {
  auto good = new_token();
  // Each header breaks exactly one rule of the accepted form: scheme, spacing, length, alphabet or
  // ASCII.
  const std::string headers[] = {
      "",
      good,                                 // no scheme
      "Basic " + good,                      // another scheme
      "Bearer  " + good,                    // two blanks
      "Bearer " + good + " ",               // trailing blank
      "Bearer " + good.substr(1),           // too short
      "Bearer " + good + "A",               // too long
      "Bearer " + good.substr(1) + "=",     // outside the alphabet
      "Bearer " + good.substr(1) + "\xC3",  // not ASCII
      "Bearer ",
  };
  // bearer_token returns an optional-like value, so false means no token was extracted.
  for (const auto& h : headers) EXPECT_FALSE(bearer_token(h)) << h;
}
