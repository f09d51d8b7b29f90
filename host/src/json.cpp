#include "json.h"

#include <nlohmann/json.hpp>

namespace slatewise::json {

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [name, value] : object())
    if (name == key) return &value;
  return nullptr;
}

namespace {

constexpr std::size_t max_depth = 64;

// Builds a Value straight from the library's parse events, keeping member order and
// refusing nesting deeper than max_depth before it is built.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  Value root;
  std::string error;

  bool null() override { return add(Value{nullptr}); }
  bool boolean(bool value) override { return add(Value{value}); }
  bool number_integer(number_integer_t value) override { return add(Value{static_cast<double>(value)}); }
  bool number_unsigned(number_unsigned_t value) override { return add(Value{static_cast<double>(value)}); }
  bool number_float(number_float_t value, const string_t&) override { return add(Value{value}); }
  bool string(string_t& value) override { return add(Value{std::move(value)}); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool key(string_t& name) override {
    key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) override { return open(Value{Object{}}); }
  bool start_array(std::size_t) override { return open(Value{Array{}}); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    return fail(e.what());
  }

 private:
  bool fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  Value* place(Value value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    // Only the innermost open container grows, so pointers to the outer ones stay valid.
    if (auto* array = std::get_if<Array>(&open_.back()->data)) {
      array->push_back(std::move(value));
      return &array->back();
    }
    auto& object = std::get<Object>(open_.back()->data);
    object.emplace_back(std::move(key_), std::move(value));
    return &object.back().second;
  }

  bool add(Value value) {
    place(std::move(value));
    return true;
  }
  bool open(Value container) {
    if (open_.size() >= max_depth) return fail("nested too deeply");
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Value*> open_;
  std::string key_;
};

}  // namespace

Result<Value> parse(std::string_view text) {
  Builder builder;
  if (!nlohmann::json::sax_parse(text, &builder))
    return Error{"invalid JSON: " + (builder.error.empty() ? std::string("unreadable") : builder.error)};
  return std::move(builder.root);
}

std::string quote(std::string_view text) {
  // Bytes that are not UTF-8 become U+FFFD rather than an exception.
  return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace slatewise::json
