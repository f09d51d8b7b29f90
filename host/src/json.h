// Bridge messages as plain values, read and written by nlohmann-json.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "result.h"

namespace slatewise::json {

struct Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;  // member order kept

struct Value {
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> data;

  bool is_string() const { return std::holds_alternative<std::string>(data); }
  bool is_object() const { return std::holds_alternative<Object>(data); }
  const std::string& string() const { return std::get<std::string>(data); }
  const Object& object() const { return std::get<Object>(data); }
  // The member named key, or null when absent or not an object.
  const Value* find(std::string_view key) const;
};

// Parses one JSON text; depth is limited so hostile nesting cannot exhaust the stack.
Result<Value> parse(std::string_view text);

// A JSON string literal for text (which must be valid UTF-8 to round-trip).
std::string quote(std::string_view text);

}  // namespace slatewise::json
