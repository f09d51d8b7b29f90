// Reads request and model bodies as JSON, refusing hostile nesting before parsing.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace slatewise::server {

constexpr int max_json_depth = 64;

// nullopt for text that is not one JSON value, or that nests deeper than max_json_depth.
std::optional<nlohmann::ordered_json> parse_json(std::string_view text);

}  // namespace slatewise::server
