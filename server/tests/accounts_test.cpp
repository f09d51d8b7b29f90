/*
 * Exercises Accounts against a real temporary database. The tests cover the rules for creating
 * accounts, sign-in and the token it returns, token expiry, password change with token revocation
 * and refusal of a stale change, the error replies, and the per-account and per-address failure
 * limits. The fixture's clock is the member now, read through a lambda, so tests move time by
 * assigning to it instead of waiting.
 */
#include "accounts.h"

#include <gtest/gtest.h>

#include "test-database.h"
#include "tokens.h"

using namespace slatewise::server;
using json = nlohmann::ordered_json;

namespace {

struct AccountsTest : ::testing::Test {
  // Members initialise in declaration order: db must exist before open_storage uses its path, and
  // storage must exist before accounts takes *storage.
  TempDatabase db;
  std::unique_ptr<Storage> storage = open_storage(db.path());
  std::int64_t now = 1'000'000;
  // The comments in the rate-limit test read 3 as the failure limit per account and 5 as the limit
  // per address.
  Accounts accounts{*storage, RateLimits{3, 5, std::chrono::seconds(900)}, [this] { return now; }};

  std::string sign_in(const std::string& email, const std::string& password) {
    auto reply = accounts.login(json{{"email", email}, {"password", password}}, "10.0.0.1");
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    // Falls back to an empty string so a failed sign-in is reported by the EXPECT above instead of
    // throwing here.
    return reply.body.value("access_token", "");
  }
};

}  // namespace

TEST_F(AccountsTest, AddAccountRefusesShortPasswordsDuplicatesAndNonEmails) {
  // nullopt means the account was created. The mixed-case email with a trailing blank is stored
  // normalised, as the list_emails check at the end shows.
  EXPECT_EQ(accounts.add_account("Ann@Example.com ", "secret-one"), std::nullopt);
  struct Case {
    const char* email;
    const char* password;
    const char* error;
  };
  const Case cases[] = {
      {"ann@example.com", "another-one", "an account with this email already exists"},
      {"  ANN@example.COM", "another-one", "an account with this email already exists"},
      {"bob@example.com", "1234567", "the password must be at least 8 characters"},
      {"   ", "long-enough", "not an email address:    "},
      {"bob", "long-enough", "not an email address: bob"},
  };
  for (const auto& c : cases) EXPECT_EQ(accounts.add_account(c.email, c.password), c.error) << c.email;
  // None of the refused cases left an account behind.
  EXPECT_EQ(storage->list_emails(), std::vector<std::string>{"ann@example.com"});
}

TEST_F(AccountsTest, SignInGivesATokenStoredOnlyAsItsHash) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  auto reply = accounts.login(json{{"email", " ANN@example.com "}, {"password", "secret-one"}}, "10.0.0.1");
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body["expires_in"], token_lifetime_seconds);
  EXPECT_EQ(reply.body["email"], "ann@example.com");
  auto token = reply.body["access_token"].get<std::string>();
  // Looking up the raw token, not its hash, must find nothing.
  EXPECT_FALSE(storage->account_for_token(token, now)) << "the token itself is never a key";
  auto caller = accounts.authenticate("Bearer " + token);
  ASSERT_TRUE(caller);
  EXPECT_EQ(accounts.me(*caller).body, (json{{"email", "ann@example.com"}}));
}

TEST_F(AccountsTest, WrongPasswordAndUnknownEmailGetTheSameAnswer) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  auto wrong = accounts.login(json{{"email", "ann@example.com"}, {"password", "secret-two"}}, "10.0.0.1");
  auto unknown = accounts.login(json{{"email", "nobody@example.com"}, {"password", "secret-one"}}, "10.0.0.2");
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.status, unknown.status);
  // Identical status and body keep the reply from revealing whether the email exists. Different
  // addresses keep the per-address limit out of the way.
  EXPECT_EQ(wrong.body, unknown.body);
}

TEST_F(AccountsTest, SignInBodiesOfTheWrongShape) {
  // Covers a non-object body, missing fields, a non-string email and empty strings; all get the
  // same 400 message.
  const json bodies[] = {json::array(), json{{"email", "a@b.c"}}, json{{"password", "x"}},
                         json{{"email", 1}, {"password", "secret-one"}}, json{{"email", ""}, {"password", "x"}},
                         json{{"email", "a@b.c"}, {"password", ""}}};
  for (const auto& body : bodies) {
    auto reply = accounts.login(body, "10.0.0.1");
    EXPECT_EQ(reply.status, 400) << body.dump();
    EXPECT_EQ(reply.body["error"], "Enter your email and password.");
  }
}

TEST_F(AccountsTest, TokensExpire) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  auto token = sign_in("ann@example.com", "secret-one");
  // Worked numbers: the token is issued at 1,000,000 and the lifetime is 2,592,000. It is accepted
  // at 3,591,999 and refused at 3,592,000, so a token is valid only while now is before issue time
  // plus lifetime.
  now += token_lifetime_seconds - 1;
  EXPECT_TRUE(accounts.authenticate("Bearer " + token));
  now += 1;
  EXPECT_FALSE(accounts.authenticate("Bearer " + token));
}

TEST_F(AccountsTest, PasswordChangeKeepsTheCurrentTokenAndRevokesTheOthers) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  auto mine = sign_in("ann@example.com", "secret-one");
  // Each sign-in gives a separate token, so mine and other can be revoked independently.
  auto other = sign_in("ann@example.com", "secret-one");
  auto caller = accounts.authenticate("Bearer " + mine);
  ASSERT_TRUE(caller);
  // The caller carries the token it was authenticated with, so that token is the one kept.
  auto reply = accounts.change_password(*caller, json{{"currentPassword", "secret-one"}, {"newPassword", "secret-two"}},
                                        "10.0.0.1");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, (json{{"ok", true}}));
  EXPECT_TRUE(accounts.authenticate("Bearer " + mine));
  EXPECT_FALSE(accounts.authenticate("Bearer " + other));
  // The old password no longer signs in.
  EXPECT_EQ(accounts.login(json{{"email", "ann@example.com"}, {"password", "secret-one"}}, "10.0.0.1").status, 401);
  sign_in("ann@example.com", "secret-two");
  // The caller read before the change holds the old hash: a second change from it loses.
  auto stale = accounts.change_password(*caller, json{{"currentPassword", "secret-one"}, {"newPassword", "secret-three"}},
                                        "10.0.0.1");
  // The 409 comes from the stored hash no longer matching the caller's, not from a wrong current
  // password, which would be 403.
  EXPECT_EQ(stale.status, 409);
  EXPECT_EQ(stale.body["error"], "update_failed");
}

TEST_F(AccountsTest, PasswordChangeCodes) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  auto caller = accounts.authenticate("Bearer " + sign_in("ann@example.com", "secret-one"));
  ASSERT_TRUE(caller);
  struct Case {
    json body;
    int status;
    const char* error;
  };
  // An array body gives bad_json. Missing, empty or non-string fields (the number 12345678
  // included) give all_fields_required. A short new password and one equal to the current one have
  // their own codes. A 5000-character password gives update_failed with status 400. Only a wrong
  // current password gets 403.
  const Case cases[] = {
      {json::array(), 400, "bad_json"},
      {json::object(), 400, "all_fields_required"},
      {json{{"currentPassword", ""}, {"newPassword", "secret-two"}}, 400, "all_fields_required"},
      {json{{"currentPassword", "secret-one"}, {"newPassword", ""}}, 400, "all_fields_required"},
      {json{{"currentPassword", "secret-one"}, {"newPassword", 12345678}}, 400, "all_fields_required"},
      {json{{"currentPassword", "secret-one"}, {"newPassword", "short"}}, 400, "password_min_8_chars"},
      {json{{"currentPassword", "secret-one"}, {"newPassword", "secret-one"}}, 400, "same_as_current"},
      {json{{"currentPassword", "secret-one"}, {"newPassword", std::string(5000, 'x')}}, 400, "update_failed"},
      {json{{"currentPassword", "not-mine!"}, {"newPassword", "secret-two"}}, 403, "wrong_current_password"},
  };
  for (const auto& c : cases) {
    auto reply = accounts.change_password(*caller, c.body, "10.0.0.9");
    EXPECT_EQ(reply.status, c.status) << c.body.dump();
    EXPECT_EQ(reply.body, (json{{"error", c.error}})) << c.body.dump();
  }
}

// Two accounts are needed to show that the per-account limit blocks only the account that failed.
TEST_F(AccountsTest, RepeatedFailuresAreLimitedPerAccountAndPerAddress) {
  ASSERT_EQ(accounts.add_account("ann@example.com", "secret-one"), std::nullopt);
  ASSERT_EQ(accounts.add_account("bob@example.com", "secret-one"), std::nullopt);
  // Three failures for one account (the limit here) from different addresses.
  for (int i = 0; i < 3; ++i)
    accounts.login(json{{"email", "ann@example.com"}, {"password", "wrong-one"}}, "10.1.0." + std::to_string(i));
  // Three wrong passwords for ann from three different addresses are enough to block her from a
  // fourth address.
  auto limited = accounts.login(json{{"email", "ann@example.com"}, {"password", "secret-one"}}, "10.1.0.9");
  EXPECT_EQ(limited.status, 429) << "even the right password waits";
  EXPECT_EQ(limited.body["error"], "Too many attempts. Wait a few minutes and try again.");
  // bob still signs in from the same address, so the block above was tied to ann, not to 10.1.0.9.
  EXPECT_EQ(accounts.login(json{{"email", "bob@example.com"}, {"password", "secret-one"}}, "10.1.0.9").status, 200);
  // Five failures from one address (the limit here) over several accounts block that address.
  for (int i = 0; i < 5; ++i)
    accounts.login(json{{"email", "x" + std::to_string(i) + "@example.com"}, {"password", "wrong"}}, "10.2.0.1");
  // Five failures for addresses with no accounts from one address block even a correct sign-in
  // from that address.
  EXPECT_EQ(accounts.login(json{{"email", "bob@example.com"}, {"password", "secret-one"}}, "10.2.0.1").status, 429);
  // The same sign-in from a neighbouring address succeeds, so the per-address limit is tied to one
  // exact address.
  EXPECT_EQ(accounts.login(json{{"email", "bob@example.com"}, {"password", "secret-one"}}, "10.2.0.2").status, 200);
}
