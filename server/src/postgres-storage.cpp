// PostgreSQL backend for operators who run several server processes on one database.
// A small pool of connections; a broken connection is replaced on its next use.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "storage.h"

namespace slatewise::server {

namespace {

// One statement per entry: parameterised execution takes a single command at a time.
const std::vector<std::vector<const char*>> migrations = {
    // 1: accounts and hashed tokens
    {"CREATE TABLE accounts ("
     " id BIGSERIAL PRIMARY KEY,"
     " email TEXT NOT NULL UNIQUE,"
     " password_hash TEXT NOT NULL,"
     " created_at TIMESTAMPTZ NOT NULL DEFAULT now())",
     "CREATE TABLE tokens ("
     " hash TEXT PRIMARY KEY,"
     " account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
     " expires_at BIGINT NOT NULL)",
     "CREATE INDEX tokens_by_account ON tokens(account_id)"},
};

// Any number: it only has to be the same in every server process.
constexpr const char* migration_lock = "SELECT pg_advisory_xact_lock(7391553020)";

// These deleters let unique_ptr call PQclear and PQfinish, so results and connections are freed on
// every return and throw.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

struct ConnDeleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnDeleter>;

// Borrows one connection for running statements; it neither owns nor closes conn_.
class Query {
 public:
  explicit Query(PGconn* conn) : conn_(conn) {}

  // Runs sql with text parameters; throws on failure unless the failure is the
  // unique-violation state and allow_unique_violation is set (then returns null).
  ResultPtr run(const char* sql, std::initializer_list<std::string_view> params, bool allow_unique_violation = false) {
    // The views need not end in a null character, so each is copied into a std::string to get the
    // C strings PQexecParams needs; the copies must outlive the call.
    std::vector<std::string> copies(params.begin(), params.end());
    std::vector<const char*> values;
    for (const auto& p : copies) values.push_back(p.c_str());
    // Null types, lengths and formats send every parameter as text and ask for text results.
    ResultPtr r(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    // A null result, as when memory runs out, is handled as a fatal error.
    auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
    const char* state = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
    // 23505 is the SQLSTATE for unique_violation; add_account reads the returned null as an email
    // that is already taken.
    if (allow_unique_violation && state && std::string_view(state) == "23505") return nullptr;
    throw StorageError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
  }

 private:
  PGconn* conn_;
};

ConnPtr connect(const std::string& url) {
  ConnPtr conn(PQconnectdb(url.c_str()));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
    throw StorageError(std::string("cannot connect to PostgreSQL: ") + (conn ? PQerrorMessage(conn.get()) : "out of memory"));
  // Keeps server notices (such as "relation already exists") out of the request log.
  PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

class PostgresStorage final : public Storage {
 public:
  explicit PostgresStorage(std::string url) : url_(std::move(url)) {
    auto conn = connect(url_);
    migrate(conn.get());
    idle_.push_back(std::move(conn));
    // The pool may grow to twice the core count, with a minimum of two, counting the connection
    // opened above.
    capacity_ = std::max(2u, std::thread::hardware_concurrency() * 2);
  }

  bool add_account(std::string_view email, std::string_view password_hash) override {
    return with_connection([&](Query& q) {
      // False only for a unique violation, that is, a duplicate email; every other failure throws.
      return q.run("INSERT INTO accounts (email, password_hash) VALUES ($1, $2)", {email, password_hash}, true) != nullptr;
    });
  }

  bool remove_account(std::string_view email) override {
    return with_connection([&](Query& q) {
      auto r = q.run("DELETE FROM accounts WHERE email = $1", {email});
      // PQcmdTuples gives the affected row count as text, so "0" means no account had that email;
      // the account's tokens go with it through ON DELETE CASCADE.
      return std::string_view(PQcmdTuples(r.get())) != "0";
    });
  }

  std::vector<std::string> list_emails() override {
    return with_connection([&](Query& q) {
      auto r = q.run("SELECT email FROM accounts ORDER BY email", {});
      std::vector<std::string> out;
      for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0));
      return out;
    });
  }

  std::optional<Account> find_account(std::string_view email) override {
    return with_connection([&](Query& q) {
      return first_account(q.run("SELECT id, email, password_hash FROM accounts WHERE email = $1", {email}));
    });
  }

  void add_token(std::int64_t account_id, std::string_view hash, std::int64_t expires_at) override {
    with_connection([&](Query& q) {
      q.run("INSERT INTO tokens (hash, account_id, expires_at) VALUES ($1, $2, $3)",
            {hash, std::to_string(account_id), std::to_string(expires_at)});
      // with_connection needs a value to return, so work with no result returns 0.
      return 0;
    });
  }

  std::optional<Account> account_for_token(std::string_view hash, std::int64_t now) override {
    return with_connection([&](Query& q) {
      return first_account(q.run(
          "SELECT a.id, a.email, a.password_hash FROM tokens t JOIN accounts a ON a.id = t.account_id"
          " WHERE t.hash = $1 AND t.expires_at > $2",
          {hash, std::to_string(now)}));
    });
  }

  bool change_password(std::int64_t account_id, std::string_view old_hash, std::string_view new_hash,
                       std::string_view kept_token_hash) override {
    return with_connection([&](Query& q) {
      auto id = std::to_string(account_id);
      // The update and the revoke share one transaction on one pooled connection, so both commit
      // together or neither does.
      q.run("BEGIN", {});
      try {
        // Matching old_hash makes this a compare-and-set: if another change already replaced the
        // hash, no row matches and false is returned.
        auto r = q.run("UPDATE accounts SET password_hash = $1 WHERE id = $2 AND password_hash = $3",
                       {new_hash, id, old_hash});
        if (std::string_view(PQcmdTuples(r.get())) == "0") {
          q.run("ROLLBACK", {});
          return false;
        }
        // Every other token of the account is deleted; only kept_token_hash survives.
        q.run("DELETE FROM tokens WHERE account_id = $1 AND hash <> $2", {id, kept_token_hash});
        q.run("COMMIT", {});
        return true;
      } catch (...) {
        // A failing ROLLBACK is swallowed so that the first error is the one rethrown;
        // with_connection then closes the connection if it is not idle.
        try {
          q.run("ROLLBACK", {});
        } catch (const StorageError&) {
        }
        throw;
      }
    });
  }

  void remove_expired_tokens(std::int64_t now) override {
    with_connection([&](Query& q) {
      q.run("DELETE FROM tokens WHERE expires_at <= $1", {std::to_string(now)});
      return 0;
    });
  }

 private:
  static std::optional<Account> first_account(const ResultPtr& r) {
    if (PQntuples(r.get()) == 0) return std::nullopt;
    // Columns come in SELECT order (id, email, password_hash), all as text, so the id is parsed
    // with stoll.
    return Account{std::stoll(PQgetvalue(r.get(), 0, 0)), PQgetvalue(r.get(), 0, 1), PQgetvalue(r.get(), 0, 2)};
  }

  static void migrate(PGconn* conn) {
    Query q(conn);
    q.run("BEGIN", {});
    try {
      // Several processes may start at once; one migrates, the others wait and see it done.
      q.run(migration_lock, {});
      q.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)", {});
      auto r = q.run("SELECT coalesce(max(version), 0) FROM schema_version", {});
      // coalesce makes an empty table read as 0, so a fresh database runs every migration.
      int current = std::stoi(PQgetvalue(r.get(), 0, 0));
      if (current > schema_version)
        throw StorageError("the database was made by a newer server (schema " + std::to_string(current) + ")");
      // migrations[v] raises the schema from v to v + 1; at version 0 with schema_version 1, only
      // migrations[0] runs.
      for (int v = current; v < schema_version; ++v)
        for (const char* statement : migrations[v]) q.run(statement, {});
      if (current < schema_version) {
        // The table keeps a single row: the old version is deleted before the new one is written.
        q.run("DELETE FROM schema_version", {});
        q.run("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(schema_version)});
      }
      q.run("COMMIT", {});
    } catch (...) {
      // Called directly rather than through Query::run, which could throw again here; its result
      // is cleared unread.
      PQclear(PQexec(conn, "ROLLBACK"));
      throw;
    }
  }

  // Lends a pooled connection to one unit of work and takes it back afterwards; the work's return
  // type becomes this function's return type.
  template <class F>
  std::invoke_result_t<F, Query&> with_connection(F&& work) {
    ConnPtr conn = acquire();
    // On an exception, a connection that is still OK and idle outside any transaction goes back to
    // the pool; any other is closed when conn leaves scope, and forget frees its slot.
    try {
      Query q(conn.get());
      auto out = work(q);
      release(std::move(conn));
      return out;
    } catch (...) {
      // A connection that failed mid-way is not trusted again.
      if (PQstatus(conn.get()) == CONNECTION_OK && PQtransactionStatus(conn.get()) == PQTRANS_IDLE)
        release(std::move(conn));
      else
        forget();
      throw;
    }
  }

  ConnPtr acquire() {
    std::unique_lock lock(mutex_);
    // Waits until an idle connection exists or fewer than capacity_ are open; open_ counts idle
    // and lent connections alike.
    available_.wait(lock, [&] { return !idle_.empty() || open_ < capacity_; });
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      if (PQstatus(conn.get()) == CONNECTION_OK) return conn;
      // A dead idle connection is closed as conn leaves scope and its count is given back, so a
      // fresh one takes its place below.
      --open_;
    }
    // The slot is reserved before unlocking, so callers running connect at the same time outside
    // the lock cannot exceed capacity_.
    ++open_;
    lock.unlock();
    try {
      return connect(url_);
    } catch (...) {
      // A failed connect gives the reserved slot back and wakes one waiter.
      forget();
      throw;
    }
  }

  void release(ConnPtr conn) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
    // Wakes one caller blocked in acquire.
    available_.notify_one();
  }

  void forget() {
    std::lock_guard lock(mutex_);
    --open_;
    available_.notify_one();
  }

  std::string url_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<ConnPtr> idle_;
  unsigned open_ = 1;  // the connection made by the constructor
  // Replaced in the constructor by the core-based limit.
  unsigned capacity_ = 2;
};

}  // namespace

std::unique_ptr<Storage> open_postgres_storage(const std::string& url) { return std::make_unique<PostgresStorage>(url); }

}  // namespace slatewise::server
