// Checks Block records that arrive from a model: known type, members of the right types,
// rich text through the sanitiser, and a fresh id. Unknown members are dropped.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace slatewise::server {

// The checked block, or nullopt when it cannot be one (unknown type, a required member
// missing or of the wrong type).
std::optional<nlohmann::ordered_json> check_block(const nlohmann::ordered_json& block);

// Every entry of a list through check_block; the ones that fail are left out.
nlohmann::ordered_json check_blocks(const nlohmann::ordered_json& blocks);

// "s" and twelve random base-36 characters; never of the editor's or the reader's form.
std::string fresh_block_id();

}  // namespace slatewise::server
