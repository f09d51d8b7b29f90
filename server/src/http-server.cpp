/*
 * Builds and runs the HTTP listener on a cpp-httplib server. Each request passes a pre-routing
 * origin check, then its route, then a post-routing step that adds CORS headers, and last a logger
 * that writes one line to stderr. Routes read their own bodies through with_body, so size limits
 * apply before any JSON parsing. Every route except login goes through authorized, which checks
 * the Authorization header before the body is parsed. Replies, library errors and exceptions all
 * leave through send as JSON, and the thread_local request_start links pre-routing to the logger
 * on the same worker.
 */
#include "http-server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

#include "json-body.h"
#include "storage.h"

namespace slatewise::server {

using json = nlohmann::ordered_json;

namespace {

// Only these paths answer a CORS preflight, and any other OPTIONS request gets 404. The list must
// match the Post routes registered in serve_http.
constexpr const char* known_paths[] = {"/api/desktop/login", "/api/desktop/me", "/api/desktop/change-password",
                                       "/api/ai/generate", "/api/ai/grammar"};

bool known_path(const std::string& path) {
  return std::find(std::begin(known_paths), std::end(known_paths), path) != std::end(known_paths);
}

// The replace error handler turns invalid UTF-8 inside strings into replacement characters, so
// dump does not throw on bad text that came from a request or a model.
void send(httplib::Response& res, const Reply& reply) {
  res.status = reply.status;
  res.set_content(reply.body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

// UTC time to whole seconds with a trailing Z, which is 20 characters and fits the 32-byte buffer.
// gmtime_r is used because many worker threads log at once.
std::string timestamp() {
  auto now = std::chrono::system_clock::now();
  auto t = std::chrono::system_clock::to_time_t(now);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return out;
}

// Request start times, per worker thread: a thread serves one request at a time.
thread_local std::chrono::steady_clock::time_point request_start{};

// Serialises stderr writes from worker threads so that log lines do not interleave. The exception
// handler takes it too.
std::mutex log_mutex;

void log_request(const httplib::Request& req, const httplib::Response& res) {
  long long ms = -1;
  // A default time point means pre-routing never ran for this request, so "-" is logged. Resetting
  // it afterwards keeps a later request on this thread from reusing a stale start.
  if (request_start != std::chrono::steady_clock::time_point{}) {
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - request_start).count();
    request_start = {};
  }
  // Only the method and path: the body, the query and the headers may hold secrets.
  std::string path = req.path.size() > 200 ? req.path.substr(0, 200) + "..." : req.path;
  // Control characters are replaced so that a path holding a newline cannot split into extra log
  // lines.
  for (auto& c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  std::lock_guard lock(log_mutex);
  std::fprintf(stderr, "%s %s %s %d %s\n", timestamp().c_str(), req.method.c_str(), path.c_str(), res.status,
               ms < 0 ? "-" : (std::to_string(ms) + "ms").c_str());
}

// Fallback messages for errors the library raises itself, such as no route, a bad method or an
// oversized payload. 400 maps to "bad_json", the same text the routes use for unparseable bodies.
const char* status_error(int status) {
  switch (status) {
    case 400: return "bad_json";
    case 404: return "Not found.";
    case 405: return "Method not allowed.";
    case 413: return "The request is too large.";
    case 414: return "The request address is too long.";
    default: return status >= 500 ? "Something went wrong on the server." : "The request was refused.";
  }
}

}  // namespace

// The whole shape is validated first, so one malformed block anywhere gives 400 before any text is
// checked. All blocks then share one GrammarBudget, and blocks with no edits are left out. For
// example, three blocks with edits only in the second give a results array with one entry that
// carries the second block's id.
Reply check_grammar(const json& body, Speller* speller) {
  if (!body.is_object() || !body.contains("blocks") || !body["blocks"].is_array())
    return error_reply(400, "The request must carry a list of blocks.");
  for (const auto& block : body["blocks"])
    if (!block.is_object() || !block.contains("id") || !block["id"].is_string() || !block.contains("text") ||
        !block["text"].is_string())
      return error_reply(400, "Each block needs an id and a text.");
  GrammarBudget budget;
  json results = json::array();
  for (const auto& block : body["blocks"]) {
    auto edits = check_text(block["text"].get_ref<const std::string&>(), speller, budget);
    if (edits.empty()) continue;
    json list = json::array();
    for (auto& e : edits)
      list.push_back({{"find", e.find}, {"replace", e.replace}, {"category", e.category}, {"reason", e.reason}});
    results.push_back({{"id", block["id"]}, {"edits", std::move(list)}});
  }
  return {200, json{{"results", std::move(results)}}};
}

bool serve_http(const ServeOptions& options, Accounts& accounts, const AiWriter& writer, Speller* speller,
                const std::function<void(int port)>& on_listening,
                const std::function<void(std::function<void()> stop)>& register_stop) {
  httplib::Server server;
  // Argon2 and model calls hold a worker for a while, so there are more workers than cores.
  unsigned workers = std::max(8u, std::thread::hardware_concurrency() * 4);
  server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  // The library limit is the drain bound, not max_body_bytes, so with_body still sees bodies
  // between the two sizes and answers them 413 itself.
  server.set_payload_max_length(max_drained_bytes);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(1000);

  const auto& origins = options.allowed_origins;
  auto allowed = [&origins](const httplib::Request& req) {
    auto origin = req.get_header_value("Origin");
    return std::find(origins.begin(), origins.end(), origin) != origins.end();
  };

  // Starts the timer that log_request reads.
  server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    request_start = std::chrono::steady_clock::now();
    // A page of another origin gets nothing; clients that send no Origin (tools) pass.
    if (req.has_header("Origin") && !allowed(req)) {
      send(res, error_reply(403, "This origin is not allowed."));
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  server.set_post_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    // CORS headers are added only for allowed origins. Vary tells caches that the reply depends on
    // the Origin header.
    if (req.has_header("Origin") && allowed(req)) {
      res.set_header("Access-Control-Allow-Origin", req.get_header_value("Origin"));
      res.set_header("Vary", "Origin");
    }
  });

  // Bodies that routes already wrote are left alone. Only an error status with an empty body gets
  // the generic JSON message.
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) send(res, error_reply(res.status, status_error(res.status)));
  });

  // Only the path and the exception text are logged, and the client gets a generic 500. An
  // exception that does not derive from std::exception keeps "unknown error".
  server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    {
      std::lock_guard lock(log_mutex);
      std::fprintf(stderr, "%s error in %s: %s\n", timestamp().c_str(), req.path.c_str(), what.c_str());
    }
    send(res, error_reply(500, "Something went wrong on the server."));
  });

  server.set_logger(log_request);
  // Small replies on kept-alive connections would otherwise wait for the peer's delayed ACK.
  server.set_tcp_nodelay(true);

  // A known path gets 204 and permits POST. Max-Age 600 lets the browser cache the preflight
  // answer for ten minutes.
  server.Options(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    if (!known_path(req.path)) return send(res, error_reply(404, "Not found."));
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
  });

  // Bodies are read here rather than by the library so that an oversized one is still
  // read to its end (up to a bound) and answered 413; a client that is cut off while
  // sending would see no answer at all.
  using BodyHandler = std::function<void(const httplib::Request&, httplib::Response&, const std::string& body)>;
  // The reader callback keeps counting after max_body_bytes but stops appending, and it returns
  // false once the count passes max_drained_bytes, which ends reading. A 3 MiB body is counted to
  // its end and answered 413. A 20 MiB body stops being read past 16 MiB and also gets 413,
  // because the size check comes before the completeness check.
  auto with_body = [](BodyHandler handler) {
    return [handler](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
      std::string body;
      std::size_t seen = 0;
      bool complete = read([&](const char* data, std::size_t length) {
        seen += length;
        if (seen <= max_body_bytes) body.append(data, length);
        return seen <= max_drained_bytes;
      });
      if (seen > max_body_bytes) return send(res, error_reply(413, "The request is too large."));
      if (!complete) return send(res, error_reply(400, "bad_json"));
      handler(req, res, body);
    };
  };
  // Wrapped in a lambda so that authorized can copy it into its capture.
  auto body_of = [](const std::string& body) { return parse_json(body); };

  // Login is the only route that needs no token. The peer address is passed on to accounts.login.
  server.Post("/api/desktop/login", with_body([&](const httplib::Request& req, httplib::Response& res, const std::string& text) {
    auto body = body_of(text);
    if (!body) return send(res, error_reply(400, "bad_json"));
    send(res, accounts.login(*body, req.remote_addr));
  }));

  // Every other route needs a token first; its body is parsed only then.
  auto authorized = [&](auto handler) {
    // The token is checked before parsing, so a request without a valid session never costs a JSON
    // parse. Handlers get a parse callback and call it only when they need the body, and me
    // ignores it. handler and body_of are copied, but accounts is held by reference and must
    // outlive the server.
    return with_body([&accounts, handler, body_of](const httplib::Request& req, httplib::Response& res,
                                                   const std::string& text) {
      auto caller = accounts.authenticate(req.get_header_value("Authorization"));
      if (!caller) return send(res, error_reply(401, "The session is no longer valid. Sign in again."));
      handler(req, res, *caller, [&] { return body_of(text); });
    });
  };

  server.Post("/api/desktop/me", authorized([&](const httplib::Request&, httplib::Response& res, const Caller& caller,
                                                auto) { send(res, accounts.me(caller)); }));

  server.Post("/api/desktop/change-password",
              authorized([&](const httplib::Request& req, httplib::Response& res, const Caller& caller, auto parse) {
                auto body = parse();
                if (!body) return send(res, error_reply(400, "bad_json"));
                send(res, accounts.change_password(caller, *body, req.remote_addr));
              }));

  server.Post("/api/ai/generate", authorized([&](const httplib::Request&, httplib::Response& res, const Caller&,
                                                 auto parse) {
                auto body = parse();
                if (!body) return send(res, error_reply(400, "bad_json"));
                send(res, run_ai_operation(writer, *body));
              }));

  server.Post("/api/ai/grammar", authorized([&](const httplib::Request&, httplib::Response& res, const Caller&,
                                                auto parse) {
                auto body = parse();
                if (!body) return send(res, error_reply(400, "bad_json"));
                send(res, check_grammar(*body, speller));
              }));

  int port = options.port;
  // Port 0 asks the OS for any free port, and the port it chose is reported through on_listening.
  // A failed bind returns false before either callback runs.
  if (port == 0) {
    port = server.bind_to_any_port(options.host);
    if (port < 0) return false;
  } else if (!server.bind_to_port(options.host, port)) {
    return false;
  }
  // The stop function holds a reference to the local server, so it is valid only while serve_http
  // has not yet returned.
  register_stop([&server] { server.stop(); });
  on_listening(port);
  return server.listen_after_bind();
}

}  // namespace slatewise::server
