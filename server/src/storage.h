// Accounts and tokens behind one small interface; SQLite and PostgreSQL implement it.
// Database failures (connection lost, disk full) are thrown as StorageError and turned
// into one 500 reply at the route's edge; every expected outcome is a return value.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace slatewise::server {

struct StorageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Account {
  std::int64_t id = 0;
  std::string email;
  std::string password_hash;
};

constexpr int schema_version = 1;

class Storage {
 public:
  virtual ~Storage() = default;

  // Emails arrive normalised (normalize_email). False when the email is taken.
  virtual bool add_account(std::string_view email, std::string_view password_hash) = 0;
  // False when there was no such account; its tokens go with it.
  virtual bool remove_account(std::string_view email) = 0;
  virtual std::vector<std::string> list_emails() = 0;
  virtual std::optional<Account> find_account(std::string_view email) = 0;

  virtual void add_token(std::int64_t account_id, std::string_view hash, std::int64_t expires_at) = 0;
  // The account holding an unexpired token with this hash.
  virtual std::optional<Account> account_for_token(std::string_view hash, std::int64_t now) = 0;
  // Sets the new hash only if the stored one is still old_hash (so two changes at once
  // cannot both win) and revokes every other token of the account, in one transaction.
  virtual bool change_password(std::int64_t account_id, std::string_view old_hash, std::string_view new_hash,
                               std::string_view kept_token_hash) = 0;
  virtual void remove_expired_tokens(std::int64_t now) = 0;
};

// A postgresql:// (or postgres://) URL opens PostgreSQL; anything else is a SQLite file
// path, created with its folder. Creates or migrates the schema. Throws StorageError.
std::unique_ptr<Storage> open_storage(const std::string& database);

std::unique_ptr<Storage> open_sqlite_storage(const std::string& path);
std::unique_ptr<Storage> open_postgres_storage(const std::string& url);

}  // namespace slatewise::server
