// Sign-in, account refresh and password change, apart from HTTP: each takes the parsed
// request and gives the status and body to answer.
#pragma once
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "rate-limit.h"
#include "storage.h"

namespace slatewise::server {

struct Reply {
  int status = 200;
  nlohmann::ordered_json body;
};

Reply error_reply(int status, std::string_view error);

struct RateLimits {
  std::size_t per_account = 5;
  std::size_t per_address = 50;
  std::chrono::seconds window{15 * 60};
};

// The account behind a request's token.
struct Caller {
  Account account;
  std::string token_hash;
};

class Accounts {
 public:
  explicit Accounts(Storage& storage, RateLimits limits = {},
                    std::function<std::int64_t()> clock = default_clock);

  // Adds an account for the command line; an error line on failure.
  std::optional<std::string> add_account(std::string_view email, std::string_view password);

  Reply login(const nlohmann::ordered_json& body, const std::string& client_address);
  // The caller for an Authorization header value, or nullopt for a 401.
  std::optional<Caller> authenticate(std::string_view authorization);
  Reply me(const Caller& caller);
  Reply change_password(const Caller& caller, const nlohmann::ordered_json& body, const std::string& client_address);

  static std::int64_t default_clock();

 private:
  Storage& storage_;
  std::function<std::int64_t()> clock_;
  RateLimiter login_accounts_, login_addresses_, change_accounts_, change_addresses_;
};

}  // namespace slatewise::server
