// The HTTP face of the server: the five routes, CORS for the allowed origins, body
// limits, one JSON error form and one log line per request.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "accounts.h"
#include "ai-writer.h"
#include "grammar.h"

namespace slatewise::server {

struct ServeOptions {
  std::string host = "127.0.0.1";
  int port = 3000;
  std::vector<std::string> allowed_origins = {"slatewise://app", "http://localhost:3000", "http://127.0.0.1:3000"};
};

constexpr std::size_t max_body_bytes = 2 * 1024 * 1024;
// Larger bodies are read and dropped up to this size for a clean 413; past it the
// connection is closed.
constexpr std::size_t max_drained_bytes = 16 * 1024 * 1024;

// Answers requests until a stop is requested through the given registration (called
// once with the function that stops the server). Calls on_listening with the bound port
// once connections are accepted. False when the address cannot be bound.
bool serve_http(const ServeOptions& options, Accounts& accounts, const AiWriter& writer, Speller* speller,
                const std::function<void(int port)>& on_listening,
                const std::function<void(std::function<void()> stop)>& register_stop);

// The grammar check route's work, apart from HTTP.
Reply check_grammar(const nlohmann::ordered_json& body, Speller* speller);

}  // namespace slatewise::server
