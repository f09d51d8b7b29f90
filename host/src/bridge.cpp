/*
 * Turns one message posted by the page into at most one host operation and one answer.
 * handle_bridge_message checks size, JSON form and members, then finds the operation by name in a
 * fixed table. It refuses ungranted operations and checks the arguments against the operation's
 * required strings. Only then does it run the operation's own check and its HostServices call.
 * BridgeReply carries the answer through every step, C callbacks included.
 */
#include "bridge.h"

#include <initializer_list>
#include <memory>
#include <vector>

#include "json.h"
#include "open-url.h"

namespace slatewise {

namespace {

// A document with embedded images crosses in one save-write message.
constexpr std::size_t max_message = 512 * 1024 * 1024;
constexpr std::size_t max_token = 16 * 1024;
constexpr std::size_t max_suggested_name = 1024;

// With granted false an operation stays known, so it is refused as not permitted rather than
// unknown. Its run is never reached and may be null.
struct Operation {
  std::string_view name;
  bool granted;
  std::vector<std::string_view> string_args;  // all required, all strings, no others
  std::function<void(const json::Value& args, const HostServices&, BridgeReply)> run;
};

// Dereferences find unchecked, so it is only valid after check_args has confirmed the argument is
// present and a string.
const std::string& arg(const json::Value& args, std::string_view name) { return args.find(name)->string(); }

const std::vector<Operation>& operations() {
  static const std::vector<Operation> table = {
      {"open-url", true, {"url"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) {
         const auto& url = arg(args, "url");
         if (auto ok = check_openable_url(url); !ok) return reply(Error{"open-url refused: " + ok.error()});
         s.open_url(url, std::move(reply));
       }},
      {"reveal-item", true, {"path"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) {
         const auto& path = arg(args, "path");
         if (auto ok = check_revealable_path(path); !ok) return reply(Error{"reveal-item refused: " + ok.error()});
         s.reveal_item(path, std::move(reply));
       }},
      {"open-path", false, {"path"}, nullptr},
      {"credential-get", true, {},
       [](const json::Value&, const HostServices& s, BridgeReply reply) { s.credential_get(std::move(reply)); }},
      {"credential-set", true, {"token"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) {
         const auto& token = arg(args, "token");
         if (token.empty() || token.size() > max_token)
           return reply(Error{"credential-set refused: the token must be 1 to 16384 bytes"});
         s.credential_set(token, std::move(reply));
       }},
      {"credential-delete", true, {},
       [](const json::Value&, const HostServices& s, BridgeReply reply) { s.credential_delete(std::move(reply)); }},
      {"save-dialog", true, {"suggestedName"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) {
         const auto& name = arg(args, "suggestedName");
         // The length limit applies to the raw name, before suggested_file_name replaces
         // characters and drops leading dots.
         if (name.size() > max_suggested_name)
           return reply(Error{"save-dialog refused: the suggested name must be at most 1024 bytes"});
         s.save_dialog(suggested_file_name(name), std::move(reply));
       }},
      {"save-write", true, {"text"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) { s.save_write(arg(args, "text"), std::move(reply)); }},
      {"theme-set", true, {"theme"},
       [](const json::Value& args, const HostServices& s, BridgeReply reply) {
         auto theme = parse_window_theme(arg(args, "theme"));
         if (!theme) return reply(Error{"theme-set refused: the theme must be \"light\" or \"dark\""});
         s.theme_set(*theme, std::move(reply));
       }},
  };
  return table;
}

Result<bool> check_args(const Operation& op, const json::Value* args) {
  // A message without "args" is checked as an empty object, so it passes only for operations that
  // take no arguments.
  static const json::Value empty{json::Object{}};
  if (!args) args = &empty;
  if (!args->is_object()) return Error{"\"args\" must be an object"};
  for (const auto& [name, value] : args->object()) {
    bool known = false;
    // Present members are checked first (unknown names, then non-strings), then required names. So
    // {"url":1} for open-url reports a type error, not a missing argument.
    for (auto expected : op.string_args) known = known || name == expected;
    if (!known) return Error{"unexpected argument \"" + name + "\""};
    if (!value.is_string()) return Error{"argument \"" + name + "\" must be a string"};
  }
  for (auto expected : op.string_args)
    if (!args->find(expected)) return Error{"missing argument \"" + std::string(expected) + "\""};
  return true;
}

}  // namespace

std::string suggested_file_name(std::string_view name) {
  std::string safe;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and up pass unchanged, so UTF-8 names keep their letters. "a/b" followed by a
    // tab and "c" becomes "a-b-c".
    safe += c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f ? '-' : c;
  }
  const auto first = safe.find_first_not_of('.');
  // Dots are stripped after replacement: "../x" becomes "..-x" and then "-x". "..." becomes empty
  // and so "document.md".
  safe.erase(0, first == std::string::npos ? safe.size() : first);
  return safe.empty() ? "document.md" : safe;
}

BridgeReply& BridgeReply::operator=(BridgeReply&& other) noexcept {
  if (this != &other) {
    // The reply this object still owes is answered with an error before it takes over the other's,
    // so neither request is left unanswered.
    if (sink_) sink_(Error{"the host dropped the request"});
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

BridgeReply::~BridgeReply() {
  if (sink_) sink_(Error{"the host dropped the request"});
}

void BridgeReply::operator()(Result<std::string> result) {
  // The sink is cleared before it runs, so a second call, even one made from inside the sink,
  // finds nothing and is ignored.
  if (auto sink = std::exchange(sink_, nullptr)) sink(std::move(result));
}

// The heap object owns the reply until adopt_from_callback. The emptied original no longer answers
// when destroyed.
void* BridgeReply::release_to_callback() && { return new BridgeReply(std::move(*this)); }

BridgeReply BridgeReply::adopt_from_callback(void* data) {
  std::unique_ptr<BridgeReply> held(static_cast<BridgeReply*>(data));
  // The moved-from heap object is then deleted with an empty sink, so its destructor sends
  // nothing.
  return std::move(*held);
}

void handle_bridge_message(std::string_view message_json, const HostServices& services, BridgeReply reply) {
  if (message_json.size() > max_message) return reply(Error{"bridge message too large"});
  auto message = json::parse(message_json);
  if (!message) return reply(Error{"malformed bridge message: " + message.error()});
  const auto& m = message.value();
  if (!m.is_object()) return reply(Error{"malformed bridge message: expected an object"});
  for (const auto& [name, value] : m.object())
    if (name != "op" && name != "args") return reply(Error{"malformed bridge message: unexpected member \"" + name + "\""});
  const auto* op_name = m.find("op");
  if (!op_name || !op_name->is_string()) return reply(Error{"malformed bridge message: \"op\" must be a string"});

  for (const auto& op : operations()) {
    if (op.name != op_name->string()) continue;
    // The first table entry with the name decides. Ungranted names stop here, before any argument
    // is read.
    if (!op.granted) return reply(Error{"operation not permitted: " + op_name->string()});
    const auto* args = m.find("args");
    if (auto ok = check_args(op, args); !ok) return reply(Error{op_name->string() + ": " + ok.error()});
    static const json::Value empty{json::Object{}};
    return op.run(args ? *args : empty, services, std::move(reply));
  }
  return reply(Error{"unknown operation: " + op_name->string()});
}

}  // namespace slatewise
