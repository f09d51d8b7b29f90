/*
 * Builds a model configuration from the environment and sends one chat-completions POST under that
 * configuration's time limit. model_config_from_env strips trailing slashes from the URL so that
 * ask_model can append "/chat/completions" to whatever path prefix the URL holds. ask_model splits
 * the URL into origin and path and runs the request on a worker thread, so the whole exchange is
 * bounded and not only each read. It sorts every failure into one Outcome, and only a 2xx reply
 * whose choices[0].message.content is a string counts as answered.
 */
#include "model-client.h"

#include <httplib.h>

#include <cstdlib>
#include <future>

#include "json-body.h"

namespace slatewise::server {

std::optional<ModelConfig> model_config_from_env() {
  const char* url = std::getenv("SLATEWISE_LLM_URL");
  if (!url || !*url) return std::nullopt;
  ModelConfig config;
  config.base_url = url;
  while (config.base_url.ends_with("/")) config.base_url.pop_back();
  if (const char* model = std::getenv("SLATEWISE_LLM_MODEL")) config.model = model;
  if (const char* key = std::getenv("SLATEWISE_LLM_KEY")) config.key = key;
  if (const char* limit = std::getenv("SLATEWISE_LLM_TIMEOUT")) {
    double seconds = std::atof(limit);
    // SLATEWISE_LLM_TIMEOUT=2.5 gives 2500 ms; zero, negative or unparsable text (atof gives 0)
    // keeps the default of 60 s.
    if (seconds > 0) config.time_limit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  }
  return config;
}

ModelAnswer ask_model(const ModelConfig& config, const nlohmann::ordered_json& request) {
  using Outcome = ModelAnswer::Outcome;
  // "http://host:port/prefix" splits into the client's origin and the path prefix.
  auto scheme_end = config.base_url.find("://");
  if (scheme_end == std::string::npos) return {Outcome::unreachable, {}};
  auto path_start = config.base_url.find('/', scheme_end + 3);
  std::string origin = config.base_url.substr(0, path_start);
  std::string path = (path_start == std::string::npos ? "" : config.base_url.substr(path_start)) + "/chat/completions";

  // Shared with the worker thread, which calls Post on it while this thread may call stop on it.
  auto client = std::make_shared<httplib::Client>(origin);
  if (!client->is_valid()) return {Outcome::unreachable, {}};
  // Whole seconds plus one, so each socket timeout sits just above the overall limit and wait_for
  // normally fires first; 60 000 ms gives 61 s for reads and writes and 10 s for connecting.
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(config.time_limit).count() + 1;
  client->set_connection_timeout(std::min<long long>(seconds, 10), 0);
  client->set_read_timeout(seconds, 0);
  client->set_write_timeout(seconds, 0);
  httplib::Headers headers;
  if (!config.key.empty()) headers.emplace("Authorization", "Bearer " + config.key);
  auto body = request.dump();

  // The read timeout only bounds each read; a model that trickles bytes is stopped here.
  auto pending = std::async(std::launch::async, [client, path, headers, body] {
    return client->Post(path, headers, body, "application/json");
  });
  if (pending.wait_for(config.time_limit) == std::future_status::timeout) {
    client->stop();
    // The worker still uses the client after stop, so it is allowed to return before the outcome
    // is reported.
    pending.wait();
    return {Outcome::timed_out, {}};
  }
  auto result = pending.get();
  // A read error or a connect timeout counts as timed_out; every other transport error counts as
  // unreachable.
  if (!result) {
    return {result.error() == httplib::Error::Read || result.error() == httplib::Error::ConnectionTimeout
                ? Outcome::timed_out
                : Outcome::unreachable,
            {}};
  }
  // Any status outside 2xx, such as 401 or 500, is refused and the body is not read.
  if (result->status < 200 || result->status > 299) return {Outcome::refused, {}};
  auto reply = parse_json(result->body);
  if (!reply || !reply->is_object()) return {Outcome::unreadable, {}};
  auto choices = reply->find("choices");
  if (choices == reply->end() || !choices->is_array() || choices->empty()) return {Outcome::unreadable, {}};
  const auto& first = (*choices)[0];
  if (!first.is_object() || !first.contains("message") || !first["message"].is_object()) return {Outcome::unreadable, {}};
  const auto& message = first["message"];
  if (!message.contains("content") || !message["content"].is_string()) return {Outcome::unreadable, {}};
  return {Outcome::answered, message["content"].get<std::string>()};
}

}  // namespace slatewise::server
