// The AI writer's four operations: through the configured model, or, without one,
// an extractive summary and the grammar checker's fixes computed here.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>

#include "accounts.h"
#include "grammar.h"
#include "model-client.h"

namespace slatewise::server {

struct AiWriter {
  std::optional<ModelConfig> model;
  Speller* speller = nullptr;
};

Reply run_ai_operation(const AiWriter& writer, const nlohmann::ordered_json& body);

// The request sent to the model for one operation (exposed for tests).
nlohmann::ordered_json model_request(const ModelConfig& config, const std::string& op, const std::string& input);

// The blocks of a model's message content: a JSON {"blocks": [...]} checked block by
// block, or else its Markdown read into blocks.
nlohmann::ordered_json blocks_from_model_content(const std::string& content);

}  // namespace slatewise::server
