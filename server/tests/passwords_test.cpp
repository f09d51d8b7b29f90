/*
 * Tests password_long_enough, which needs at least eight UTF-8 characters rather than bytes, and
 * the hash_password and verify_password pair. The hash is an argon2id string that never contains
 * the password, is salted, and matches only the exact same password.
 */
#include "passwords.h"

#include <gtest/gtest.h>

using namespace slatewise::server;

TEST(PasswordRules, CountsCharactersNotBytes) {
  struct Case {
    const char* password;
    bool long_enough;
  };
  // Seven characters fail and eight pass. Four two-byte "é" make eight bytes but only four
  // characters, so they fail.
  const Case cases[] = {
      {"", false},
      {"1234567", false},
      {"12345678", true},
      {"        ", true},                              // blanks are characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false},     // four "é": 8 bytes, 4 characters
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9" "abcd", true},  // 8 characters
  };
  for (const auto& c : cases) EXPECT_EQ(password_long_enough(c.password), c.long_enough) << c.password;
}

TEST(PasswordHash, IsArgon2idAndVerifiesOnlyTheSamePassword) {
  auto hash = hash_password("correct horse");
  // hash_password returns an optional-like value that must be checked before it is dereferenced.
  ASSERT_TRUE(hash);
  EXPECT_TRUE(hash->starts_with("$argon2id$"));
  EXPECT_EQ(hash->find("correct horse"), std::string::npos);
  EXPECT_TRUE(verify_password("correct horse", *hash));
  EXPECT_FALSE(verify_password("correct horsE", *hash));
  EXPECT_FALSE(verify_password("", *hash));
  // Salted: the same password hashes differently each time.
  EXPECT_NE(*hash, *hash_password("correct horse"));
}

TEST(PasswordHash, MalformedStoredHashIsAMismatch) {
  // A stored value that is empty, not a hash, or a damaged argon2id string makes verify_password
  // return false instead of failing in some other way.
  for (const char* stored : {"", "plain text", "$argon2id$v=19$m=1,t=1,p=1$broken"})
    EXPECT_FALSE(verify_password("anything", stored)) << stored;
}
