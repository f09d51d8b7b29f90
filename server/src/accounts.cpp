/*
 * Implements sign-in, token authentication and password change over Storage. Four rate limiters
 * count failures per account and per client address, kept separately for logins and for password
 * changes. login issues a random token and stores only its hash, with an expiry taken from the
 * injected clock. authenticate hashes a presented bearer token and looks it up against the current
 * time, producing the Caller that me and change_password take. A blocked key is refused with 429
 * before any password is checked.
 */
#include "accounts.h"

#include "passwords.h"
#include "text.h"
#include "tokens.h"

namespace slatewise::server {

using json = nlohmann::ordered_json;

// Every error body is a one-member object, {"error": text}.
Reply error_reply(int status, std::string_view error) { return {status, json{{"error", error}}}; }

namespace {

// Returns a pointer into body, or null when body is not an object or the member is missing or not
// a string, so a numeric email counts as absent.
const json* string_member(const json& body, const char* name) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(name);
  return it != body.end() && it->is_string() ? &*it : nullptr;
}

constexpr std::string_view login_limited = "Too many attempts. Wait a few minutes and try again.";

}  // namespace

Accounts::Accounts(Storage& storage, RateLimits limits, std::function<std::int64_t()> clock)
    : storage_(storage),
      clock_(std::move(clock)),
      login_accounts_(limits.per_account, limits.window),
      login_addresses_(limits.per_address, limits.window),
      change_accounts_(limits.per_account, limits.window),
      change_addresses_(limits.per_address, limits.window) {}

// Whole seconds since the Unix epoch, read from the system clock.
std::int64_t Accounts::default_clock() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<std::string> Accounts::add_account(std::string_view email, std::string_view password) {
  auto normal = normalize_email(email);
  // The normalized address must be non-empty, contain '@' and be valid UTF-8; the error quotes the
  // address as it was given.
  if (normal.empty() || normal.find('@') == std::string::npos || !valid_utf8(normal))
    return "not an email address: " + std::string(email);
  if (!password_long_enough(password)) return "the password must be at least 8 characters";
  if (password.size() > max_password_bytes) return "the password is too long";
  // This lookup runs before hashing to save the work; storage refusing the insert below covers an
  // account added in between.
  if (storage_.find_account(normal)) return "an account with this email already exists";
  auto hash = hash_password(password);
  if (!hash) return "could not hash the password";
  if (!storage_.add_account(normal, *hash)) return "an account with this email already exists";
  return std::nullopt;
}

Reply Accounts::login(const json& body, const std::string& client_address) {
  auto email_value = string_member(body, "email");
  auto password_value = string_member(body, "password");
  if (!email_value || !password_value) return error_reply(400, "Enter your email and password.");
  auto email = normalize_email(email_value->get_ref<const std::string&>());
  const auto& password = password_value->get_ref<const std::string&>();
  if (email.empty() || password.empty()) return error_reply(400, "Enter your email and password.");

  // The normalized email is the per-account key, so spellings that normalize alike share one
  // counter.
  auto account_key = email;
  if (login_accounts_.blocked(account_key) || login_addresses_.blocked(client_address))
    return error_reply(429, login_limited);

  auto account = storage_.find_account(email);
  bool ok = false;
  // A missing account or an over-long password still makes a verification call, through the decoy,
  // and both fail with the same 401.
  if (account && password.size() <= max_password_bytes)
    ok = verify_password(password, account->password_hash);
  else
    verify_against_decoy(password);
  if (!ok) {
    login_accounts_.record_failure(account_key);
    login_addresses_.record_failure(client_address);
    return error_reply(401, "Incorrect email or password.");
  }

  auto token = new_token();
  // Only the token's hash is stored, expiring token_lifetime_seconds after now; the plain token is
  // sent back once, in the reply.
  storage_.add_token(account->id, token_hash(token), clock_() + token_lifetime_seconds);
  return {200, json{{"access_token", token},
                    {"token_type", "Bearer"},
                    {"expires_in", token_lifetime_seconds},
                    {"email", account->email}}};
}

std::optional<Caller> Accounts::authenticate(std::string_view authorization) {
  auto token = bearer_token(authorization);
  if (!token) return std::nullopt;
  auto hash = token_hash(*token);
  // Storage resolves the hash against the current time, and the Caller keeps the hash so
  // change_password can pass it to storage.
  auto account = storage_.account_for_token(hash, clock_());
  if (!account) return std::nullopt;
  return Caller{std::move(*account), std::move(hash)};
}

Reply Accounts::me(const Caller& caller) { return {200, json{{"email", caller.account.email}}}; }

Reply Accounts::change_password(const Caller& caller, const json& body, const std::string& client_address) {
  if (!body.is_object()) return error_reply(400, "bad_json");
  auto current_value = string_member(body, "currentPassword");
  auto next_value = string_member(body, "newPassword");
  if (!current_value || !next_value) return error_reply(400, "all_fields_required");
  const auto& current = current_value->get_ref<const std::string&>();
  const auto& next = next_value->get_ref<const std::string&>();
  if (current.empty() || next.empty()) return error_reply(400, "all_fields_required");

  // Password changes are keyed by account id, not by email.
  auto account_key = std::to_string(caller.account.id);
  if (change_accounts_.blocked(account_key) || change_addresses_.blocked(client_address))
    return error_reply(429, "too_many_attempts");
  // Checks on the new password do not count as failures; only a wrong current password below does.
  if (!password_long_enough(next)) return error_reply(400, "password_min_8_chars");
  if (next == current) return error_reply(400, "same_as_current");
  if (next.size() > max_password_bytes) return error_reply(400, "update_failed");

  if (current.size() > max_password_bytes || !verify_password(current, caller.account.password_hash)) {
    change_accounts_.record_failure(account_key);
    change_addresses_.record_failure(client_address);
    return error_reply(403, "wrong_current_password");
  }
  auto hash = hash_password(next);
  if (!hash) return error_reply(500, "update_failed");
  // Refused when another change won the race since this request read the account.
  if (!storage_.change_password(caller.account.id, caller.account.password_hash, *hash, caller.token_hash))
    return error_reply(409, "update_failed");
  return {200, json{{"ok", true}}};
}

}  // namespace slatewise::server
