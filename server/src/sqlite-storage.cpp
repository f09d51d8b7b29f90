// The default backend: one SQLite file in WAL mode. One connection serves the process;
// statements are short, so a mutex costs less than a pool would.
#include <sqlite3.h>

#include <filesystem>
#include <mutex>

#include "storage.h"

namespace slatewise::server {

namespace {

// migrations[v] raises the schema from v to v + 1; an entry may hold several statements because
// exec passes it to sqlite3_exec, which runs them all, whereas a prepared statement would take
// only the first.
const char* const migrations[] = {
    // 1: accounts and hashed tokens
    "CREATE TABLE accounts ("
    " id INTEGER PRIMARY KEY,"
    " email TEXT NOT NULL UNIQUE,"
    " password_hash TEXT NOT NULL,"
    " created_at INTEGER NOT NULL DEFAULT (unixepoch()));"
    "CREATE TABLE tokens ("
    " hash TEXT PRIMARY KEY,"
    " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
    " expires_at INTEGER NOT NULL);"
    "CREATE INDEX tokens_by_account ON tokens(account_id);",
};

// Owns one prepared statement and finalises it on destruction; every SQLite failure becomes a
// StorageError.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // Passing the length means sql need not end in a null character.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK)
      throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the view need not outlive the bind.
    check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
  }
  // True while a row is available.
  bool step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  // Steps once and tells whether a constraint refused the change.
  bool step_unless_constraint() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    // Extended result codes keep the primary code in the low byte, so masking with 0xff catches
    // UNIQUE and every other constraint failure.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
  std::string text(int column) {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // A NULL column reads as an empty string; the byte count keeps any embedded null characters.
    return p ? std::string(p, sqlite3_column_bytes(stmt_, column)) : std::string();
  }

 private:
  void check(int rc) {
    if (rc != SQLITE_OK) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStorage final : public Storage {
 public:
  explicit SqliteStorage(const std::string& path) {
    std::error_code ec;
    auto folder = std::filesystem::path(path).parent_path();
    // A bare file name such as "app.db" has no folder part; a failure here is ignored and left for
    // the open below to report.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    // NOMUTEX turns off SQLite's own locking of the connection; mutex_ serialises every use of db_
    // instead.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // db_ may be set even when opening fails, so it is read for the message and then closed.
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StorageError("cannot open " + path + ": " + message);
    }
    // Other server processes on the same file wait for a lock instead of failing.
    sqlite3_busy_timeout(db_, 5000);
    // WAL lets readers go on while one writer holds the file.
    exec("PRAGMA journal_mode=WAL");
    // Needed on each connection for the ON DELETE CASCADE from tokens to accounts to take effect.
    exec("PRAGMA foreign_keys=ON");
    exec("PRAGMA synchronous=NORMAL");
    migrate();
  }
  ~SqliteStorage() override { sqlite3_close(db_); }
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  bool add_account(std::string_view email, std::string_view password_hash) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO accounts (email, password_hash) VALUES (?, ?)");
    // False only when a constraint refuses the row, such as an email that is already taken.
    return s.bind(1, email).bind(2, password_hash).step_unless_constraint();
  }

  bool remove_account(std::string_view email) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM accounts WHERE email = ?");
    s.bind(1, email).step();
    // sqlite3_changes reports the last statement on this connection, which the held mutex
    // guarantees is this DELETE.
    return sqlite3_changes(db_) > 0;
  }

  std::vector<std::string> list_emails() override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT email FROM accounts ORDER BY email");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
  }

  std::optional<Account> find_account(std::string_view email) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT id, email, password_hash FROM accounts WHERE email = ?");
    if (!s.bind(1, email).step()) return std::nullopt;
    return Account{s.integer(0), s.text(1), s.text(2)};
  }

  void add_token(std::int64_t account_id, std::string_view hash, std::int64_t expires_at) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT INTO tokens (hash, account_id, expires_at) VALUES (?, ?, ?)");
    s.bind(1, hash).bind(2, account_id).bind(3, expires_at).step();
  }

  std::optional<Account> account_for_token(std::string_view hash, std::int64_t now) override {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT a.id, a.email, a.password_hash FROM tokens t JOIN accounts a ON a.id = t.account_id"
                " WHERE t.hash = ? AND t.expires_at > ?");
    // A token counts only while expires_at is strictly greater than now, the complement of the <=
    // used by remove_expired_tokens.
    if (!s.bind(1, hash).bind(2, now).step()) return std::nullopt;
    return Account{s.integer(0), s.text(1), s.text(2)};
  }

  bool change_password(std::int64_t account_id, std::string_view old_hash, std::string_view new_hash,
                       std::string_view kept_token_hash) override {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at BEGIN, so a busy database is met here, under the busy
    // timeout, rather than at the update.
    exec("BEGIN IMMEDIATE");
    try {
      // Matching the old hash makes this a compare-and-set: if the hash has already changed, no
      // row matches and false is returned.
      Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE id = ? AND password_hash = ?");
      update.bind(1, new_hash).bind(2, account_id).bind(3, old_hash).step();
      if (sqlite3_changes(db_) == 0) {
        exec("ROLLBACK");
        return false;
      }
      Statement revoke(db_, "DELETE FROM tokens WHERE account_id = ? AND hash <> ?");
      // Every other token of the account is deleted; only kept_token_hash survives.
      revoke.bind(1, account_id).bind(2, kept_token_hash).step();
      exec("COMMIT");
      return true;
    } catch (...) {
      // The ROLLBACK result is ignored so that the first error is the one rethrown.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  void remove_expired_tokens(std::int64_t now) override {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM tokens WHERE expires_at <= ?");
    s.bind(1, now).step();
  }

 private:
  // Runs SQL that takes no parameters and returns no rows; the error text is copied and then freed
  // with sqlite3_free.
  void exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw StorageError("SQLite: " + message);
    }
  }

  void migrate() {
    exec("BEGIN IMMEDIATE");
    try {
      exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
      int current = 0;
      {
        Statement s(db_, "SELECT coalesce(max(version), 0) FROM schema_version");
        // coalesce makes an empty table read as 0, so a fresh file runs every migration.
        if (s.step()) current = static_cast<int>(s.integer(0));
      }
      if (current > schema_version)
        throw StorageError("the database was made by a newer server (schema " + std::to_string(current) + ")");
      // At version 0 with schema_version 1, only migrations[0] runs.
      for (int v = current; v < schema_version; ++v) exec(migrations[v]);
      if (current < schema_version) {
        // The table keeps a single row: the old version is deleted before the new one is written.
        exec("DELETE FROM schema_version");
        Statement s(db_, "INSERT INTO schema_version (version) VALUES (?)");
        s.bind(1, static_cast<std::int64_t>(schema_version)).step();
      }
      exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

// Each schema version needs exactly one entry, so adding a version without its SQL fails to
// compile.
static_assert(std::size(migrations) == schema_version);

}  // namespace

std::unique_ptr<Storage> open_sqlite_storage(const std::string& path) { return std::make_unique<SqliteStorage>(path); }

}  // namespace slatewise::server
