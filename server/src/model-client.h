// One chat-completions request to an OpenAI-compatible endpoint, under a time limit.
#pragma once
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace slatewise::server {

struct ModelConfig {
  std::string base_url;  // for example http://127.0.0.1:11434/v1
  std::string model;
  std::string key;  // sent as a bearer token; never logged
  std::chrono::milliseconds time_limit{60'000};
};

// From SLATEWISE_LLM_URL, SLATEWISE_LLM_MODEL, SLATEWISE_LLM_KEY and
// SLATEWISE_LLM_TIMEOUT (seconds); nullopt without a URL.
std::optional<ModelConfig> model_config_from_env();

struct ModelAnswer {
  enum class Outcome { answered, unreachable, timed_out, refused, unreadable } outcome;
  std::string content;  // choices[0].message.content when answered
};

ModelAnswer ask_model(const ModelConfig& config, const nlohmann::ordered_json& request);

}  // namespace slatewise::server
